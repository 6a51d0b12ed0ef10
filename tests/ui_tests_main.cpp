#include <gtest/gtest.h>

#include <QApplication>

#include "qt_picture_formats.h"

int main(int argc, char** argv) {
    // The window is built and driven without a display, also when the tests are listed at build
    // time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    relief::UseQtPictureFormats();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
