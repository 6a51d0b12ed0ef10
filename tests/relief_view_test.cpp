/*
 * Drives the main window with simulated clicks and typing and checks that the relief view, the
 * figures under it and the marks on the input boxes agree with what the export writes. The tests
 * start from the fixture's small picture, switch to the relief and then change boxes or modes. The
 * view is drawn in the background, so a test has to call WaitUntilDrawn after a change before it
 * reads the frame or the figures, or it would see the previous state. Table-driven tests run their
 * rows in one window, so a row either puts its box back or leaves its value to the next row.
 */
#include "relief_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextDocument>
#include <QThread>
#include <QWheelEvent>
#include <array>
#include <cstring>
#include <limits>

#include "form1_fixture.h"
#include "relief_preview.h"
#include "stl_mesh.h"
#include "view_figures.h"

namespace relief {
namespace {

/// The lowest Z of a binary STL file's vertices.
float LowestZ(const std::string& stl) {
    // Stays at infinity when the file holds no whole triangle, so comparing it with an expected
    // height then fails.
    float lowest = std::numeric_limits<float>::infinity();
    // After the 80-byte header and the count, 50 bytes a triangle: the normal, three vertices.
    for (std::size_t at = 84; at + 50 <= stl.size(); at += 50) {
        // X and Y take the first 8 bytes of a vertex, so the Z values of the first triangle lie at
        // 84 + 12 + 8 = 104, then at 116 and 128.
        for (std::size_t vertex = 0; vertex < 3; ++vertex) {
            float z;
            // Copied byte by byte because a float at such an offset in the string need not be
            // aligned for a direct read.
            std::memcpy(&z, stl.data() + at + 12 + vertex * 12 + 8, sizeof z);
            lowest = std::min(lowest, z);
        }
    }
    return lowest;
}

/// The window with a 32 x 32 picture of a black square on white opened.
class ReliefViewTest : public test::Form1Test {
  protected:
    ReliefViewTest() {
        TPicture8 picture(32, 32);
        // The black square covers pixels 10 to 21 both ways, 12 x 12 of them, and leaves a margin
        // of 10 on each side, so the relief has both levels and edges between them.
        for (int y = 10; y < 22; ++y) {
            for (int x = 10; x < 22; ++x)
                picture.At(x, y) = {0, 0, 0};
        }
        test::WriteBmp24(folder_ / "square.bmp", picture);
        Open(folder_ / "square.bmp");
    }

    ui::TReliefView* View() { return Find<ui::TReliefView>("ReliefView1"); }
    QString Figures() { return Find<QLabel>("ReliefFigures")->text(); }
    // The mark is a dynamic property of the box. A box on which it was never set gives an invalid
    // variant, which reads as false.
    bool Marked(const char* box) { return Edit(box)->property("reliefWrong").toBool(); }

    /// Lets the window run until the grid and every frame asked for are done, and showing
    /// them asked for nothing more (a new line of figures may lay the window out anew).
    void WaitUntilDrawn() {
        // The preview is looked up by object name because its Busy() is what tells whether
        // background work is still pending.
        auto* preview = form_.findChild<ui::TReliefPreview*>("ReliefPreview");
        ASSERT_NE(preview, nullptr);
        QElapsedTimer clock;
        clock.start();
        // Two idle rounds in a row are needed: the events handled in the first may show a result
        // and so ask for another frame, which sets the count back to zero.
        int idleRounds = 0;
        // The 20 second limit turns a preview that never settles into a failed assertion below
        // instead of a hanging test run.
        while (idleRounds < 2 && clock.elapsed() < 20000) {
            QCoreApplication::processEvents();
            idleRounds = preview->Busy() ? 0 : idleRounds + 1;
            // Sleeps only while work is pending, which leaves the processor to the drawing and
            // costs nothing once the window is idle.
            if (idleRounds == 0)
                QThread::msleep(2);
        }
        // An ASSERT in a helper leaves only the helper. The calling test goes on with its own
        // checks after a timeout, though it is already recorded as failed.
        ASSERT_FALSE(preview->Busy());
    }

    // Replaces the text by key presses and does not press Enter. The separate Backspace matters
    // for an empty text, which sends no keys of its own and would otherwise leave the old text
    // standing. The box passes through every partial text on the way, such as "1e" before "1e9",
    // so callers wait and check only the final state.
    void Type(const char* box, const QString& text) {
        Edit(box)->selectAll();
        QTest::keyClick(Edit(box), Qt::Key_Backspace);
        QTest::keyClicks(Edit(box), text);
    }

    // Returns the first settled frame, which the tests keep as the picture to compare later ones
    // with.
    QImage ShowRelief() {
        Click("ReliefViewButton");
        WaitUntilDrawn();
        return View()->Frame();
    }

    /// A box's tooltip as the text it shows.
    QString TipOf(const char* box) {
        QTextDocument shown;
        // A tip may be rich text, so it goes through a document that drops the markup. What
        // remains can be compared with the plain message of a dialog.
        shown.setHtml(Edit(box)->toolTip());
        return shown.toPlainText();
    }

    /// The boxes marked at fault, in the window's order.
    QStringList MarkedBoxes() {
        QStringList marked;
        // Edit3, the matrix width, is not in this list. An empty result therefore says nothing
        // about it, and the test of that box asks Marked("Edit3") separately.
        for (const char* box :
             {"Edit2", "Edit4", "Edit5", "Edit6", "Edit7", "MeshStepEdit", "MeshBaseEdit"}) {
            if (Marked(box))
                marked << box;
        }
        return marked;
    }

