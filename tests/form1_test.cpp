/*
 * Drives the main window through its widgets, much as a user would, and checks the texts shown,
 * the document state, the dialogs' reports and the files written. Form1Test supplies a shown
 * window, fake dialogs and a temporary folder. A test queues the answer to the open dialog before
 * it clicks, then reads back messages and errorReports, which collect until the test clears them.
 * Pictures are written into the folder first, since the drawing is expected beside them. Tables of
 * cases cover sizing, export, messages and locales.
 */
#include "form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "form1_fixture.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

using test::Form1Test;
using test::Line;
using test::Point;
using test::Q;
using test::TEntity;

/// The shipped template as a drawing starts: line by line, with CR LF ends.
std::string CopiedTemplate() {
    std::string copied;
    // The shipped file is taken to have bare LF ends, as a CR is put before each LF.
    for (char c : test::ShippedTemplate()) {
        if (c == '\n')
            copied += '\r';
        copied += c;
    }
    return copied;
}

TEST_F(Form1Test, StartsWithEveryControlAtItsDefault) {
    struct TCase {
        const char* name;
        // Compared with the name in the widget's meta-object, so a subclass that declares its own
        // meta-object does not pass for its base class.
        const char* kind;
        const char* text;
        // Looked at only for buttons. The push buttons go through the same check and must be
        // unchecked.
        bool checked = false;
    };
    // The texts are compared whole, with their spelling and spaces: the label "масштаб " keeps the
    // space at its end.
    const TCase cases[] = {
        {"Label3", "QLabel", "файл:"},
        {"Edit1", "QLineEdit", "Edit1"},
        {"Button2", "QPushButton", "открыть"},
        {"Label4", "QLabel", "МАХ глубина/высота"},
        {"Edit2", "QLineEdit", "50"},
        {"Label5", "QLabel", "pixel"},
        {"GroupBox1", "QGroupBox", "габариты матрицы (х у)"},
        {"Label1", "QLabel", "размер рисунка исх"},
        {"Label2", "QLabel", "----"},
        {"Label7", "QLabel", "масштаб "},
        {"Edit5", "QLineEdit", "1"},
        {"Label8", "QLabel", "pixel/мм"},
        {"Edit3", "QLineEdit", "Edit3"},
        {"Label6", "QLabel", "Х"},
        {"Edit4", "QLineEdit", "Edit4"},
        {"Label9", "QLabel", "мм"},
        {"Label10", "QLabel", "шаг между строками"},
        {"Edit6", "QLineEdit", "1"},
        {"Label11", "QLabel", "мм"},
        {"GroupBox3", "QGroupBox", ""},
        {"RadioButton2", "QRadioButton", "выпуклый", true},
        {"RadioButton1", "QRadioButton", "вогнутый"},
        {"GroupBox2", "QGroupBox", "просмотр высоты"},
        {"CheckBox1", "QCheckBox", "вкл"},
        {"Panel1", "QLabel", "цвет"},
        {"Label12", "QLabel", "Высота: "},
        {"Label13", "QLabel", "R"},
        {"Label14", "QLabel", "G"},
        {"Label15", "QLabel", "B"},
        {"Label16", "QLabel", "Сум="},
        {"GroupBox4", "QGroupBox", "Режим экспорта"},
        {"RadioButton3", "QRadioButton", "3D line", true},
        {"RadioButton4", "QRadioButton", "Pixel to 3D Point"},
        {"RadioButton5", "QRadioButton", "Poin to Point (ч/б)"},
        {"Label17", "QLabel", "граница"},
        {"Edit7", "QLineEdit", "750"},
        {"PolylineCheckBox", "QCheckBox", "полилинии"},
        {"MeshRadioButton", "QRadioButton", "STL"},
        {"MeshBaseLabel", "QLabel", "основание"},
        {"MeshBaseEdit", "QLineEdit", ""},
        {"MeshStepLabel", "QLabel", "шаг сетки"},
        {"MeshStepEdit", "QLineEdit", "1"},
        {"Button1", "QPushButton", "Экспорт"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* widget = Find<QWidget>(c.name);
        // Find has already recorded the failure, so the row is only skipped to avoid using the
        // null pointer.
        if (!widget)
            continue;
        EXPECT_STREQ(widget->metaObject()->className(), c.kind);
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text();
        // Push, radio and check buttons share this base class, so one branch reads the text and
        // state of all three.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            EXPECT_EQ(button->isChecked(), c.checked);
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            text = group->title();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        // A child widget counts as visible only once its window is shown, which the fixture's
        // constructor has done.
        EXPECT_TRUE(widget->isVisible());
    }

    EXPECT_EQ(form_.objectName(), "Form1");
    EXPECT_EQ(form_.windowTitle(), "Form1");
    EXPECT_EQ(form_.size(), QSize(771, 606));
    EXPECT_EQ(form_.font().pointSize(), 8);
    auto* pages = Find<QTabWidget>("PageControl1");
    // Fatal, because the next lines use page 0.
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->widget(0)->objectName(), "TabSheet1");
    EXPECT_EQ(pages->tabText(0), "режим 1");
    auto* scrollBox = Find<QScrollArea>("ScrollBox1");
    EXPECT_EQ(scrollBox->widget()->objectName(), "Image1");
    EXPECT_EQ(scrollBox->widget()->size(), QSize(37, 37));

    const ui::TDocumentState& document = form_.Document();
    EXPECT_FALSE(document.Picture.has_value());
    EXPECT_TRUE(document.PicturePath.isEmpty());
    EXPECT_TRUE(document.OutputPath.isEmpty());
}

