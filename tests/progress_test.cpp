/*
 * Drives the main form through exports and picture loads and checks what the progress window
 * shows, how cancelling or closing ends the work, and what is left on disk and in the document
 * afterwards. The fixture's dialogs_ object records titles, percents, texts and questions, and its
 * duringProgress hook runs test code in the middle of a task. Tests set the progress delay to zero
 * when they need the window, since a small task would otherwise end before it appears. Recorded
 * lists grow over a whole test, so a test that repeats a task clears the lists it counts.
 */
#include <QApplication>
#include <QRegularExpression>
#include <QThread>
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
        // The text is no drawing at all, so one comparison tells whether an export has replaced
        // the file.
        WriteFile(folder_ / "picture+.dxf", "OLD");
        return picture;
    }
};

TEST_F(ProgressTest, ShortTasksShowNoProgressWindow) {
    OpenWithPreviousDrawing();
    Click("Button1");
    EXPECT_TRUE(dialogs_.progressTitles.isEmpty());
    // The changed file proves that the export really ran, so the missing window is not due to a
    // click that did nothing.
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
        // The exact listing also catches a partly written or temporary file left behind by the
        // cancelled export.
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"picture+.dxf", "picture.bmp"}));
        EXPECT_EQ(Find<QLabel>("ExportStatus")->text(),
                  "Отменено: picture+.dxf не записан, прежний чертёж с этим именем сохранён");
    }
    // With no earlier drawing there is nothing kept to speak of.
    fs::remove(folder_ / "picture+.dxf");
    dialogs_.progressPercents.clear();
    Click("Button1");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"picture.bmp"}));
    EXPECT_EQ(Find<QLabel>("ExportStatus")->text(), "Отменено: picture+.dxf не записан");
    // The titles are not cleared in this test: three modes and the run without an earlier drawing
    // make four.
    EXPECT_EQ(dialogs_.progressTitles, QStringList({"Экспорт", "Экспорт", "Экспорт", "Экспорт"}));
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
    // The percents were just shown not to decrease, so bounding the last one bounds them all.
    EXPECT_LE(dialogs_.progressPercents.back(), 100);
    // A DXF file opens with group code 0 padded to three columns; with its CR LF that makes the
    // five characters compared.
    EXPECT_EQ(ReadFile(folder_ / "picture+.dxf").substr(0, 5), "  0\r\n");
    // The whole drawing's size shows from the first update.
    const QString total =
        QString::number(static_cast<double>(fs::file_size(folder_ / "picture+.dxf")) / 1e6, 'f', 1);
    // The total has to be known before anything is written. QString::number always writes a point,
    // so this expects a default locale that does the same.
    EXPECT_TRUE(dialogs_.progressTexts.front().contains(" из " + total + " МБ"))
        << dialogs_.progressTexts.front().toStdString();
}

// The first update tries to close the window, which is refused while the question is open, and the
// export carries on behind it. The three cases then let it go on, stop it, or leave the question
// open until the export has ended.
TEST_F(ProgressTest, ClosingDuringAnExportAsksWhileTheExportGoesOn) {
    struct TCase {
        const char* name;
        std::optional<bool> answer;  // given at the fourth update; none: never
    };
    const TCase cases[] = {{"go on", false}, {"stop", true}, {"no answer", std::nullopt}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the "OLD" file again, because a case that is not stopped
        // overwrites it.
        OpenWithPreviousDrawing();
        form_.SetProgressDelay(0ms);
        dialogs_.questions.clear();
        dialogs_.withdrawnQuestions = 0;
        dialogs_.progressPercents.clear();
        int updatesWhileAsked = 0;
        dialogs_.duringProgress = [&] {
            // The percents were cleared for this case, so their count is the number of the current
            // update, starting at 1.
            const qsizetype update = dialogs_.progressPercents.size();
            if (update == 1)
                EXPECT_FALSE(form_.close());
            else if (dialogs_.openAnswer)
                ++updatesWhileAsked;
            // This comes after the counting above, so the fourth update still counts as asked:
            // updates 2, 3 and 4 give the three expected below.
            if (update == 4 && c.answer)
                dialogs_.Answer(*c.answer);
            // Slow enough for each profile to be an update of its own until then.
            if (update <= 4)
                QThread::msleep(60);
        };
        Click("Button1");
        // The hook holds references to this iteration's variables and must not outlive them.
        dialogs_.duringProgress = nullptr;
        // Lets events queued during the export, such as a delayed close, take effect before the
        // checks.
        QApplication::processEvents();

        EXPECT_EQ(dialogs_.questions,
                  QStringList({"Идёт экспорт. Остановить его и закрыть окно?"}));
        // Profiles went on being written while the question was up.
        EXPECT_GE(updatesWhileAsked, 3);
        // Only an explicit yes stops the export; an unanswered question counts as going on.
        const bool stopped = c.answer.value_or(false);
        EXPECT_EQ(ReadFile(folder_ / "picture+.dxf") == "OLD", stopped);
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"picture+.dxf", "picture.bmp"}));
        EXPECT_EQ(form_.isVisible(), !stopped);
        // Unanswered when the export ended, the question goes with it.
        EXPECT_EQ(dialogs_.withdrawnQuestions, c.answer ? 0 : 1);
        EXPECT_TRUE(dialogs_.errorReports.isEmpty());
        // The "stop" case has closed the window, and the next case needs it visible again.
        form_.show();
    }
    // Idle, the window closes without asking.
    dialogs_.questions.clear();
    EXPECT_TRUE(form_.close());
    EXPECT_TRUE(dialogs_.questions.isEmpty());
}