    /// Ticks or clears "точная геометрия" as a user would.
    void UseTrueGeometry(bool use) {
        // A click toggles the box, so it is sent only when the state differs. Calling this twice
        // with the same value changes nothing.
        if (Find<QCheckBox>("TrueGeometryCheckBox")->isChecked() != use)
            Click("TrueGeometryCheckBox");
    }

    void ChooseExaggeration(const QString& text) {
        auto* choice = Find<QComboBox>("HeightExaggeration");
        // The text must match an entry exactly, the "×" sign included: findText gives -1 for an
        // unknown text, and that index would clear the choice.
        choice->setCurrentIndex(choice->findText(text));
        WaitUntilDrawn();
    }
};

// Goes from the picture to the relief and back, checking the page shown by the stack each time,
// and compares the whole text of the figures with an export made in between.
TEST_F(ReliefViewTest, TheSwitchShowsTheReliefBesideThePictureAndItsFigures) {
    EXPECT_EQ(Find<QRadioButton>("PictureViewButton")->text(), "рисунок");
    EXPECT_TRUE(Find<QRadioButton>("PictureViewButton")->isChecked());
    EXPECT_EQ(Find<QRadioButton>("ReliefViewButton")->text(), "рельеф");
    auto* stack = Find<QStackedWidget>("PictureStack");
    EXPECT_EQ(stack->currentWidget()->objectName(), "ScrollBox1");

    const QImage frame = ShowRelief();
    EXPECT_EQ(stack->currentWidget()->objectName(), "ReliefPage");
    // The frame is measured in device pixels and the widget in logical ones, so a 300 pixel wide
    // view on a screen of ratio 2 needs a frame 600 wide.
    EXPECT_EQ(frame.size(), View()->size() * View()->devicePixelRatio());
    // The export's figures are those of the drawing it then writes.
    Click("Button1");
    const std::string drawing = test::ReadFile(folder_ / "square+.dxf");
    std::int64_t entities = 0;
    // The line breaks around the name keep POLYLINE or a longer word from counting. The search
    // resumes one character on, so a break shared by two neighbouring matches is not skipped.
    for (std::size_t at = drawing.find("\r\nLINE\r\n"); at != std::string::npos;
         at = drawing.find("\r\nLINE\r\n", at + 1))
        ++entities;
    // Compares the full text, so an extra or missing line fails too. The 33 profiles are one more
    // than the 32 mm of height, as both ends of the matrix get one.
    EXPECT_EQ(Figures().toStdString(),
              "матрица 32 x 32 мм, высоты 0 … 50 мм\nпрофилей 33\n" +
                  ExportFigures(TExportMode::emLineProfiles, entities,
                                static_cast<std::int64_t>(drawing.size()), true, "."));

    Click("PictureViewButton");
    EXPECT_EQ(stack->currentWidget()->objectName(), "ScrollBox1");
}

// Each frame is compared with the one just before it, so the order of the buttons matters: every
// click has to change the current choice. The relief starts convex, hence RadioButton1 comes
// first, and the profiles of RadioButton3 come back last, after two other modes.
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

/// The entities of a drawing: its LINEs, POINTs or POLYLINEs (a VERTEX is part of one).
std::int64_t EntityCount(const std::string& drawing) {
    std::int64_t count = 0;
    for (const char* type : {"\r\nLINE\r\n", "\r\nPOINT\r\n", "\r\nPOLYLINE\r\n"}) {
        // The search starts at the word ENTITIES so that nothing in the sections before it is
        // counted. A drawing without that word counts as zero, because a search from npos finds
        // nothing.
        for (std::size_t at = drawing.find(type, drawing.find("ENTITIES")); at != std::string::npos;
             at = drawing.find(type, at + 1))
            ++count;
    }
    return count;
}

/// The X, Y and Z texts of a header variable, as written after its codes 10, 20 and 30.
std::array<std::string, 3> HeaderPoint(const std::string& drawing, const std::string& name) {
    std::array<std::string, 3> texts;
    // The name has to be in the drawing. With npos here the at + 1 below would wrap to 0 and the
    // texts would be taken from the top of the file.
    std::size_t at = drawing.find("\r\n" + name + "\r\n");
    for (std::string& text : texts) {
        // Two breaks are passed for each coordinate. The first ends the name or the previous
        // value, the second ends the group code, so `at` stops just before the value.
        for (int line = 0; line < 2; ++line)
            at = drawing.find("\r\n", at + 1);
        const std::size_t end = drawing.find("\r\n", at + 2);
        // The text is kept as written rather than parsed, since the caller compares it with the
        // text under the view digit for digit.
        text = drawing.substr(at + 2, end - at - 2);
    }
    return texts;
}

// What the line under the view says the export writes is what "Экспорт" then writes, in
// either geometry; in the true geometry its first line gives the extents the header gives.
TEST_F(ReliefViewTest, TheFiguresUnderTheViewAreWhatTheExportWrites) {
    // One export setup a row. The scale and step are texts because they are typed into the boxes
    // as a user would type them.
    struct TCase {
        const char* mode;
        bool polylines;
        bool trueGeometry;
        const char* scale;
        const char* step;
    };
    const TCase cases[] = {
        {"RadioButton3", false, false, "1", "1"},
        {"RadioButton3", false, true, "1", "1"},
        {"RadioButton3", false, true, "0.56", "0.5"},
        {"RadioButton3", true, false, "2", "3"},
        {"RadioButton3", true, true, "2", "3"},
        // A negative scale takes the matrix height below zero: an empty drawing.
        {"RadioButton3", true, true, "-1", "1"},
        {"RadioButton4", false, false, "0.5", "1"},
        {"RadioButton4", false, true, "0.56", "1"},
        {"RadioButton4", false, true, "-0.5", "1"},
        {"RadioButton5", false, false, "1", "1"},
        {"RadioButton5", false, true, "2", "1"},
    };
    // The relief is shown once, and the rows then change the settings under it, so the figures
    // also have to follow every switch of mode and geometry.
    ShowRelief();
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.mode) + (row.polylines ? " polylines" : "") +
                     (row.trueGeometry ? " true geometry" : "") + ", scale " + row.scale +
                     ", step " + row.step);
        Click(row.mode);
        Find<QCheckBox>("PolylineCheckBox")->setChecked(row.polylines);
        UseTrueGeometry(row.trueGeometry);
        Enter("Edit5", row.scale);  // the matrix follows the scale
        Type("Edit6", row.step);
        WaitUntilDrawn();
        // Taken before the export runs, so the lines hold what the window promised and not
        // something the export may have updated.
        const QStringList lines = Figures().split('\n');
        Click("Button1");
        // The file can be read at once because the export has finished when the click returns.
        // Each row overwrites the same file.
        const std::string drawing = test::ReadFile(folder_ / "square+.dxf");
        const std::int64_t entities = EntityCount(drawing);
        // Wrapped in a QString so that the texts are compared; two char pointers would be compared
        // by address.
        const bool profiles = QString(row.mode) == "RadioButton3";
        const TExportMode mode =
            profiles ? TExportMode::emLineProfiles : TExportMode::emPixelPoints;
        const TProfileGeometry geometry =
            row.polylines ? TProfileGeometry::pgPolylines : TProfileGeometry::pgLines;
        EXPECT_TRUE(lines.contains(QString::fromStdString(ExportFigures(
            mode, entities, static_cast<std::int64_t>(drawing.size()), true, ".", geometry))))
            << Figures().toStdString();
        // A profile is written as one polyline, so the entities give the number of profiles
        // directly. For the row with scale -1 that means "профилей 0". With LINEs a profile may
        // take several entities, so no such check is made.
        if (profiles && row.polylines) {
            EXPECT_TRUE(lines.contains(QStringLiteral("профилей %1").arg(entities)))
                << Figures().toStdString();
        }
        if (!row.trueGeometry) {
            EXPECT_TRUE(lines.front().startsWith("матрица ")) << lines.front().toStdString();
            // Without the true geometry the first line gives the matrix, so there are no extents
            // to compare with the header.
            continue;
        }
        const auto [minX, minY, minZ] = HeaderPoint(drawing, "$EXTMIN");
        const auto [maxX, maxY, maxZ] = HeaderPoint(drawing, "$EXTMAX");
        // An empty drawing has no extents to state, so the first line says so in words and the
        // header's texts are not used.
        if (entities == 0) {
            EXPECT_EQ(lines.front(), "габариты: чертёж пуст");
            continue;
        }
        // RadioButton5 writes its points flat, so a range of heights would mean nothing and the
        // line says that the points are flat instead.
        const std::string heights = QString(row.mode) == "RadioButton5"
                                        ? ", точки плоские"
                                        : ", высоты " + minZ + " … " + maxZ + " мм";
        EXPECT_EQ(lines.front().toStdString(), "габариты от (" + minX + "; " + minY + ") до (" +
                                                   maxX + "; " + maxY + ") мм" + heights);
    }
}