TEST_F(Form1Test, RadioButtonsExcludeEachOtherWithinTheirGroupOnly) {
    // Gives the last digit of each checked button's name in the order of the list: "13" means
    // RadioButton1 and RadioButton3.
    auto checked = [this] {
        QString names;
        for (const char* name :
             {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "RadioButton5"}) {
            if (Find<QRadioButton>(name)->isChecked())
                names += QString(name).right(1);
        }
        return names;
    };
    // Buttons 2 and 3 are checked at the start. Clicking 1 releases 2 but leaves 3, which belongs
    // to the export modes; clicking 5 then releases 3 and leaves 1.
    Click("RadioButton1");
    EXPECT_EQ(checked(), "13");
    Click("RadioButton5");
    EXPECT_EQ(checked(), "15");
    // One click in each group, with both results checked at once.
    Click("RadioButton2");
    Click("RadioButton4");
    EXPECT_EQ(checked(), "24");
}

TEST_F(Form1Test, EachModesSettingsAreOpenOnlyWhileItIsChosen) {
    const char* const lineOnly[] = {"PolylineCheckBox"};
    const char* const meshOnly[] = {"MeshBaseEdit", "MeshStepEdit"};
    // Both point exports check the threshold.
    const char* const pointsOnly[] = {"Edit7"};
    // The window starts in the 3D line mode, which does not use the threshold.
    EXPECT_FALSE(Find<QWidget>("Edit7")->isEnabled());
    // The starting mode comes last, so each click is a real change of mode and the way back to the
    // first mode is covered too.
    for (const char* mode : {"RadioButton4", "MeshRadioButton", "RadioButton5", "RadioButton3"}) {
        SCOPED_TRACE(mode);
        Find<QRadioButton>(mode)->click();
        // As a QString the mode compares by its text; two char pointers would compare by address.
        const QString chosen = mode;
        for (const char* name : lineOnly)
            EXPECT_EQ(Find<QWidget>(name)->isEnabled(), chosen == "RadioButton3") << name;
        for (const char* name : meshOnly)
            EXPECT_EQ(Find<QWidget>(name)->isEnabled(), chosen == "MeshRadioButton") << name;
        for (const char* name : pointsOnly) {
            EXPECT_EQ(Find<QWidget>(name)->isEnabled(),
                      chosen == "RadioButton4" || chosen == "RadioButton5")
                << name;
        }
    }
}

TEST_F(Form1Test, OnlyThePictureAreaGrowsWithTheWindow) {
    auto* scrollBox = Find<QScrollArea>("ScrollBox1");
    auto* pages = Find<QTabWidget>("PageControl1");
    const QSize scrollBefore = scrollBox->size();
    const QRect settingsBefore = Find<QWidget>("Button1")->geometry();
    // This is 300 wider and 200 higher than the starting size of 771 x 606, and the picture area
    // must take up the whole difference.
    form_.resize(1071, 806);
    // Lets the pending resize and layout events run before the sizes are read.
    QApplication::processEvents();
    EXPECT_EQ(scrollBox->size(), scrollBefore + QSize(300, 200));
    EXPECT_EQ(pages->width(), 289);
    // The settings keep their width and move along with the right edge, 6 pixels away from it.
    EXPECT_EQ(pages->x() + pages->width(), form_.width() - 6);
    // The geometry is relative to the button's parent, so it stays equal although the whole page
    // has moved.
    EXPECT_EQ(Find<QWidget>("Button1")->geometry(), settingsBefore);
}

