#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // The window is built and driven without a display, also when the tests are listed at build
    // time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
