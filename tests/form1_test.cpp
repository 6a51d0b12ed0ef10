#include "form1.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <optional>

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
        const char* kind;
        const char* text;
        bool checked = false;
    };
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
        {"Button1", "QPushButton", "Экспорт"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* widget = Find<QWidget>(c.name);
        if (!widget)
            continue;
        EXPECT_STREQ(widget->metaObject()->className(), c.kind);
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            EXPECT_EQ(button->isChecked(), c.checked);
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            text = group->title();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_TRUE(widget->isVisible());
    }

    EXPECT_EQ(form_.objectName(), "Form1");
    EXPECT_EQ(form_.windowTitle(), "Form1");
    EXPECT_EQ(form_.size(), QSize(771, 606));
    EXPECT_EQ(form_.font().pointSize(), 8);
    auto* pages = Find<QTabWidget>("PageControl1");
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
    auto checked = [this] {
        QString names;
        for (const char* name :
             {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "RadioButton5"}) {
            if (Find<QRadioButton>(name)->isChecked())
                names += QString(name).right(1);
        }
        return names;
    };
    Click("RadioButton1");
    EXPECT_EQ(checked(), "13");
    Click("RadioButton5");
    EXPECT_EQ(checked(), "15");
    Click("RadioButton2");
    Click("RadioButton4");
    EXPECT_EQ(checked(), "24");
}

TEST_F(Form1Test, OnlyThePictureAreaGrowsWithTheWindow) {
    auto* scrollBox = Find<QScrollArea>("ScrollBox1");
    auto* pages = Find<QTabWidget>("PageControl1");
    const QSize scrollBefore = scrollBox->size();
    const QRect settingsBefore = Find<QWidget>("Button1")->geometry();
    form_.resize(1071, 806);
    QApplication::processEvents();
    EXPECT_EQ(scrollBox->size(), scrollBefore + QSize(300, 200));
    EXPECT_EQ(pages->width(), 289);
    EXPECT_EQ(pages->x() + pages->width(), form_.width() - 6);
    EXPECT_EQ(Find<QWidget>("Button1")->geometry(), settingsBefore);
}

TEST_F(Form1Test, OpeningShowsThePictureItsSizeAndTheMatrixSize) {
    const fs::path path = OpenPicture(640, 480);

    ASSERT_EQ(dialogs_.filters.size(), 1);
    const QStringList filters = dialogs_.filters.front().split(";;");
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], "файлы BitMap (*.bmp)");
    for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.gif", "*.tiff", "*.webp"})
        EXPECT_TRUE(filters[1].startsWith("все рисунки (") && filters[1].contains(pattern))
            << pattern;
    EXPECT_EQ(TextOf("Edit1"), Q(path));
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "640  x  480  pixel");
    EXPECT_EQ(TextOf("Edit3"), "640");
    EXPECT_EQ(TextOf("Edit4"), "480");
    auto* image = Find<QLabel>("Image1");
    EXPECT_EQ(image->size(), QSize(640, 480));
    EXPECT_EQ(image->pixmap().size(), QSize(640, 480));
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

TEST_F(Form1Test, TheDrawingIsNamedByDroppingFourCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.bmp", "a+.dxf"},
        {"face.bitmap", "face.bi+.dxf"},
        {"рельеф.bmp", "рельеф+.dxf"},
    };
    for (const auto& [picture, drawing] : cases) {
        SCOPED_TRACE(picture);
        OpenPicture(3, 2, picture);
        EXPECT_EQ(form_.Document().OutputPath, Q(folder_ / drawing));
        EXPECT_EQ(Find<QLabel>("Label2")->text(), "3  x  2  pixel");
    }
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