// The box reaches every export and the view: in the true geometry the relief ends at the
// picture's edges rather than falling to the paper beyond them.
TEST_F(ReliefViewTest, TheTrueGeometryBoxShapesTheViewAndTheExport) {
    auto* box = Find<QCheckBox>("TrueGeometryCheckBox");
    EXPECT_EQ(box->text(), "точная геометрия");
    EXPECT_FALSE(box->isChecked());
    // RadioButton3 stands last in the list, so the rest of the test runs with line profiles.
    for (const char* mode : {"RadioButton4", "RadioButton5", "MeshRadioButton", "RadioButton3"}) {
        Click(mode);
        EXPECT_TRUE(box->isEnabled()) << mode;
    }
    TPicture8 edges(20, 10);
    // The last column is black, so the relief differs from the paper right at the picture's edge.
    // That is where the two geometries part; with a white border they could look the same.
    for (int y = 0; y < 10; ++y)
        edges.At(19, y) = {0, 0, 0};
    test::WriteBmp24(folder_ / "edges.bmp", edges);
    Open(folder_ / "edges.bmp");
    const QImage plain = ShowRelief();
    const QString plainFigures = Figures();

    UseTrueGeometry(true);
    WaitUntilDrawn();
    EXPECT_TRUE(View()->Frame() != plain);
    // The picture is 20 x 10 pixels, and the extents come out as exactly 20 by 10 mm: the relief
    // stops at the edges with nothing added beyond them.
    EXPECT_TRUE(Figures().startsWith("габариты от (0; 0) до (20; 10) мм, высоты 0 … 50 мм\n"))
        << Figures().toStdString();
    Click("Button1");
    EXPECT_NE(test::ReadFile(folder_ / "edges+.dxf").find("$EXTMIN"), std::string::npos);

    UseTrueGeometry(false);
    WaitUntilDrawn();
    // Clearing the box must bring back the identical frame and figures, which shows that the true
    // geometry leaves nothing behind in the view.
    EXPECT_TRUE(View()->Frame() == plain);
    EXPECT_EQ(Figures(), plainFigures);
}