// Both the close and the yes are given from inside a progress update. The second picture differs
// in name and size, so a path or a width of 50 would betray a half-replaced document.
TEST_F(ProgressTest, ClosingDuringALoadStopsItAndKeepsThePreviousPicture) {
    const fs::path first = OpenPicture(30, 20, "first.bmp");
    form_.SetProgressDelay(0ms);
    dialogs_.duringProgress = [&] {
        form_.close();
        dialogs_.Answer(true);
    };
    OpenPicture(50, 40, "second.bmp");
    dialogs_.duringProgress = nullptr;
    QApplication::processEvents();
    // The wording differs from the export's question, so the form knows which kind of task is
    // running.
    EXPECT_EQ(dialogs_.questions,
              QStringList({"Идёт открытие рисунка. Прервать его и закрыть окно?"}));
    EXPECT_EQ(form_.Document().PicturePath, Q(first));
    EXPECT_EQ(form_.Document().Picture->Width(), 30);
    EXPECT_FALSE(form_.isVisible());
}

// Each input sent during the export would leave a trace if it were accepted: a 9 in Edit2, a
// second progress title from Button1, or another entry in the dialog's filters from Button2.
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
    // The same click works once the export is over, so the form has not stayed blocked.
    Click("Button1");
    EXPECT_EQ(dialogs_.progressTitles, QStringList({"Экспорт", "Экспорт"}));
}

TEST_F(ProgressTest, ProgressTextsUseTheLocaleSeparator) {
    // The default locale belongs to the whole process, and it is set before the export builds its
    // texts.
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
    TPicture8 second(50, 40);
    // The second picture is only written to disk here; opening it is left to the loop, once for
    // each way of choosing a file.
    WriteBmp24(folder_ / "second.bmp", second);
    form_.SetProgressDelay(0ms);
    dialogs_.cancelAtUpdate = 1;
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed in the path box" : "chosen in the dialog");
        dialogs_.progressTitles.clear();
        dialogs_.progressPercents.clear();
        if (typed)
            Enter("Edit1", Q(folder_ / "second.bmp"));
        else
            Open(folder_ / "second.bmp");
        EXPECT_EQ(dialogs_.progressTitles, QStringList({"Открытие рисунка"}));
        // Cancelled at the first update, before or after the reading told how far it had come.
        ASSERT_EQ(dialogs_.progressPercents.size(), 1);
        EXPECT_LE(dialogs_.progressPercents[0], 100);
        EXPECT_EQ(form_.Document().PicturePath, Q(first));
        // The box must return to the first path even in the typed case, where it held the new path
        // when the load began.
        EXPECT_EQ(TextOf("Edit1"), Q(first));
        EXPECT_EQ(form_.Document().OutputPath, Q(folder_ / "first+.dxf"));
        ASSERT_TRUE(form_.Document().Picture.has_value());
        EXPECT_EQ(form_.Document().Picture->Width(), 30);
        EXPECT_EQ(Find<QLabel>("Label2")->text(), "30  x  20  pixel");
        EXPECT_TRUE(dialogs_.errorReports.isEmpty());
    }
}

}  // namespace
}  // namespace relief::test