TEST_F(Form1Test, OpeningShowsThePictureItsSizeAndTheMatrixSize) {
    const fs::path path = OpenPicture(640, 480);

    ASSERT_EQ(dialogs_.filters.size(), 1);
    // Qt separates the filters of a file dialog by two semicolons.
    const QStringList filters = dialogs_.filters.front().split(";;");
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(filters[0], "файлы BitMap (*.bmp)");
    for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.gif", "*.tiff", "*.webp"})
        EXPECT_TRUE(filters[1].startsWith("все рисунки (") && filters[1].contains(pattern))
            << pattern;
    EXPECT_EQ(filters[2], "все файлы (*)");
    EXPECT_EQ(TextOf("Edit1"), Q(path));
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "640  x  480  pixel");
    // With the scale at its default of 1 the matrix has as many units as the picture has pixels.
    EXPECT_EQ(TextOf("Edit3"), "640");
    EXPECT_EQ(TextOf("Edit4"), "480");
    auto* image = Find<QLabel>("Image1");
    EXPECT_EQ(image->size(), QSize(640, 480));
    EXPECT_EQ(image->pixmap().size(), QSize(640, 480));
    // OpenPicture paints only column 0 black, so columns 0 and 1 show that the pixels are neither
    // shifted nor inverted.
    EXPECT_EQ(image->pixmap().toImage().pixelColor(0, 5), QColor(Qt::black));
    EXPECT_EQ(image->pixmap().toImage().pixelColor(1, 5), QColor(Qt::white));

    const ui::TDocumentState& document = form_.Document();
    EXPECT_EQ(document.PicturePath, Q(path));
    EXPECT_EQ(document.OutputPath, Q(folder_ / "picture+.dxf"));
    ASSERT_TRUE(document.Picture.has_value());
    EXPECT_EQ(document.Picture->Width(), 640);
    // Shown from the picture's own pixels: no copy of the whole picture for the view.
    EXPECT_EQ(image->pixmap().toImage().constBits(),
              reinterpret_cast<const uchar*>(document.Picture->Row(0)));
    EXPECT_EQ(document.PictureWidth, 640);
    EXPECT_EQ(document.PictureHeight, 480);
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