TEST_F(Form1Test, CancellingTheDialogChangesNothing) {
    OpenPicture(4, 3);
    dialogs_.filesToOpen << QString();
    Click("Button2");
    EXPECT_EQ(form_.Document().OutputPath, Q(folder_ / "picture+.dxf"));
    EXPECT_EQ(TextOf("Edit1"), Q(folder_ / "picture.bmp"));
    EXPECT_EQ(form_.Document().PictureWidth, 4);
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

TEST_F(Form1Test, AFailedLoadKeepsWhatIsShownButEmptiesThePicture) {
    test::WriteFile(folder_ / "broken.bmp", "BM not a picture");
    const char* const failures[] = {"broken.bmp", "missing.bmp"};
    for (const char* name : failures) {
        SCOPED_TRACE(name);
        dialogs_.errorReports.clear();
        OpenPicture(4, 3);
        Enter("Edit5", "2");

        Open(folder_ / name);

        ASSERT_EQ(dialogs_.errorReports.size(), 1);
        EXPECT_TRUE(dialogs_.errorReports[0].contains(name))
            << dialogs_.errorReports[0].toStdString();
        EXPECT_TRUE(dialogs_.messages.isEmpty());
        const ui::TDocumentState& document = form_.Document();
        EXPECT_EQ(TextOf("Edit1"), Q(folder_ / name));
        EXPECT_EQ(document.PicturePath, Q(folder_ / name));
        EXPECT_EQ(document.OutputPath, Q(folder_ / name).chopped(4) + "+.dxf");
        ASSERT_TRUE(document.Picture.has_value());
        EXPECT_TRUE(document.Picture->IsEmpty());
        // The view keeps the pixels of the picture it shows, which the document let go.
        const QImage shown = Find<QLabel>("Image1")->pixmap().toImage();
        EXPECT_EQ(shown.size(), QSize(4, 3));
        EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(Find<QLabel>("Label2")->text(), "4  x  3  pixel");
        EXPECT_EQ(document.PictureWidth, 4);
        EXPECT_EQ(document.PictureHeight, 3);
        EXPECT_EQ(TextOf("Edit3"), "8");
        EXPECT_EQ(TextOf("Edit4"), "6");
    }
}

struct TSizingCase {
    const char* name;
    std::optional<QSize> picture;  // none: no picture opened
    const char* box;
    const char* typed;
    const char* scale;  // the three boxes afterwards
    const char* width;
    const char* height;
    bool sizeMessage = false;
};

class SizingTest : public Form1Test, public testing::WithParamInterface<TSizingCase> {};

TEST_P(SizingTest, EnterKeepsScaleAndMatrixSizeConsistent) {
    const TSizingCase& c = GetParam();
    if (c.picture)
        OpenPicture(c.picture->width(), c.picture->height());
    Enter(c.box, QString::fromUtf8(c.typed));
    EXPECT_EQ(TextOf("Edit5"), c.scale);
    EXPECT_EQ(TextOf("Edit3"), c.width);
    EXPECT_EQ(TextOf("Edit4"), c.height);
    EXPECT_EQ(dialogs_.messages,
              c.sizeMessage ? QStringList{"не правильно введен размер!"} : QStringList{});
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

const TSizingCase kSizingCases[] = {
    {"ScaleGivesMatrix", QSize(640, 480), "Edit5", "2", "2", "1280", "960"},
    {"WidthGivesRoundedScale", QSize(300, 200), "Edit3", "100", "0.333333333333333", "99.99",
     "66.66"},
    {"HeightGivesScale", QSize(300, 200), "Edit4", "50", "0.25", "75", "50"},
    {"WidthWithExponent", QSize(300, 200), "Edit3", " 6e2 ", "2", "600", "400"},
    {"ScaleNotANumber", QSize(640, 480), "Edit5", "abc", "abc", "640", "480"},
    {"ScaleWithoutPicture", std::nullopt, "Edit5", "2", "2", "Edit3", "Edit4"},
    {"WidthWithoutPicture", std::nullopt, "Edit3", "100", "1", "100", "Edit4", true},
    {"HeightWithoutPicture", std::nullopt, "Edit4", "100", "1", "Edit3", "100", true},
    {"WidthNotANumber", QSize(640, 480), "Edit3", "abc", "1", "abc", "480", true},
    {"HeightEmpty", QSize(640, 480), "Edit4", "", "1", "640", "", true},
};
INSTANTIATE_TEST_SUITE_P(Cases, SizingTest, testing::ValuesIn(kSizingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Test, OtherKeysInTheSizeBoxesAreLeftToTheBox) {
    OpenPicture(300, 200);
    QTest::keyClicks(Edit("Edit3"), "12");
    QTest::keyClick(Edit("Edit3"), Qt::Key_Tab);
    EXPECT_EQ(TextOf("Edit3"), "30012");
    EXPECT_EQ(TextOf("Edit5"), "1");
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

struct TExportCase {
    const char* name;
    const char* direction;
    const char* mode;
    std::vector<TEntity> entities;
    int reliefSign;
};

class ExportTest : public Form1Test, public testing::WithParamInterface<TExportCase> {};

// A 2 x 1 picture, black then white, opened with the default settings (matrix 2 x 1).
TEST_P(ExportTest, ExportButtonWritesTheDrawingBesideThePicture) {
    const TExportCase& c = GetParam();
    test::WriteBmp24(folder_ / "bw.bmp", test::GreyPicture({{0, 255}}));
    Open(folder_ / "bw.bmp");
    Click(c.direction);
    Click(c.mode);
    Click("Button1");

    EXPECT_TRUE(dialogs_.messages.isEmpty());
    EXPECT_TRUE(dialogs_.errorReports.isEmpty()) << dialogs_.errorReports.join("; ").toStdString();
    const std::string drawing = test::ReadFile(folder_ / "bw+.dxf");
    EXPECT_EQ(test::EntitiesOf(drawing, CopiedTemplate()), c.entities);
    EXPECT_EQ(form_.Document().ReliefSign, c.reliefSign);
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"bw+.dxf", "bw.bmp"}));
}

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
};
INSTANTIATE_TEST_SUITE_P(Cases, ExportTest, testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Test, ExportErrorsGoToTheirBoxes) {
    struct TCase {
        const char* name;
        bool openPicture;
        const char* box;  // typed into before exporting
        const char* typed;
        const char* mode;
        const char* message;      // one of the program's own, or
        const char* errorReport;  // part of the error report's text
    };
    const TCase cases[] = {
        {"no picture", false, "Edit2", "50", "RadioButton3", nullptr, "No picture has been opened"},
        {"scale zero", true, "Edit5", "0", "RadioButton3", "маштаб не должен быть равен нулю!",
         nullptr},
        {"depth", true, "Edit2", "5 0", "RadioButton3", nullptr, "5 0"},
        {"threshold", true, "Edit7", "abc", "RadioButton4",
         "не правильно введена граница чуствительности!", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TTempFolder folder;
        test::TFakeDialogs dialogs;
        test::TFakeSampler sampler;
        ui::TForm1 form(dialogs, sampler);
        if (c.openPicture) {
            test::WriteBmp24(folder / "p.bmp", test::GreyPicture({{0, 255}}));
            dialogs.filesToOpen << Q(folder / "p.bmp");
            form.Button2Click();
        }
        form.findChild<QLineEdit*>(c.box)->setText(QString::fromUtf8(c.typed));
        form.findChild<QRadioButton*>(c.mode)->setChecked(true);

        form.Button1Click();

        EXPECT_EQ(dialogs.messages,
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        ASSERT_EQ(dialogs.errorReports.size(), c.errorReport ? 1 : 0);
        if (c.errorReport) {
            EXPECT_TRUE(dialogs.errorReports[0].contains(QString::fromUtf8(c.errorReport)));
        }
        EXPECT_EQ(folder.Names().size(), c.openPicture ? 1u : 0u);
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
        OpenPicture(300, 200);
        Enter("Edit5", c.scale);
        EXPECT_EQ(TextOf("Edit3"), c.width);
        Enter("Edit5", "1");
        Edit("Edit6")->setText(c.step);
        fs::remove(folder_ / "picture+.dxf");
        Click("Button1");
        EXPECT_EQ(fs::exists(folder_ / "picture+.dxf"), c.exported);
        EXPECT_EQ(dialogs_.errorReports.size(), c.exported ? 0 : 1);
    }
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Enter("Edit3", "100");
    EXPECT_EQ(TextOf("Edit5"), "0,333333333333333");
    EXPECT_EQ(TextOf("Edit3"), "99,99");
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

}  // namespace
}  // namespace relief