// Each row types a bad text, checks that the frame and figures stay as they were, then types a
// good one and checks that the view moves on. The good values stay in the boxes, so later rows
// build on them: Edit2 goes to 20 first and to 10 in a later row.
TEST_F(ReliefViewTest, ABadTextKeepsTheLastViewAndMarksItsBox) {
    struct TCase {
        const char* mode;  // the export mode's radio button
        const char* box;
        const char* bad;
        const char* good;  // differs from what the box held before
    };
    const TCase cases[] = {
        {"RadioButton3", "Edit2", "abc", "20"},
        {"RadioButton3", "Edit6", "0", "2"},
        {"RadioButton3", "Edit5", "x", "2"},
        {"RadioButton3", "Edit4", "", "16"},
        {"RadioButton4", "Edit7", "x", "700"},
        {"RadioButton4", "Edit2", ",5", "10"},
        {"MeshRadioButton", "MeshStepEdit", "0", "2"},
        {"MeshRadioButton", "MeshBaseEdit", "-1", "3"},
    };
    ShowRelief();
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.box) + " " + row.bad);
        Find<QRadioButton>(row.mode)->click();
        WaitUntilDrawn();
        // Taken after the switch of mode has settled, so any later difference comes from the typed
        // text alone.
        const QImage good = View()->Frame();
        const QString goodFigures = Figures();

        Type(row.box, row.bad);
        WaitUntilDrawn();
        EXPECT_TRUE(View()->Frame() == good);
        EXPECT_TRUE(Marked(row.box));
        EXPECT_FALSE(Edit(row.box)->toolTip().isEmpty());
        // Only the box at fault may be marked, since a mark on a neighbour would send the user to
        // the wrong place.
        for (const char* other : {"Edit2", "Edit4", "Edit5", "Edit6", "Edit7"}) {
            if (QString(other) != row.box) {
                EXPECT_FALSE(Marked(other)) << other;
            }
        }
        // The old figures stay in full and the complaint follows on a new line, because they still
        // describe the relief being shown.
        EXPECT_TRUE(Figures().startsWith(goodFigures + "\nне применено, исправьте: "))
            << Figures().toStdString();

        Type(row.box, row.good);
        WaitUntilDrawn();
        EXPECT_FALSE(Marked(row.box));
        // The pink has to go completely: a style sheet left on the box would keep it from looking
        // like its neighbours.
        EXPECT_TRUE(Edit(row.box)->styleSheet().isEmpty());
        if (QString(row.box) != "Edit7") {  // the threshold shapes only the bw view
            EXPECT_TRUE(View()->Frame() != good);
        }
    }
}

TEST_F(ReliefViewTest, DragTurnsWheelZoomsDoubleClickGoesBackToTheThreeQuarterView) {
    ShowRelief();
    ui::TReliefView* view = View();
    // The drag goes 50 pixels right and 20 up. Going up lowers the elevation, while for the
    // azimuth only a change is checked, not its direction.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(150, 80));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_NE(view->Angles().azimuth, kDefaultAzimuth);
    EXPECT_LT(view->Angles().elevation, kDefaultElevation);

    // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user. The
    // event is sent straight to the view, so the real pointer position does not matter.
    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, {0, 120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_GT(view->Angles().zoom, 1);
    WaitUntilDrawn();
    const QImage turned = view->Frame();

    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(60, 60));
    // Exact equality holds because the double click sets the angles and the zoom back to the
    // defaults instead of undoing the turns step by step.
    EXPECT_EQ(view->Angles().azimuth, kDefaultAzimuth);
    EXPECT_EQ(view->Angles().elevation, kDefaultElevation);
    EXPECT_EQ(view->Angles().zoom, 1);
    WaitUntilDrawn();
    EXPECT_TRUE(view->Frame() != turned);
}

