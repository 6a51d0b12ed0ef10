#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>

#include "form1.h"
#include "test_support.h"
#include "ui_fakes.h"

namespace relief::test {

namespace fs = std::filesystem;

/// A path as the window holds it.
inline QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

/// A shown window with fake dialogs and screen, and a folder for its pictures and drawings.
class Form1Test : public testing::Test {
  protected:
    Form1Test() {
        QLocale::setDefault(QLocale::c());
        form_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form_));
    }
    ~Form1Test() override { QLocale::setDefault(QLocale::c()); }

    template <typename TWidget>
    TWidget* Find(const char* name) {
        auto* widget = form_.findChild<TWidget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
    QString TextOf(const char* name) { return Edit(name)->text(); }
    /// Clicks a button near its left end: a radio or check button stretched over a wide cell
    /// of its layout takes clicks on its box and text only, not on the space beyond them.
    void Click(const char* name) {
        QAbstractButton* button = Find<QAbstractButton>(name);
        const int middle = button->height() / 2;
        QTest::mouseClick(button, Qt::LeftButton, {},
                          QPoint(std::min(middle, button->width() / 2), middle));
    }

    /// Types a new text into a box and presses Enter.
    void Enter(const char* name, const QString& text) {
        QLineEdit* edit = Edit(name);
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    /// Chooses the file in the open dialog.
    void Open(const fs::path& path) {
        dialogs_.filesToOpen << Q(path);
        Click("Button2");
    }

    /// Writes a picture of the given size (a black left column on white) and opens it.
    fs::path OpenPicture(int width, int height, const std::string& name = "picture.bmp") {
        TPicture8 picture(width, height);
        for (int y = 0; y < height; ++y)
            picture.At(0, y) = {0, 0, 0};
        const fs::path path = folder_ / name;
        test::WriteBmp24(path, picture);
        Open(path);
        return path;
    }

    test::TFakeDialogs dialogs_;
    test::TFakeSampler sampler_;
    ui::TForm1 form_{dialogs_, sampler_};
    test::TTempFolder folder_;
};

}  // namespace relief::test
