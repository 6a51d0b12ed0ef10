/*
 * Checks the form's live preview, which on a timer tick takes the colour under the pointer and
 * shows its height, channels and sum in five labels and the colour itself in a panel. The fixture
 * stops the form's own timer and calls the tick handler directly, so a test sets the fake
 * sampler's colour and the input fields, ticks, then reads the labels. Nothing is sampled until
 * the check box is on, and an unreadable pixel leaves the last values standing. The final test
 * uses the real sampler on an opened picture.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTimer>

#include "form1_fixture.h"

namespace relief {
namespace {

using test::Form1Test;

class PreviewTest : public Form1Test {
  protected:
    PreviewTest() {
        // Ticks are run by hand so that each test sees exactly the ones it asks for.
        Find<QTimer>("Timer1")->stop();
    }

    void SwitchOn() { Find<QCheckBox>("CheckBox1")->setChecked(true); }
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i)
            form_.Timer1Timer();
    }
    QString Shown(const char* label) { return Find<QLabel>(label)->text(); }
    /// The five labels of the preview, in reading order.
    QStringList Labels() {
        return {Shown("Label12"), Shown("Label13"), Shown("Label14"), Shown("Label15"),
                Shown("Label16")};
    }
    QColor PanelColor() { return Find<QLabel>("Panel1")->palette().color(QPalette::Window); }
};

TEST_F(PreviewTest, TimerTicksFiveTimesASecondFromStartUp) {
    // A form of its own, as the fixture has stopped the timer of the shared one. The fakes are
    // declared before it and so outlive it.
    test::TFakeDialogs dialogs;
    test::TFakeSampler sampler;
    ui::TForm1 form(dialogs, sampler);
    const auto* timer = form.findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(PreviewTest, ShowsColourSumAndHeightOfThePixelUnderThePointer) {
    struct TCase {
        TRgb color;
        const char* maxDepth;
        bool concave;
        QLocale locale;
        const char* labels;  // Label12 to Label16
        const char* drawn;   // the height the drawing gives the colour, as Label12's tip says
    };
    const QLocale c = QLocale::c();
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Sum 383 of 765 at depth 50 lies 383 / 765 x 50 = 25.03 below the black top of a convex
    // relief, and the drawing puts it at 50 - 25.03 = 24.97. In a concave relief the top is white
    // at 0, so both figures are -24.97. The Russian case has the comma both in the typed depth and
    // in the shown numbers.
    const TCase cases[] = {
        {{255, 255, 255}, "50", false, c, "Высота:-50 мм|R=255|G=255|B=255|Сум=765", "0"},
        {{255, 255, 255}, "50", true, c, "Высота:0 мм|R=255|G=255|B=255|Сум=765", "0"},
        {{0, 0, 0}, "50", false, c, "Высота:0 мм|R=0|G=0|B=0|Сум=0", "50"},
        {{0, 0, 0}, "50", true, c, "Высота:-50 мм|R=0|G=0|B=0|Сум=0", "-50"},
        {{128, 128, 127}, "50", false, c, "Высота:-25.03 мм|R=128|G=128|B=127|Сум=383", "24.97"},
        {{128, 128, 127}, "50", true, c, "Высота:-24.97 мм|R=128|G=128|B=127|Сум=383", "-24.97"},
        {{10, 20, 30}, "50", false, c, "Высота:-3.92 мм|R=10|G=20|B=30|Сум=60", "46.08"},
        {{128, 128, 127},
         "12,5",
         false,
         russian,
         "Высота:-6,26 мм|R=128|G=128|B=127|Сум=383",
         "6,24"},
    };
    SwitchOn();
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.labels);
        QLocale::setDefault(t.locale);
        Edit("Edit2")->setText(t.maxDepth);
        Find<QRadioButton>(t.concave ? "RadioButton1" : "RadioButton2")->setChecked(true);
        sampler_.color = t.color;
        Tick();
        EXPECT_EQ(Labels().join('|'), t.labels);
        // The number is measured from the relief's top; the tip says so, and what the drawing
        // makes of the colour.
        EXPECT_EQ(Find<QLabel>("Label12")->toolTip(),
                  QString("Высота отсчитана от верха рельефа: 0 — самое высокое место, ниже — "
                          "минус.\nВерх выпуклого рельефа — чёрный, вогнутого — белый.\nВ "
                          "чертеже этот цвет — на высоте %1 мм (белый там всегда на 0).")
                      .arg(t.drawn));
        EXPECT_EQ(PanelColor(), QColor(t.color.r, t.color.g, t.color.b));
    }
    // One sample is taken for each tick, and the first was asked for at the pointer's position.
    EXPECT_EQ(sampler_.asked.size(), std::size(cases));
    EXPECT_EQ(sampler_.asked.front(), sampler_.pointer);
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
}

TEST_F(PreviewTest, KeepsTheLastValuesWhenOffOrWhenNothingCanBeRead) {
    const QStringList defaults = Labels();
    // The box is still off, so these ticks must not even ask the sampler.
    sampler_.color = TRgb{0, 0, 0};
    Tick(3);
    EXPECT_EQ(Labels(), defaults);
    EXPECT_TRUE(sampler_.asked.isEmpty());

    SwitchOn();
    sampler_.color = TRgb{255, 255, 255};
    Tick();
    const QStringList white = {"Высота:-50 мм", "R=255", "G=255", "B=255", "Сум=765"};
    EXPECT_EQ(Labels(), white);

    sampler_.color = std::nullopt;
    Tick(3);
    EXPECT_EQ(Labels(), white);
    EXPECT_EQ(PanelColor(), QColor(Qt::white));

    QTest::mouseClick(Find<QCheckBox>("CheckBox1"), Qt::LeftButton);
    ASSERT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
    // Black differs from the white on show, so an update while the box is off would be seen; the
    // count of requests shows that sampling itself has stopped.
    sampler_.color = TRgb{0, 0, 0};
    const qsizetype asked = sampler_.asked.size();
    Tick(5);
    EXPECT_EQ(Labels(), white);
    EXPECT_EQ(PanelColor(), QColor(Qt::white));
    EXPECT_EQ(sampler_.asked.size(), asked);
}

TEST_F(PreviewTest, ABadMaxDepthIsShownInThePreviewWithoutABox) {
    SwitchOn();
    struct TStep {
        const char* maxDepth;  // typed key by key, as a user clears the box and types anew
        TRgb color;
        const char* height;
        const char* tip;  // none: what the height is measured from
    };
    // The steps run on one form in order, so a good depth after a bad one must bring back both the
    // height and the usual tip. `4x` is refused whole; its leading 4 is not used.
    const TStep steps[] = {
        {"",
         {10, 20, 30},
         "Высота: глубина?",
         "В поле «МАХ глубина/высота» не число: «».\nОжидается число с десятичной точкой, "
         "например 0.5."},
        {"4", {0, 0, 0}, "Высота:0 мм", nullptr},
        {"4x",
         {0, 0, 0},
         "Высота: глубина?",
         "В поле «МАХ глубина/высота» не число: «4x».\nОжидается число с десятичной точкой, "
         "например 0.5."},
        {"40", {255, 255, 255}, "Высота:-40 мм", nullptr},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.maxDepth);
        Edit("Edit2")->clear();
        QTest::keyClicks(Edit("Edit2"), step.maxDepth);
        sampler_.color = step.color;
        // Twenty ticks stand for four seconds at 200 ms, and a bad depth must not raise a box in
        // any of them.
        Tick(20);
        EXPECT_EQ(Shown("Label12"), step.height);
        const QString tip = Find<QLabel>("Label12")->toolTip();
        if (step.tip) {
            EXPECT_EQ(tip, QString::fromUtf8(step.tip));
        } else {
            EXPECT_TRUE(tip.startsWith("Высота отсчитана от верха рельефа")) << tip.toStdString();
        }
        // Sum and panel do not depend on the depth, so they follow the pixel even while the depth
        // is bad.
        EXPECT_EQ(Shown("Label16"), QString("Сум=%1").arg(ColorSum(step.color)));
        EXPECT_EQ(PanelColor(), QColor(step.color.r, step.color.g, step.color.b));
    }
    EXPECT_TRUE(dialogs_.errorReports.isEmpty());
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

TEST_F(PreviewTest, WithoutAScreenToReadThePictureUnderThePointerIsSampled) {
    const auto sampler = ui::MakeScreenSampler();
    OpenPicture(4, 3);
    const auto* image = Find<QLabel>("Image1");
    struct TCase {
        const char* name;
        QPoint position;
        std::optional<TRgb> color;
    };
    // The 4 x 3 picture has columns 0 to 3, so x = 4 is the first position beside it. The sampler
    // takes global coordinates, hence the mapping from each widget.
    const TCase cases[] = {
        {"black column", image->mapToGlobal(QPoint(0, 2)), TRgb{0, 0, 0}},
        {"white", image->mapToGlobal(QPoint(3, 0)), TRgb{255, 255, 255}},
        {"beside the picture", image->mapToGlobal(QPoint(4, 0)), std::nullopt},
        {"a label", Find<QLabel>("Label4")->mapToGlobal(QPoint(2, 2)), std::nullopt},
        {"outside the window", form_.mapToGlobal(QPoint(-5, -5)), std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TRgb> read = sampler->ScreenPixelAt(c.position);
        // Stops the test when just one of the two has a value, so that `*c.color` below can be
        // read.
        ASSERT_EQ(read.has_value(), c.color.has_value());
        if (read) {
            // A sum of 0 or 765 fits a single colour, so here the sum settles all three channels.
            EXPECT_EQ(ColorSum(*read), ColorSum(*c.color));
            EXPECT_EQ(read->r, c.color->r);
        }
    }
}

}  // namespace
}  // namespace relief