TEST_F(Form1Test, TheDrawingIsNamedAfterThePictureInItsFolder) {
    // The extension, whatever its length, gives way to "+.dxf", and a name without one gets it
    // appended. OpenPicture writes BMP data under all these names, so "small.jpeg" and "ab" must
    // open by their content.
    const std::pair<const char*, const char*> cases[] = {
        {"a.bmp", "a+.dxf"},
        {"face.bitmap", "face+.dxf"},
        {"рельеф.bmp", "рельеф+.dxf"},
        {"small.jpeg", "small+.dxf"},
        {"ab", "ab+.dxf"},
    };
    for (const auto& [picture, drawing] : cases) {
        SCOPED_TRACE(picture);
        // The window stays the same for all names, so each opening also has to replace the
        // previous picture's output path.
        OpenPicture(3, 2, picture);
        EXPECT_EQ(form_.Document().OutputPath, Q(folder_ / drawing));
        EXPECT_EQ(Find<QLabel>("Label2")->text(), "3  x  2  pixel");
    }
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

TEST_F(Form1Test, CancellingTheDialogChangesNothing) {
    OpenPicture(4, 3);
    // A null path is what the fake dialog returns for a cancelled choice.
    dialogs_.filesToOpen << QString();
    Click("Button2");
    // The first dialog starts in the working folder, the next beside the open picture.
    EXPECT_EQ(dialogs_.openFolders,
              QStringList({QString(), QFileInfo(Q(folder_ / "picture.bmp")).absolutePath()}));
    // Output path, path box and size must all still belong to the 4 x 3 picture.
    EXPECT_EQ(form_.Document().OutputPath, Q(folder_ / "picture+.dxf"));
    EXPECT_EQ(TextOf("Edit1"), Q(folder_ / "picture.bmp"));
    EXPECT_EQ(form_.Document().PictureWidth, 4);
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

TEST_F(Form1Test, AFailedOpenLeavesTheWindowAsItWas) {
    // One file has a bitmap's first two letters and nothing usable after them, one has no bytes,
    // and one name belongs to a folder. "missing.bmp" is deliberately not created.
    test::WriteFile(folder_ / "notpic.bmp", "BM not a picture");
    test::WriteFile(folder_ / "empty.png", "");
    fs::create_directory(folder_ / "folder.bmp");
    struct TCase {
        const char* name;
        bool typed;          // in the path box, else chosen in the dialog
        const char* reason;  // part of the report's second line
    };
    const TCase cases[] = {
        {"notpic.bmp", false, "файл обрезан: он кончается внутри заголовков"},
        {"empty.png", true, "файл пуст"},
        {"missing.bmp", false, ""},
        {"folder.bmp", true, ""},
    };
    const fs::path first = OpenPicture(4, 3);
    // A scale other than 1 shows whether a failed open resets the sizes: the matrix of the 4 x 3
    // picture must stay 8 x 6.
    Enter("Edit5", "2");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is shared by all rows, so the reports of the row before would spoil the
        // count.
        dialogs_.errorReports.clear();
        const QString path = Q(folder_ / c.name);
        // Read before the new path is typed, because the box must return to this text after the
        // failure.
        const QString shownBefore = TextOf("Edit1");
        if (c.typed)
            Enter("Edit1", path);
        else
            Open(folder_ / c.name);

        // Fatal, because the lines below index the first report.
        ASSERT_EQ(dialogs_.errorReports.size(), 1);
        EXPECT_TRUE(
            dialogs_.errorReports[0].startsWith("Не удалось открыть рисунок «" + path + "»:\n"))
            << dialogs_.errorReports[0].toStdString();
        EXPECT_TRUE(dialogs_.errorReports[0].contains(QString::fromUtf8(c.reason)))
            << dialogs_.errorReports[0].toStdString();
        EXPECT_TRUE(dialogs_.messages.isEmpty());
        const ui::TDocumentState& document = form_.Document();
        // The path box names the picture an export draws, however the open was asked for.
        EXPECT_EQ(TextOf("Edit1"), shownBefore);
        // The document must keep every part of the first picture: its path, output path, pixels
        // and size. A half-replaced state would make the next export mix two pictures.
        EXPECT_EQ(document.PicturePath, Q(first));
        EXPECT_EQ(document.OutputPath, Q(folder_ / "picture+.dxf"));
        ASSERT_TRUE(document.Picture.has_value());
        EXPECT_EQ(document.Picture->Width(), 4);
        EXPECT_EQ(Find<QLabel>("Image1")->pixmap().size(), QSize(4, 3));
        EXPECT_EQ(Find<QLabel>("Image1")->pixmap().toImage().pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(Find<QLabel>("Label2")->text(), "4  x  3  pixel");
        EXPECT_EQ(document.PictureWidth, 4);
        EXPECT_EQ(document.PictureHeight, 3);
        EXPECT_EQ(TextOf("Edit3"), "8");
        EXPECT_EQ(TextOf("Edit4"), "6");
    }
    // The export still draws the picture on screen, beside it.
    Click("Button1");
    EXPECT_TRUE(fs::exists(folder_ / "picture+.dxf"));
    // A drawing named after the rejected file would mean the failed open had changed the output
    // path.
    EXPECT_FALSE(fs::exists(folder_ / "notpic+.dxf"));
}

TEST_F(Form1Test, APicturePathOpensFromThePathBoxOrADrop) {
    test::WriteBmp24(folder_ / "typed.bmp", test::GreyPicture({{0, 255, 0}}));
    // Typing the path and pressing Enter opens the file without the dialog, so no answer is
    // queued.
    Enter("Edit1", Q(folder_ / "typed.bmp"));
    EXPECT_EQ(form_.Document().OutputPath, Q(folder_ / "typed+.dxf"));
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "3  x  1  pixel");

    test::WriteBmp24(folder_ / "dropped.bmp", test::GreyPicture({{0}, {255}}));
    // The events hold only a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Q(folder_ / "dropped.bmp"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form_, &enter);
    // In a real drag Qt delivers the drop only after the window has accepted the drag. Here both
    // events are sent directly, so the acceptance needs its own check.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form_, &drop);
    EXPECT_EQ(form_.Document().OutputPath, Q(folder_ / "dropped+.dxf"));
    EXPECT_EQ(TextOf("Edit1"), Q(folder_ / "dropped.bmp"));
    // The inner lists are rows: two rows of one pixel make a picture 1 wide and 2 high.
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "1  x  2  pixel");
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

struct TSizingCase {
    const char* name;
    std::optional<QSize> picture;  // none: no picture opened
    const char* box;
    const char* typed;
    const char* scale;  // the three boxes afterwards
    const char* width;
    const char* height;
    const char* message = nullptr;  // the sizing message and what follows it
};

// GoogleTest finds this by the argument's namespace and prints the case with it in place of the
// struct's raw bytes.
void PrintTo(const TSizingCase& c, std::ostream* os) {
    *os << c.name << " (\"" << c.typed << "\" in " << c.box << ")";
}

// Each case runs as a test of its own with a fresh window, so no scale or size carries over to the
// next.
class SizingTest : public Form1Test, public testing::WithParamInterface<TSizingCase> {};

TEST_P(SizingTest, EnterKeepsScaleAndMatrixSizeConsistent) {
    const TSizingCase& c = GetParam();
    if (c.picture)
        OpenPicture(c.picture->width(), c.picture->height());
    // Typing alone does not recompute anything; the Enter key at the end does.
    Enter(c.box, QString::fromUtf8(c.typed));
    EXPECT_EQ(TextOf("Edit5"), c.scale);
    EXPECT_EQ(TextOf("Edit3"), c.width);
    EXPECT_EQ(TextOf("Edit4"), c.height);
    // The whole list is compared, so a second message would fail as well as a missing one.
    EXPECT_EQ(dialogs_.messages,
              c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

// A width of 100 for 300 pixels gives the scale 100 / 300, shown with 15 digits. The matrix uses
// it rounded to four decimals: 300 * 0.3333 = 99.99 and 200 * 0.3333 = 66.66, so the typed 100 is
// replaced. A height of 50 for 200 pixels gives exactly 0.25 and a width of 75. Spaces and an
// exponent are accepted: " 6e2 " is 600. Without a picture there is nothing to divide by, so the
// boxes stay and a message appears.
const TSizingCase kSizingCases[] = {
    {"ScaleGivesMatrix", QSize(640, 480), "Edit5", "2", "2", "1280", "960"},
    {"WidthGivesRoundedScale", QSize(300, 200), "Edit3", "100", "0.333333333333333", "99.99",
     "66.66"},
    {"HeightGivesScale", QSize(300, 200), "Edit4", "50", "0.25", "75", "50"},
    {"WidthWithExponent", QSize(300, 200), "Edit3", " 6e2 ", "2", "600", "400"},
    {"ScaleWithoutPicture", std::nullopt, "Edit5", "2", "2", "Edit3", "Edit4"},
    {"WidthWithoutPicture", std::nullopt, "Edit3", "100", "1", "100", "Edit4",
     "не правильно введен размер!"},
    {"HeightWithoutPicture", std::nullopt, "Edit4", "100", "1", "Edit3", "100",
     "не правильно введен размер!"},
    // What was wrong follows, with the box named, as for the scale.
    {"WidthNotANumber", QSize(640, 480), "Edit3", "abc", "1", "abc", "480",
     "не правильно введен размер!\nВ поле «х» габаритов матрицы не число: «abc».\nОжидается "
     "число с десятичной точкой, например 0.5."},
    {"HeightEmpty", QSize(640, 480), "Edit4", "", "1", "640", "",
     "не правильно введен размер!\nВ поле «у» габаритов матрицы не число: «».\nОжидается число "
     "с десятичной точкой, например 0.5."},
};
// The case name becomes part of the test's name, so it must be unique and have only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, SizingTest, testing::ValuesIn(kSizingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Test, OtherKeysInTheSizeBoxesAreLeftToTheBox) {
    OpenPicture(300, 200);
    // Moves the cursor behind "300", so the typed digits are appended and give "30012".
    QTest::keyClick(Edit("Edit3"), Qt::Key_End);
    QTest::keyClicks(Edit("Edit3"), "12");
    // Leaving the box with Tab is not Enter: the scale must stay 1 although the width no longer
    // fits it.
    QTest::keyClick(Edit("Edit3"), Qt::Key_Tab);
    EXPECT_EQ(TextOf("Edit3"), "30012");
    EXPECT_EQ(TextOf("Edit5"), "1");
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

struct TExportCase {
    const char* name;
    const char* direction;
    const char* mode;
    // The entities expected beyond the template, in the order in which they are written.
    std::vector<TEntity> entities;
    // 1 for a convex relief and -1 for a concave one; the heights in the drawing take this sign.
    int reliefSign;
    const char* option = nullptr;  // a check box clicked as well
};

void PrintTo(const TExportCase& c, std::ostream* os) {
    *os << c.name << " (" << c.direction << ", " << c.mode << ")";
}

class ExportTest : public Form1Test, public testing::WithParamInterface<TExportCase> {};

// A 2 x 1 picture, black then white, opened with the default settings (matrix 2 x 1).
TEST_P(ExportTest, ExportButtonWritesTheDrawingBesideThePicture) {
    const TExportCase& c = GetParam();
    test::WriteBmp24(folder_ / "bw.bmp", test::GreyPicture({{0, 255}}));
    Open(folder_ / "bw.bmp");
    // The direction and mode are clicked even where they are the default, so a row does not depend
    // on the window's starting state.
    Click(c.direction);
    Click(c.mode);
    if (c.option)
        Click(c.option);
    Click("Button1");

    EXPECT_TRUE(dialogs_.messages.isEmpty());
    EXPECT_TRUE(dialogs_.errorReports.isEmpty()) << dialogs_.errorReports.join("; ").toStdString();
    const std::string drawing = test::ReadFile(folder_ / "bw+.dxf");
    // The template in its copied form is handed over too, so that only what the export added is
    // compared.
    EXPECT_EQ(test::EntitiesOf(drawing, CopiedTemplate()), c.entities);
    EXPECT_EQ(form_.Document().ReliefSign, c.reliefSign);
    // The exact list of names also shows that the export leaves no temporary file behind.
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"bw+.dxf", "bw.bmp"}));
}

