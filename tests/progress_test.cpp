#include <QApplication>
#include <QRegularExpression>
#include <chrono>

#include "form1_fixture.h"

namespace relief::test {
namespace {

using namespace std::chrono_literals;

class ProgressTest : public Form1Test {
  protected:
    /// A picture large enough for many profiles, opened, with a previous drawing beside it.
    fs::path OpenWithPreviousDrawing() {
        const fs::path picture = OpenPicture(300, 200);
        WriteFile(folder_ / "picture+.dxf", "OLD");
        return picture;
    }
};

TEST_F(ProgressTest, ShortTasksShowNoProgressWindow) {
    OpenWithPreviousDrawing();
    Click("Button1");
    EXPECT_TRUE(dialogs_.progressTitles.isEmpty());
    EXPECT_NE(ReadFile(folder_ / "picture+.dxf"), "OLD");
}

TEST_F(ProgressTest, CancelledExportLeavesThePreviousDrawingAndNoOtherFile) {
    OpenWithPreviousDrawing();
    form_.SetProgressDelay(0ms);
    dialogs_.cancelAtUpdate = 1;
    for (const char* mode : {"RadioButton3", "RadioButton4", "RadioButton5"}) {
        SCOPED_TRACE(mode);
        Click(mode);
        dialogs_.progressPercents.clear();
        Click("Button1");
        EXPECT_EQ(ReadFile(folder_ / "picture+.dxf"), "OLD");
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"picture+.dxf", "picture.bmp"}));
    }
    EXPECT_EQ(dialogs_.progressTitles, QStringList({"Экспорт", "Экспорт", "Экспорт"}));
    EXPECT_TRUE(dialogs_.messages.isEmpty());
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

TEST_F(ProgressTest, LongExportShowsItsProgressAndCompletes) {
    OpenWithPreviousDrawing();
    form_.SetProgressDelay(0ms);
    Click("Button1");
    EXPECT_EQ(dialogs_.progressTitles, QStringList({"Экспорт"}));
    ASSERT_FALSE(dialogs_.progressPercents.isEmpty());
    for (qsizetype i = 1; i < dialogs_.progressPercents.size(); ++i)
        EXPECT_LE(dialogs_.progressPercents[i - 1], dialogs_.progressPercents[i]);
    EXPECT_LE(dialogs_.progressPercents.back(), 100);
    EXPECT_EQ(ReadFile(folder_ / "picture+.dxf").substr(0, 5), "  0\r\n");
    // The whole drawing's size shows from the first update.
    const QString total =
        QString::number(static_cast<double>(fs::file_size(folder_ / "picture+.dxf")) / 1e6, 'f', 1);
    EXPECT_TRUE(dialogs_.progressTexts.front().contains(" из " + total + " МБ"))
        << dialogs_.progressTexts.front().toStdString();
}

TEST_F(ProgressTest, ClosingDuringAnExportAsksWhetherToStopIt) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "go on");
        OpenWithPreviousDrawing();
        form_.SetProgressDelay(0ms);
        dialogs_.questions.clear();
        dialogs_.answer = stop;
        bool closed = false;
        dialogs_.duringProgress = [&] {
            if (!closed)
                closed = !form_.close();
        };
        Click("Button1");
        dialogs_.duringProgress = nullptr;
        QApplication::processEvents();

        EXPECT_EQ(dialogs_.questions,
                  QStringList({"Идёт экспорт. Остановить его и закрыть окно?"}));
        EXPECT_EQ(ReadFile(folder_ / "picture+.dxf") == "OLD", stop);
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"picture+.dxf", "picture.bmp"}));
        EXPECT_EQ(form_.isVisible(), !stop);
        EXPECT_TRUE(dialogs_.errorReports.isEmpty());
        form_.show();
    }
    // Idle, the window closes without asking.
    dialogs_.questions.clear();
    EXPECT_TRUE(form_.close());
    EXPECT_TRUE(dialogs_.questions.isEmpty());
}

TEST_F(ProgressTest, ClosingDuringALoadStopsItAndKeepsThePreviousPicture) {
    const fs::path first = OpenPicture(30, 20, "first.bmp");
    form_.SetProgressDelay(0ms);
    dialogs_.answer = true;
    dialogs_.duringProgress = [&] { form_.close(); };
    OpenPicture(50, 40, "second.bmp");
    dialogs_.duringProgress = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(dialogs_.questions,
              QStringList({"Идёт открытие рисунка. Прервать его и закрыть окно?"}));
    EXPECT_EQ(form_.Document().PicturePath, Q(first));
    EXPECT_EQ(form_.Document().Picture->Width(), 30);
    EXPECT_FALSE(form_.isVisible());
}

TEST_F(ProgressTest, TheWindowIgnoresClicksAndKeysWhileAnExportRuns) {
    OpenWithPreviousDrawing();
    form_.SetProgressDelay(0ms);
    dialogs_.duringProgress = [&] {
        QTest::keyClicks(Edit("Edit2"), "9");
        Click("Button1");
        Click("Button2");
    };
    Click("Button1");
    dialogs_.duringProgress = nullptr;
    EXPECT_EQ(TextOf("Edit2"), "50");
    EXPECT_EQ(dialogs_.progressTitles, QStringList({"Экспорт"}));
    EXPECT_EQ(dialogs_.filters.size(), 1);  // the opening's only
    Click("Button1");
    EXPECT_EQ(dialogs_.progressTitles, QStringList({"Экспорт", "Экспорт"}));
}

TEST_F(ProgressTest, ProgressTextsUseTheLocaleSeparator) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    OpenWithPreviousDrawing();
    form_.SetProgressDelay(0ms);
    Click("Button1");
    ASSERT_FALSE(dialogs_.progressTexts.isEmpty());
    EXPECT_TRUE(
        QRegularExpression("^Записано \\d+,\\d МБ").match(dialogs_.progressTexts.last()).hasMatch())
        << dialogs_.progressTexts.last().toStdString();
}

TEST_F(ProgressTest, CancelledLoadPutsBackThePreviousPicture) {
    const fs::path first = OpenPicture(30, 20, "first.bmp");
    form_.SetProgressDelay(0ms);
    dialogs_.cancelAtUpdate = 1;
    OpenPicture(50, 40, "second.bmp");
    EXPECT_EQ(dialogs_.progressTitles, QStringList({"Открытие рисунка"}));
    // Cancelled at the first update, before or after the reading told how far it had come.
    ASSERT_EQ(dialogs_.progressPercents.size(), 1);
    EXPECT_LE(dialogs_.progressPercents[0], 100);
    EXPECT_EQ(form_.Document().PicturePath, Q(first));
    EXPECT_EQ(TextOf("Edit1"), Q(first));
    EXPECT_EQ(form_.Document().OutputPath, Q(folder_ / "first+.dxf"));
    ASSERT_TRUE(form_.Document().Picture.has_value());
    EXPECT_EQ(form_.Document().Picture->Width(), 30);
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "30  x  20  pixel");
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

}  // namespace
}  // namespace relief::test
