#include <gtest/gtest.h>

#include <QGuiApplication>

#include "qt_picture_formats.h"

int main(int argc, char** argv) {
    // Picture plug-ins need an application object; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    relief::UseQtPictureFormats();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
