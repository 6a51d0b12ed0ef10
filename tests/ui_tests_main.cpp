#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <cstdio>

#include "qt_picture_formats.h"

namespace {

// The window's sizes depend on its font. The tests lay it out with one the set-up installs
// (fonts-dejavu-core), so that other fonts on the machine (Noto Sans becomes the default
// sans-serif when installed) cannot change what they measure.
constexpr const char* kLayoutFamily = "DejaVu Sans";

void PinLayoutFont() {
    QFont font = QApplication::font();
    font.setFamily(QString::fromLatin1(kLayoutFamily));
    QApplication::setFont(font);
    const QString resolved = QFontInfo(font).family();
    if (resolved != QString::fromLatin1(kLayoutFamily)) {
        std::fprintf(stderr,
                     "ui_tests: laying out with %s instead of %s: sizes will differ "
                     "(install fonts-dejavu-core)\n",
                     resolved.toLocal8Bit().constData(), kLayoutFamily);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The window is built and driven without a display, also when the tests are listed at build
    // time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PinLayoutFont();
    relief::UseQtPictureFormats();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
