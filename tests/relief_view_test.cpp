#include "relief_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QThread>
#include <QWheelEvent>

#include "form1_fixture.h"
#include "relief_preview.h"
#include "view_figures.h"

namespace relief {
namespace {

/// The window with a 32 x 32 picture of a black square on white opened.
class ReliefViewTest : public test::Form1Test {
  protected:
    ReliefViewTest() {
        TPicture8 picture(32, 32);
        for (int y = 10; y < 22; ++y) {
            for (int x = 10; x < 22; ++x)
                picture.At(x, y) = {0, 0, 0};
        }
        test::WriteBmp24(folder_ / "square.bmp", picture);
        Open(folder_ / "square.bmp");
    }

    ui::TReliefView* View() { return Find<ui::TReliefView>("ReliefView1"); }
    QString Figures() { return Find<QLabel>("ReliefFigures")->text(); }
    bool Marked(const char* box) { return Edit(box)->property("reliefWrong").toBool(); }

    /// Lets the window run until the grid and every frame asked for are done, and showing
    /// them asked for nothing more (a new line of figures may lay the window out anew).
    void WaitUntilDrawn() {
        auto* preview = form_.findChild<ui::TReliefPreview*>("ReliefPreview");
        ASSERT_NE(preview, nullptr);
        QElapsedTimer clock;
        clock.start();
        int idleRounds = 0;
        while (idleRounds < 2 && clock.elapsed() < 20000) {
            QCoreApplication::processEvents();
            idleRounds = preview->Busy() ? 0 : idleRounds + 1;
            if (idleRounds == 0)
                QThread::msleep(2);
        }
        ASSERT_FALSE(preview->Busy());
    }

    void Type(const char* box, const QString& text) {
        Edit(box)->selectAll();
        QTest::keyClick(Edit(box), Qt::Key_Backspace);
        QTest::keyClicks(Edit(box), text);
    }

    QImage ShowRelief() {
        Click("ReliefViewButton");
        WaitUntilDrawn();
        return View()->Frame();
    }
};

TEST_F(ReliefViewTest, TheSwitchShowsTheReliefBesideThePictureAndItsFigures) {
    EXPECT_EQ(Find<QRadioButton>("PictureViewButton")->text(), "рисунок");
    EXPECT_TRUE(Find<QRadioButton>("PictureViewButton")->isChecked());
    EXPECT_EQ(Find<QRadioButton>("ReliefViewButton")->text(), "рельеф");
    auto* stack = Find<QStackedWidget>("PictureStack");
    EXPECT_EQ(stack->currentWidget()->objectName(), "ScrollBox1");

    const QImage frame = ShowRelief();
    EXPECT_EQ(stack->currentWidget()->objectName(), "ReliefPage");
    EXPECT_EQ(frame.size(), View()->size() * View()->devicePixelRatio());
    // The export's figures are those of the drawing it then writes.
    Click("Button1");
    const std::string drawing = test::ReadFile(folder_ / "square+.dxf");
    std::int64_t entities = 0;
    for (std::size_t at = drawing.find("\r\nLINE\r\n"); at != std::string::npos;
         at = drawing.find("\r\nLINE\r\n", at + 1))
        ++entities;
    EXPECT_EQ(Figures().toStdString(),
              "матрица 32 x 32 мм, высоты 0 … 50 мм\nпрофилей 33\n" +
                  ExportFigures(TExportMode::emLineProfiles, entities,
                                static_cast<std::int64_t>(drawing.size()), true, "."));

    Click("PictureViewButton");
    EXPECT_EQ(stack->currentWidget()->objectName(), "ScrollBox1");
}

TEST_F(ReliefViewTest, FollowsEveryChoice) {
    QImage previous = ShowRelief();
    for (const char* button :
         {"RadioButton1", "RadioButton2", "RadioButton4", "RadioButton5", "RadioButton3"}) {
        SCOPED_TRACE(button);
        Click(button);
        WaitUntilDrawn();
        EXPECT_TRUE(View()->Frame() != previous);
        previous = View()->Frame();
    }
}

TEST_F(ReliefViewTest, ABadTextKeepsTheLastViewAndMarksItsBox) {
    struct TCase {
        const char* mode;  // the export mode's radio button
        const char* box;
        const char* bad;
        const char* good;  // differs from what the box held before
    };
    const TCase cases[] = {
        {"RadioButton3", "Edit2", "abc", "20"}, {"RadioButton3", "Edit6", "0", "2"},
        {"RadioButton3", "Edit5", "x", "2"},    {"RadioButton3", "Edit4", "", "16"},
        {"RadioButton4", "Edit7", "x", "700"},  {"RadioButton4", "Edit2", ",5", "10"},
    };
    ShowRelief();
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.box) + " " + row.bad);
        Click(row.mode);
        WaitUntilDrawn();
        const QImage good = View()->Frame();
        const QString goodFigures = Figures();

        Type(row.box, row.bad);
        WaitUntilDrawn();
        EXPECT_TRUE(View()->Frame() == good);
        EXPECT_TRUE(Marked(row.box));
        EXPECT_FALSE(Edit(row.box)->toolTip().isEmpty());
        for (const char* other : {"Edit2", "Edit4", "Edit5", "Edit6", "Edit7"}) {
            if (QString(other) != row.box) {
                EXPECT_FALSE(Marked(other)) << other;
            }
        }
        EXPECT_TRUE(Figures().startsWith(goodFigures + "\nне применено, исправьте: "))
            << Figures().toStdString();

        Type(row.box, row.good);
        WaitUntilDrawn();
        EXPECT_FALSE(Marked(row.box));
        EXPECT_TRUE(Edit(row.box)->styleSheet().isEmpty());
        if (QString(row.box) != "Edit7") {  // the threshold shapes only the bw view
            EXPECT_TRUE(View()->Frame() != good);
        }
    }
}

TEST_F(ReliefViewTest, DragTurnsWheelZoomsDoubleClickGoesBackToTheThreeQuarterView) {
    ShowRelief();
    ui::TReliefView* view = View();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(150, 80));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_NE(view->Angles().azimuth, kDefaultAzimuth);
    EXPECT_LT(view->Angles().elevation, kDefaultElevation);

    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, {0, 120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_GT(view->Angles().zoom, 1);
    WaitUntilDrawn();
    const QImage turned = view->Frame();

    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(view->Angles().azimuth, kDefaultAzimuth);
    EXPECT_EQ(view->Angles().elevation, kDefaultElevation);
    EXPECT_EQ(view->Angles().zoom, 1);
    WaitUntilDrawn();
    EXPECT_TRUE(view->Frame() != turned);
}

}  // namespace
}  // namespace relief