// Black stands at the full depth of 50 and white at 0. The line along y = 1 runs at 50 over the
// first pixel, drops to 0 at x = 1, runs on to x = 2, and a last line closes the drawing along y =
// 0; a concave relief has -50 instead. As polylines, the first three lines share their ends and
// become one of four vertices, while the last starts elsewhere and stays separate. The pixel mode
// gives 3 x 2 points for 2 x 1 pixels; the threshold mode gives one for the black pixel.
const TExportCase kExportCases[] = {
    {"ConvexLines",
     "RadioButton2",
     "RadioButton3",
     {Line(0, 1, 50, 1, 1, 50), Line(1, 1, 50, 1, 1, 0), Line(1, 1, 0, 2, 1, 0),
      Line(2, 0, 0, 0, 0, 0)},
     1},
    {"ConcaveLines",
     "RadioButton1",
     "RadioButton3",
     {Line(0, 1, -50, 1, 1, -50), Line(1, 1, -50, 1, 1, 0), Line(1, 1, 0, 2, 1, 0),
      Line(2, 0, 0, 0, 0, 0)},
     -1},
    {"PixelPoints",
     "RadioButton2",
     "RadioButton4",
     {Point(0, 1, 50), Point(1, 1, 0), Point(2, 1, 0), Point(0, 0, 0), Point(1, 0, 0),
      Point(2, 0, 0)},
     1},
    {"ThresholdPoints", "RadioButton1", "RadioButton5", {Point(0, 1, 0)}, -1},
    {"ConvexPolylines",
     "RadioButton2",
     "RadioButton3",
     {test::Polyline({{0, 1, 50}, {1, 1, 50}, {1, 1, 0}, {2, 1, 0}}),
      test::Polyline({{2, 0, 0}, {0, 0, 0}})},
     1,
     "PolylineCheckBox"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ExportTest, testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Test, MessagesAreRussianNameTheirBoxAndSayWhatItExpects) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // The hint follows the locale's separator, so each expected text names the one that the row's
    // locale accepts.
    const QString expectPoint = "\nОжидается число с десятичной точкой, например 0.5.";
    const QString expectComma = "\nОжидается число с десятичной запятой, например 0,5.";
    // An unusable scale brings this sentence first and then the cause, except for a plain zero,
    // where the sentence stands alone.
    const QString scale = "маштаб не должен быть равен нулю!\n";
    struct TCase {
        const char* name;
        QLocale locale;
        bool openPicture;
        const char* box;  // typed into, then Enter in it or the export
        QString typed;
        const char* action;  // "Button1" or the box to press Enter in
        const char* mode;
        // Each row fills just one of the two texts, and the other list must then be empty.
        QString message;      // one of the program's own, with its cause
        QString errorReport;  // or the error report
    };
    // The same bad scale is reported differently by the two actions: the export shows the
    // program's own message, Enter in the box an error report. The limit for 1e300 comes from
    // 64-bit counts of ten-thousandths: 2^63 / 10000 has the whole part 922 337 203 685 477. A
    // typed text of 100 letters is quoted by its first 40 and three dots.
    const TCase cases[] = {
        {"no picture",
         QLocale::c(),
         false,
         "Edit2",
         "50",
         "Button1",
         "RadioButton3",
         {},
         "Рисунок не открыт: откройте его кнопкой «открыть», и чертёж будет записан рядом с "
         "ним."},
        {"scale zero",
         QLocale::c(),
         true,
         "Edit5",
         "0",
         "Button1",
         "RadioButton3",
         "маштаб не должен быть равен нулю!",
         {}},
        {"scale with a point in ru",
         ru,
         true,
         "Edit5",
         "0.5",
         "Button1",
         "RadioButton3",
         scale + "В поле «масштаб» не число: «0.5»." + expectComma,
         {}},
        {"scale letters",
         QLocale::c(),
         true,
         "Edit5",
         "abc",
         "Button1",
         "RadioButton3",
         scale + "В поле «масштаб» не число: «abc»." + expectPoint,
         {}},
        {"scale too large",
         QLocale::c(),
         true,
         "Edit5",
         "1e300",
         "Button1",
         "RadioButton3",
         scale +
             "В поле «масштаб» слишком большое по модулю число: «1e300», а можно не больше "
             "922 337 203 685 477 по модулю." +
             expectPoint,
         {}},
        {"scale nan on Enter",
         QLocale::c(),
         true,
         "Edit5",
         "nan",
         "Edit5",
         "RadioButton3",
         {},
         "В поле «масштаб» не число: «nan»." + expectPoint},
        {"scale with a point on Enter in ru",
         ru,
         false,
         "Edit5",
         "0.5",
         "Edit5",
         "RadioButton3",
         {},
         "В поле «масштаб» не число: «0.5»." + expectComma},
        {"depth",
         QLocale::c(),
         true,
         "Edit2",
         "5 0",
         "Button1",
         "RadioButton3",
         {},
         "В поле «МАХ глубина/высота» не число: «5 0»." + expectPoint},
        {"long depth quoted by its start",
         ru,
         true,
         "Edit2",
         QString(100, 'x'),
         "Button1",
         "RadioButton4",
         {},
         "В поле «МАХ глубина/высота» не число: «" + QString(40, 'x') + "...»." + expectComma},
        {"step",
         QLocale::c(),
         true,
         "Edit6",
         "1,5",
         "Button1",
         "RadioButton3",
         {},
         "В поле «шаг между строками» не число: «1,5»." + expectPoint},
        {"matrix height",
         QLocale::c(),
         true,
         "Edit4",
         "4 8",
         "Button1",
         "RadioButton3",
         {},
         "В поле «у» габаритов матрицы не число: «4 8»." + expectPoint},
        {"threshold",
         QLocale::c(),
         true,
         "Edit7",
         "abc",
         "Button1",
         "RadioButton5",
         "не правильно введена граница чуствительности!\nВ поле «граница» не число: «abc»." +
             expectPoint,
         {}},
        {"mesh without a picture",
         QLocale::c(),
         false,
         "MeshBaseEdit",
         "5",
         "Button1",
         "MeshRadioButton",
         {},
         "Рисунок не открыт: откройте его кнопкой «открыть», и чертёж будет записан рядом с "
         "ним."},
        {"mesh step",
         QLocale::c(),
         true,
         "MeshStepEdit",
         "0",
         "Button1",
         "MeshRadioButton",
         {},
         "В поле «шаг сетки» ожидается целое число не меньше 1, а введено «0»."},
        {"mesh base",
         ru,
         true,
         "MeshBaseEdit",
         "-1",
         "Button1",
         "MeshRadioButton",
         {},
         "В поле «основание» ожидается число больше нуля (пустое поле: без основания), а "
         "введено «-1»."},
        {"mesh scale zero",
         QLocale::c(),
         true,
         "Edit5",
         "0",
         "Button1",
         "MeshRadioButton",
         "маштаб не должен быть равен нулю!",
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window is made, so that its whole life runs under the row's locale. The
        // fixture's destructor restores the C locale afterwards.
        QLocale::setDefault(c.locale);
        test::TTempFolder folder;
        // The window works with these two objects, so they are declared before it and destroyed
        // after it.
        test::TFakeDialogs dialogs;
        test::TFakeSampler sampler;
        ui::TForm1 form(dialogs, sampler);
        if (c.openPicture) {
            test::WriteBmp24(folder / "p.bmp", test::GreyPicture({{0, 255}}));
            dialogs.filesToOpen << Q(folder / "p.bmp");
            // This window is never shown, so its handlers are called directly instead of through
            // mouse clicks.
            form.Button2Click();
        }
        // Setting the text does not press Enter, so the value goes unread until the action below.
        form.findChild<QLineEdit*>(c.box)->setText(c.typed);
        form.findChild<QRadioButton*>(c.mode)->setChecked(true);
        // The view compares the characters; comparing the two pointers would not be reliable.
        if (std::string_view(c.action) == "Button1")
            form.Button1Click();
        else
            emit form.findChild<QLineEdit*>(c.action)->returnPressed();

        EXPECT_EQ(dialogs.messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(dialogs.errorReports,
                  c.errorReport.isEmpty() ? QStringList{} : QStringList{c.errorReport});
        // A refused export must leave nothing behind: the folder holds the picture, if one was
        // opened, and no drawing.
        EXPECT_EQ(folder.Names().size(), c.openPicture ? 1u : 0u);
    }
}

TEST_F(Form1Test, AnOutputThatCannotBeWrittenIsNamedWithTheSystemsReason) {
    OpenPicture(2, 1);
    // A folder under the drawing's name makes the writing fail with EISDIR whatever rights the
    // user running the test has.
    fs::create_directory(folder_ / "picture+.dxf");
    Click("Button1");
    // Fatal, because the report is indexed on the next line.
    ASSERT_EQ(dialogs_.errorReports.size(), 1);
    const QString report = dialogs_.errorReports[0];
    EXPECT_TRUE(report.startsWith("Не удалось записать чертёж «" + Q(folder_ / "picture+.dxf") +
                                  "»:\n" + QString::fromLocal8Bit(std::strerror(EISDIR))))
        << report.toStdString();
}

TEST_F(Form1Test, TheStatusLineSaysWhatWasWritten) {
    auto* status = Find<QLabel>("ExportStatus");
    EXPECT_EQ(status->text(), "");
    test::WriteBmp24(folder_ / "bw.bmp", test::GreyPicture({{0, 255}}));
    Open(folder_ / "bw.bmp");
    Click("Button1");
    const std::string drawing = test::ReadFile(folder_ / "bw+.dxf");
    // Four lines; the size as the drawing's bytes in kilobytes, the time in seconds.
    const QRegularExpression summary(
        "^Записан bw\\+\\.dxf: 4 примитива, (\\d+\\.\\d) КБ, за \\d+ мс$");
    const QRegularExpressionMatch match = summary.match(status->text());
    // Fatal, because the captured size is read next.
    ASSERT_TRUE(match.hasMatch()) << status->text().toStdString();
    // A kilobyte is 1000 bytes here, shown with one decimal, and the number must come from the
    // size of the file as written.
    EXPECT_EQ(match.captured(1),
              QString::number(static_cast<double>(drawing.size()) / 1000, 'f', 1));
    // The line shows only the file's name; the full path is in the tool tip.
    EXPECT_EQ(status->toolTip(), Q(folder_ / "bw+.dxf"));
    EXPECT_TRUE(dialogs_.messages.isEmpty());

    // A failed export no longer claims the last drawing.
    Edit("Edit5")->setText("0");
    // The zero scale makes this export fail, after a successful one has filled the line.
    Click("Button1");
    EXPECT_EQ(status->text(), "");
    EXPECT_EQ(status->toolTip(), "");

    // A mesh counts its triangles.
    Edit("Edit5")->setText("1");
    Find<QRadioButton>("MeshRadioButton")->click();
    Click("Button1");
    // A binary STL file has 84 bytes before its triangles and 50 for each: 84 + 4 * 50 = 284.
    // Below 1000 the size is given in bytes.
    EXPECT_TRUE(QRegularExpression("^Записан bw\\+\\.stl: 4 треугольника, 284 байта, за \\d+ мс$")
                    .match(status->text())
                    .hasMatch())
        << status->text().toStdString();
    // Another picture opened, the line no longer names a drawing of it.
    OpenPicture(3, 2);
    EXPECT_EQ(status->text(), "");
    EXPECT_EQ(status->toolTip(), "");
}

TEST_F(Form1Test, ExportNeverWritesOverItsPicture) {
    // The drawing's name differs from the picture's, but a link can lead back to the picture.
    const std::pair<const char*, void (*)(const fs::path&, const fs::path&)> links[] = {
        {"p.bmp", [](const fs::path& to, const fs::path& link) { fs::create_symlink(to, link); }},
        {"q.bmp", [](const fs::path& to, const fs::path& link) { fs::create_hard_link(to, link); }},
    };
    // A symbolic link leads to the picture by its path, while a hard link is the same file under a
    // second name, which comparing resolved paths would not reveal.
    for (const auto& [name, makeLink] : links) {
        SCOPED_TRACE(name);
        dialogs_.errorReports.clear();
        const fs::path picture = OpenPicture(2, 1, name);
        // Taken before the export, to show afterwards that not one byte has changed.
        const std::string bytes = test::ReadFile(picture);
        // Read only after the opening, which sets the output path; the link is then placed exactly
        // where the drawing would go.
        const fs::path drawing = form_.Document().OutputPath.toStdString();
        makeLink(picture, drawing);
        Click("Button1");
        EXPECT_EQ(dialogs_.errorReports, QStringList{"Не удалось записать чертёж «" + Q(drawing) +
                                                     "»:\nэто сам рисунок «" + Q(picture) + "»."});
        EXPECT_EQ(test::ReadFile(picture), bytes);
    }
}

TEST_F(Form1Test, StlModeWritesTheMeshBesideThePicture) {
    test::WriteBmp24(folder_ / "bw.bmp", test::GreyPicture({{0, 255}}));
    Open(folder_ / "bw.bmp");
    Find<QRadioButton>("MeshRadioButton")->click();
    struct TCase {
        const char* base;
        const char* step;
        // With a step of 2 the two pixels fall into a single cell, hence 2 triangles.
        std::size_t triangles;
    };
    // 2 x 1 pixels: 2 cells of 2 triangles; a base adds 2 for each of 6 edge cells and a bottom
    // of 4.
    const TCase cases[] = {{"", "1", 4}, {"0.5", "1", 4 + 12 + 4}, {"", "2", 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " / " + c.step);
        Edit("MeshBaseEdit")->setText(c.base);
        Edit("MeshStepEdit")->setText(c.step);
        Click("Button1");
        EXPECT_TRUE(dialogs_.errorReports.isEmpty())
            << dialogs_.errorReports.join("; ").toStdString();
        // The size of a binary STL file gives the number of triangles: with the base there are 20,
        // so 84 + 50 * 20 = 1084 bytes.
        EXPECT_EQ(test::ReadFile(folder_ / "bw+.stl").size(), 84 + 50 * c.triangles);
        // Each pass writes over the mesh of the one before, and the STL mode must not write a DXF
        // drawing as well.
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"bw+.stl", "bw.bmp"}));
    }
}