// Compares two reports of one fault: the tips of the marked boxes and the message the export shows
// when it is started with the same text. The line under the view must name the same boxes.
TEST_F(ReliefViewTest, APinkBoxSaysWhatTheExportWouldSay) {
    const QLocale c = QLocale::c();
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    struct TCase {
        QLocale locale;
        const char* mode;
        const char* box;
        const char* bad;
        QStringList marked;
        const char* line;  // the boxes the line under the view names
        bool trueGeometry = false;
    };
    const TCase cases[] = {
        {c, "RadioButton3", "Edit2", "abc", {"Edit2"}, "«МАХ глубина/высота»"},
        {ru, "RadioButton3", "Edit5", "1e300", {"Edit5"}, "«масштаб»"},
        // Too many profiles come of the height and the step together.
        {c,
         "RadioButton3",
         "Edit4",
         "1e9",
         {"Edit4", "Edit6"},
         "«у» габаритов матрицы, «шаг между строками»"},
        {c, "RadioButton4", "Edit7", "x", {"Edit7"}, "«граница»"},
        {c, "MeshRadioButton", "MeshBaseEdit", "1e300", {"MeshBaseEdit"}, "«основание»"},
        {ru, "MeshRadioButton", "MeshStepEdit", "0", {"MeshStepEdit"}, "«шаг сетки»"},
        {c, "MeshRadioButton", "Edit5", "0", {"Edit5"}, "«масштаб»"},
        // The true geometry reads the matrix height to four decimals, takes no zero scale in
        // any mode, and keeps every coordinate within 1E11 of the origin.
        {c, "RadioButton3", "Edit4", "1e20", {"Edit4"}, "«у» габаритов матрицы", true},
        {ru, "RadioButton4", "Edit5", "0", {"Edit5"}, "«масштаб»", true},
        {c, "RadioButton3", "Edit5", "1e10", {"Edit5"}, "«масштаб»", true},
        {c, "MeshRadioButton", "Edit5", "1e10", {"Edit5"}, "«масштаб»", true},
    };
    ShowRelief();
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.box) + " " + row.bad +
                     (row.trueGeometry ? ", true geometry" : ""));
        // Set before the text is typed, because the text is read, and the message about it worded,
        // by the default locale.
        QLocale::setDefault(row.locale);
        Find<QRadioButton>(row.mode)->click();
        UseTrueGeometry(row.trueGeometry);
        const QString before = TextOf(row.box);
        Type(row.box, row.bad);
        WaitUntilDrawn();
        // The lists are compared in order, so the expected names have to follow the order in which
        // MarkedBoxes visits the boxes.
        EXPECT_EQ(MarkedBoxes(), row.marked);
        EXPECT_TRUE(Qt::mightBeRichText(Edit(row.box)->toolTip()));  // wrapped to a width
        EXPECT_TRUE(Figures().endsWith(QString("\nне применено, исправьте: ") + row.line))
            << Figures().toStdString();

        // Both lists are emptied so that only what this export shows is counted.
        dialogs_.messages.clear();
        dialogs_.errorReports.clear();
        Click("Button1");
        // The fault may come as a plain message or as an error report, so the two are joined.
        // There has to be exactly one, and the check is an ASSERT because front() below needs an
        // element.
        const QStringList shown = dialogs_.messages + dialogs_.errorReports;
        ASSERT_EQ(shown.size(), 1);
        for (const QString& box : row.marked)
            EXPECT_EQ(TipOf(box.toLatin1().constData()), shown.front()) << box.toStdString();

        // Puts the old text back, which must clear all marks. Otherwise the next row would find
        // this row's fault as well as its own.
        Type(row.box, before);
        WaitUntilDrawn();
        EXPECT_TRUE(MarkedBoxes().isEmpty());
    }
    // A box's own tip comes back with a good text.
    EXPECT_EQ(Edit("MeshBaseEdit")->toolTip(),
              "толщина под рельефом: стенки и дно делают тело замкнутым");
}

// Runs the mesh export with and without a base, raised and sunk, and checks the figures, the
// frames, the size of the STL file and its lowest point together.
TEST_F(ReliefViewTest, TheMeshViewShowsItsStepAndBaseAndWhatTheExportWrites) {
    ShowRelief();
    Find<QRadioButton>("MeshRadioButton")->click();
    struct TCase {
        const char* base;
        const char* step;
        TMeshOptions options;
        bool concave;
        const char* heights;  // under the view: the relief's, and with a base, the solid's
        float lowest;         // the solid's lowest Z in the file
    };
    // A typed "5" stands against TFixed4{50000}, which counts ten-thousandths of a millimetre, and
    // an empty base against nullopt. The base goes below the lowest point of the relief: 0 - 5 =
    // -5 when it is raised, -50 - 5 = -55 when it is sunk.
    const TCase cases[] = {
        {"", "1", {1, std::nullopt}, false, "высоты 0 … 50 мм\n", 0},
        {"5", "1", {1, TFixed4{50000}}, false, "высоты 0 … 50 мм, с основанием -5 … 50 мм\n", -5},
        {"5", "4", {4, TFixed4{50000}}, true, "высоты -50 … 0 мм, с основанием -55 … 0 мм\n", -55},
        {"", "4", {4, std::nullopt}, true, "высоты -50 … 0 мм\n", -50},
    };
    std::vector<QImage> frames;
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.base) + " / " + row.step);
        Find<QRadioButton>(row.concave ? "RadioButton1" : "RadioButton2")->click();
        Type("MeshBaseEdit", row.base);
        Type("MeshStepEdit", row.step);
        WaitUntilDrawn();
        EXPECT_TRUE(Figures().startsWith(QString::fromUtf8("матрица 32 x 32 мм, ") + row.heights))
            << Figures().toStdString();
        // Each frame is compared with all earlier ones, so no two rows may look alike; a base that
        // was not drawn would show up here.
        for (const QImage& other : frames)
            EXPECT_TRUE(View()->Frame() != other);
        frames.push_back(View()->Frame());

        // The expected number comes from the picture size and the row's options, not from the text
        // under the view, so the text and the file are both checked against the same count.
        const std::uint64_t triangles = MeshTriangleCount(32, 32, row.options);
        EXPECT_TRUE(Figures().endsWith(
            QString::fromStdString("\n" + MeshFigures(triangles, StlFileBytes(triangles), "."))))
            << Figures().toStdString();
        Click("Button1");
        EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(folder_ / "square+.stl")),
                  StlFileBytes(triangles));
        // The expected heights are whole numbers, which a float holds exactly, so no tolerance is
        // needed.
        EXPECT_EQ(LowestZ(test::ReadFile(folder_ / "square+.stl")), row.lowest);
    }
}