TEST_F(Form1Test, NumbersUseTheLocaleDecimalSeparator) {
    struct TCase {
        QLocale locale;
        const char* scale;
        const char* width;  // after Enter in the scale box; "300" when refused
        const char* step;
        bool exported;
    };
    // Each locale appears with its own separator and with the other one. An accepted 0.5 turns the
    // width of 300 into 150; a refused text leaves it at 300.
    const TCase cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), "0,5", "150", "0,5", true},
        {QLocale(QLocale::Russian, QLocale::Russia), "0.5", "300", "0.5", false},
        {QLocale(QLocale::English, QLocale::UnitedStates), "0.5", "150", "0.5", true},
        {QLocale(QLocale::English, QLocale::UnitedStates), "0,5", "300", "0,5", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.scale);
        QLocale::setDefault(c.locale);
        dialogs_.errorReports.clear();
        // The scale is 1 here, from the start or from the row before, so the width box begins at
        // 300.
        OpenPicture(300, 200);
        Enter("Edit5", c.scale);
        EXPECT_EQ(TextOf("Edit3"), c.width);
        // Puts a valid scale back, so that the export of a refused row fails on the step and not
        // on the scale.
        Enter("Edit5", "1");
        Edit("Edit6")->setText(c.step);
        // Removes the drawing of an earlier row, so that the file's existence tells about this
        // export alone.
        fs::remove(folder_ / "picture+.dxf");
        Click("Button1");
        EXPECT_EQ(fs::exists(folder_ / "picture+.dxf"), c.exported);
        // The scale box says so on Enter, the export on its step.
        EXPECT_EQ(dialogs_.errorReports.size(), c.exported ? 0 : 2);
    }
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The results are written with the locale's comma too: 100 / 300 in the scale box, and 300 *
    // 0.3333 = 99,99 back in the width box.
    Enter("Edit3", "100");
    EXPECT_EQ(TextOf("Edit5"), "0,333333333333333");
    EXPECT_EQ(Edit("Edit5")->cursorPosition(), 0);  // shown from its first digit
    EXPECT_EQ(TextOf("Edit3"), "99,99");
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

}  // namespace
}  // namespace relief