// These texts are valid numbers with surprising results. They are applied without a pink box, and
// the last line under the view warns of what the drawing will be.
TEST_F(ReliefViewTest, WarnsWhenTheDrawingWillBeEmptyOrTurned) {
    struct TCase {
        const char* mode;
        const char* box;
        const char* text;
        const char* warning;  // the last line under the view; none: no warning
        bool empty = false;   // the export writes nothing
        bool trueGeometry = false;
    };
    const TCase cases[] = {
        {"RadioButton3", "Edit4", "-1", "чертёж будет пуст: «у» габаритов матрицы меньше нуля",
         true},
        {"RadioButton3", "Edit5", "-1",
         "«масштаб» меньше нуля: чертёж зеркальный, профили кроме первого — вне рисунка, "
         "плоские"},
        {"RadioButton4", "Edit5", "-0,5", "«масштаб» меньше нуля: чертёж будет повёрнут на 180°"},
        {"RadioButton5", "Edit5", "0", "«масштаб» равен нулю: все точки чертежа лягут в одну"},
        {"RadioButton5", "Edit7", "0",
         "чертёж будет пуст: ни один пиксель не темнее, чем «граница»", true},
        {"MeshRadioButton", "Edit5", "-2", "«масштаб» меньше нуля: чертёж будет повёрнут на 180°"},
        {"RadioButton3", "Edit5", "2", nullptr},
        {"RadioButton3", "Edit4", "-0,00001",
         "чертёж будет пуст: «у» габаритов матрицы меньше нуля", true},
        // The true geometry reads the matrix height to four decimals: zero, one profile.
        {"RadioButton3", "Edit4", "-0,00001", nullptr, false, true},
        {"RadioButton3", "Edit4", "-0,0001", "чертёж будет пуст: «у» габаритов матрицы меньше нуля",
         true, true},
        {"RadioButton3", "Edit5", "-1",
         "«масштаб» меньше нуля: чертёж зеркальный, профили кроме первого — вне рисунка, "
         "плоские",
         false, true},
        {"RadioButton4", "Edit5", "-0,5", "«масштаб» меньше нуля: чертёж будет повёрнут на 180°",
         false, true},
    };
    // Russian is set because the rows write their decimals with a comma, as in "-0,5".
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ShowRelief();
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.box) + " " + row.text +
                     (row.trueGeometry ? ", true geometry" : ""));
        Find<QRadioButton>(row.mode)->click();
        UseTrueGeometry(row.trueGeometry);
        const QString before = TextOf(row.box);
        Type(row.box, QString::fromUtf8(row.text));
        WaitUntilDrawn();
        // A warning is not a fault: the value was accepted, so no box may be marked.
        EXPECT_TRUE(MarkedBoxes().isEmpty());
        const QString last = Figures().section('\n', -1);
        if (row.warning) {
            EXPECT_EQ(last, QString::fromUtf8(row.warning));
        } else {
            EXPECT_TRUE(last.startsWith("экспорт: ")) << last.toStdString();
        }
        // Checked in both directions: the zero count must appear in the rows that write nothing
        // and nowhere else. The zero scale, for example, puts all points in one place but still
        // writes them.
        EXPECT_EQ(Figures().contains(QRegularExpression("\nэкспорт: 0 (LINE|POINT),")), row.empty)
            << Figures().toStdString();
        Type(row.box, before);
    }
}

// Covers values that are accepted but turn, mirror, sink or swell the drawing. A row can type into
// several boxes, because some results come only from two values together.
TEST_F(ReliefViewTest, SaysWhatTypedValuesTakenWithoutAWordMakeOfTheDrawing) {
    struct TCase {
        const char* mode;
        bool concave;
        std::vector<std::pair<const char*, const char*>> typed;  // box, text
        const char* first;  // how the first line under the view starts; none: not checked
        const char* last;   // the last line; none: the export's figures
    };
    const char* const kLarge =
        "чертёж огромен: введите ширину заготовки в «х» габаритов матрицы и нажмите Enter";
    // The limit of a metre is tried from both sides: 32 x 31.25 = 1000 mm gives no warning, while
    // 32 x 31.2501 = 1000.0032 mm does. The sign does not hide the size, so a scale of -40, or
    // 1280 mm, gets two warnings in one line. A height of -7500 mm gets only the warning of an
    // empty drawing. A 60 mm height at a step of 0.0001 makes about 600,000 profiles, so a small
    // matrix can be huge as well.
    const TCase cases[] = {
        {"RadioButton3",
         false,
         {{"Edit2", "-50"}},
         "матрица 32 x 32 мм, высоты -50 … 0 мм",
         "«МАХ глубина/высота» меньше нуля: рельеф утоплен, как вогнутый"},
        {"RadioButton4",
         true,
         {{"Edit2", "-50"}},
         "матрица 32 x 32 мм, высоты 0 … 50 мм",
         "«МАХ глубина/высота» меньше нуля: рельеф поднят, как выпуклый"},
        {"RadioButton5", false, {{"Edit2", "-50"}}, nullptr, nullptr},  // flat points
        {"RadioButton3",
         false,
         {{"Edit6", "-2"}},
         nullptr,
         "«шаг между строками» меньше нуля: профили как при шаге больше нуля"},
        // The boxes' signs as typed; the warning says what the drawing makes of them.
        {"RadioButton3",
         false,
         {{"Edit5", "-1"}},
         "матрица -32 x 32 мм",
         "«масштаб» меньше нуля: чертёж зеркальный, профили кроме первого — вне рисунка, "
         "плоские"},
        {"RadioButton3",
         false,
         {{"Edit4", "-7500"}},
         "матрица 32 x -7500 мм",
         "чертёж будет пуст: «у» габаритов матрицы меньше нуля"},
        {"RadioButton4",
         false,
         {{"Edit5", "-0.5"}},
         "матрица -16 x -16 мм",
         "«масштаб» меньше нуля: чертёж будет повёрнут на 180°"},
        // Past a metre of matrix, or 100 MB of drawing: the stock's width helps.
        {"RadioButton4", false, {{"Edit5", "31.25"}}, "матрица 1000 x 1000 мм", nullptr},
        {"RadioButton4", false, {{"Edit5", "31.2501"}}, nullptr, kLarge},
        {"MeshRadioButton",
         false,
         {{"Edit5", "-40"}},
         nullptr,
         "«масштаб» меньше нуля: чертёж будет повёрнут на 180°; чертёж огромен: введите ширину "
         "заготовки в «х» габаритов матрицы и нажмите Enter"},
        {"RadioButton3", false, {{"Edit4", "60"}, {"Edit6", "0.0001"}}, nullptr, kLarge},
    };
    ShowRelief();
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.mode) + " " + row.typed.front().first + " " +
                     row.typed.front().second);
        Find<QRadioButton>(row.mode)->click();
        Find<QRadioButton>(row.concave ? "RadioButton1" : "RadioButton2")->click();
        std::vector<QString> before;
        for (const auto& [box, text] : row.typed) {
            // Saved in the order of typing, so entry i belongs to row.typed[i].
            before.push_back(TextOf(box));
            Type(box, QString::fromUtf8(text));
        }
        WaitUntilDrawn();
        EXPECT_TRUE(MarkedBoxes().isEmpty());
        if (row.first) {
            EXPECT_TRUE(Figures().startsWith(QString::fromUtf8(row.first)))
                << Figures().toStdString();
        }
        const QString last = Figures().section('\n', -1);
        if (row.last) {
            EXPECT_EQ(last, QString::fromUtf8(row.last));
        } else {
            EXPECT_TRUE(last.startsWith("экспорт: ")) << last.toStdString();
        }
        // Undone in reverse, so that a box typed twice in a row would still end with its first
        // text. The test of i before the decrement keeps the unsigned index from wrapping.
        for (std::size_t i = row.typed.size(); i-- > 0;)
            Type(row.typed[i].first, before[i]);
    }
}

// The width box differs from the others: its number takes effect only on Enter, when the scale is
// worked out from it. The test follows the mark through a valid but unapplied number, a text that
// is no number, and the applied value.
TEST_F(ReliefViewTest, AMatrixWidthTypedWithoutEnterIsMarkedNotApplied) {
    // Reads the tip anew at each call, since it changes with the text in the box.
    auto tip = [this] { return TipOf("Edit3"); };
    // Marked whichever view is shown: the width is not applied either way.
    Type("Edit3", "100");
    // The relief has not been shown yet and nothing is waited for: the mark is set while the text
    // is being typed, without the preview.
    EXPECT_TRUE(Marked("Edit3"));
    EXPECT_EQ(tip(),
              "Ширина не применена: нажмите Enter в этом поле, и масштаб пересчитается по "
              "ней.");
    ShowRelief();
    const QString notApplied = "«х» габаритов матрицы не применено: нажмите в нём Enter";
    EXPECT_EQ(Figures().section('\n', -1), notApplied);

    Type("Edit3", "abc");
    WaitUntilDrawn();
    EXPECT_TRUE(Marked("Edit3"));
    EXPECT_EQ(tip(),
              "В поле «х» габаритов матрицы не число: «abc».\nОжидается число с десятичной "
              "точкой, например 0.5.");
    EXPECT_EQ(Figures().section('\n', -1), "не применено, исправьте: «х» габаритов матрицы");
    // Named from the top of the window down, whatever order the export reads them in.
    Type("Edit6", "0");
    // Typed after Edit6, yet it is named first in the line below.
    Type("Edit2", "x");
    WaitUntilDrawn();
    EXPECT_EQ(Figures().section('\n', -1),
              "не применено, исправьте: «МАХ глубина/высота», «х» габаритов матрицы, «шаг между "
              "строками»");
    Type("Edit6", "1");
    Type("Edit2", "50");
    Type("Edit3", "100");
    WaitUntilDrawn();
    // With the other two boxes good again and a number in Edit3, the complaint goes back to the
    // milder reminder to press Enter.
    EXPECT_EQ(Figures().section('\n', -1), notApplied);

    QTest::keyClick(Edit("Edit3"), Qt::Key_Return);
    WaitUntilDrawn();
    // The picture is 32 pixels wide, so a width of 100 mm gives a scale of 100 / 32 = 3.125.
    EXPECT_EQ(TextOf("Edit5"), "3.125");
    EXPECT_FALSE(Marked("Edit3"));
    EXPECT_TRUE(Figures().startsWith("матрица 100 x 100 мм")) << Figures().toStdString();
    EXPECT_TRUE(MarkedBoxes().isEmpty());
    // Typing back what is applied takes the mark off.
    Type("Edit3", "7");
    EXPECT_TRUE(Marked("Edit3"));
    Type("Edit3", "100");
    // The mark depends on whether the text differs from the applied width, so typing 100 again
    // clears it without Enter.
    EXPECT_FALSE(Marked("Edit3"));
}

// For each choice the frame and the figures may change, but the exported file must stay the same.
TEST_F(ReliefViewTest, HeightsCanBeExaggeratedWithoutChangingTheExport) {
    auto* choice = Find<QComboBox>("HeightExaggeration");
    QStringList choices;
    for (int i = 0; i < choice->count(); ++i)
        choices << choice->itemText(i);
    EXPECT_EQ(choices, QStringList({"×1", "×2", "×5", "×10", "авто"}));
    EXPECT_EQ(choice->currentText(), "×1");

    ShowRelief();
    struct TCase {
        const char* choice;
        const char* maxDepth;
        const char* heights;  // under the view
        const char* shown;    // after them; none: drawn as written
    };
    // The 32 mm square spanning 50 mm of heights is deep enough as it is; spanning 1 mm,
    // automatic draws it 3.2 mm high.
    const TCase cases[] = {{"×5", "50", "0 … 50", ", в рельефе ×5"},
                           {"авто", "50", "0 … 50", ""},
                           {"авто", "1", "0 … 1", ", в рельефе ×3.2"},
                           {"авто", "0.2", "0 … 0.2", ", в рельефе ×16"}};
    // Automatic aims at 3.2 mm, a tenth of the 32 mm side: heights of 1 mm are drawn at ×3.2 and
    // heights of 0.2 mm at 3.2 / 0.2 = ×16. Heights of 50 mm already exceed that and stay as they
    // are.
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.choice) + " at " + row.maxDepth);
        // Back to ×1 first, so that the frame saved below shows the heights as written and not
        // with the previous row's factor.
        ChooseExaggeration("×1");
        Type("Edit2", row.maxDepth);
        WaitUntilDrawn();
        const QImage plain = View()->Frame();
        Click("Button1");
        const std::string drawing = test::ReadFile(folder_ / "square+.dxf");

        ChooseExaggeration(QString::fromUtf8(row.choice));
        // The frame must differ exactly when the figures name a factor. An empty text starts with
        // its terminating zero, which is what the comparison tests for.
        EXPECT_EQ(View()->Frame() != plain, *row.shown != 0);
        EXPECT_TRUE(Figures().startsWith(QString::fromUtf8("матрица 32 x 32 мм, высоты ") +
                                         row.heights + " мм" + QString::fromUtf8(row.shown) + "\n"))
            << Figures().toStdString();
        Click("Button1");
        // Compared as whole files, so even one changed digit in a coordinate would fail.
        EXPECT_EQ(test::ReadFile(folder_ / "square+.dxf"), drawing);
    }
}

/// Lays the application out in another font for as long as it lives.
class TApplicationFont {
  public:
    // The current font is saved before it is replaced. Only the family changes; the size and the
    // other properties stay those of the application.
    explicit TApplicationFont(const char* family) : saved_(QApplication::font()) {
        QFont font = saved_;
        font.setFamily(QString::fromLatin1(family));
        QApplication::setFont(font);
    }
    // Puts the font back, so that tests run later in the same process are not laid out in this
    // one.
    ~TApplicationFont() { QApplication::setFont(saved_); }
    // Not copyable, since a copy would set the saved font a second time when it is destroyed.
    TApplicationFont(const TApplicationFont&) = delete;
    TApplicationFont& operator=(const TApplicationFont&) = delete;

  private:
    QFont saved_;
};

/// The window built in the font of the parameter: the font is set before the window exists.
class ReliefViewFontTest : private TApplicationFont,
                           public ReliefViewTest,
                           public testing::WithParamInterface<const char*> {
  protected:
    // Bases are built in the order in which the class lists them, so the font has to stay listed
    // before ReliefViewTest, whose constructor needs the window. They are destroyed the other way
    // round, so the window is gone before the old font returns.
    ReliefViewFontTest() : TApplicationFont(GetParam()) {}
};

TEST_P(ReliefViewFontTest, TheFiguresFitUnderTheViewAndNeverResizeTheWindow) {
    // QFontInfo tells which font is really used after matching. When the family is missing another
    // one stands in, and measuring that one would prove nothing about the font asked for.
    if (QFontInfo(form_.font()).family() != QString::fromLatin1(GetParam()))
        GTEST_SKIP() << GetParam() << " is not installed";
    // Taken before the relief is first shown, so a window that grows on the switch itself is
    // caught as well.
    const QSize size = form_.size();
    ShowRelief();
    auto* figures = Find<QLabel>("ReliefFigures");
    const QRect room = figures->contentsRect();
    // The longest texts it shows: thousands of profiles thinned, an exaggeration and warnings
    // over two lines, or boxes named at fault; in the true geometry, extents of many digits.
    // Boxes turning pink and back must not change the size either.
    const std::pair<const char*, const char*> steps[] = {
        {"Edit6", "0.0001"}, {"Edit5", "-1"},      {"Edit5", "-0.1234"}, {"Edit4", "1e9"},
        {"Edit4", "32"},     {"Edit6", "-0.0001"}, {"Edit2", "-50"},     {"Edit5", "-40"},
        {"Edit3", "abc"},    {"Edit2", "abc"},     {"Edit3", "500"},     {"Edit2", "50"},
        {"Edit3", "32"},     {"Edit6", "1"},       {"Edit5", "1"}};
    ChooseExaggeration("×10");
    // The steps build on each other, since no box is put back between them, and this combines long
    // warnings with long figures. The last steps return to ordinary values, so the second pass
    // does not start from a faulty box.
    for (const bool trueGeometry : {false, true}) {
        UseTrueGeometry(trueGeometry);
        for (const auto& [box, text] : steps) {
            SCOPED_TRACE(std::string(box) + " " + text + (trueGeometry ? ", true geometry" : ""));
            Type(box, text);
            WaitUntilDrawn();
            // Works out the height the wrapped text needs in the label's width. The 10000 only
            // leaves ample room downwards, so the needed height shows even when it is more than
            // the label has.
            const QRect needed = figures->fontMetrics().boundingRect(
                QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, Figures());
            EXPECT_LE(needed.height(), room.height()) << Figures().toStdString();
            EXPECT_EQ(form_.size(), size);
        }
    }
}

// Noto Sans is the default sans-serif wherever it is installed; its boxes are taller.
INSTANTIATE_TEST_SUITE_P(Fonts, ReliefViewFontTest, testing::Values("DejaVu Sans", "Noto Sans"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // space in a family name is not allowed. The first four letters give
                             // "Deja" and "Noto", which also differ from each other, as they must.
                             return std::string(info.param).substr(0, 4);
                         });

}  // namespace
}  // namespace relief
