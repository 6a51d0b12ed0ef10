/*
 * Compares the Russian texts shown to the user, word for word: export summaries, progress lines,
 * byte sizes, setting faults and errors. The functions get the decimal separator as an argument
 * where they print or explain numbers, so the cases vary it freely. The longer texts are built
 * from shorter ones, as when the text for a program message ends with the message for the
 * conversion fault that caused it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "counts.h"
#include "error_messages.h"
#include "export_messages.h"
#include "setting_messages.h"

namespace relief {
namespace {

TEST(ExportSummaryTest, CountsSizesAndTimesInRussian) {
    struct TCase {
        std::int64_t count;
        std::int64_t bytes;
        double seconds;
        const char* shown;
        TWrittenItems items = TWrittenItems::wiEntities;
        const char* separator = ",";
    };
    // The noun follows Russian plural rules: 1 and 21 take the singular, 3 and 1203 the second
    // form, 11 and 112 the third, despite ending in 1 and 2; bytes follow them too. Times below a
    // millisecond show as 1 мс. The number of decimals is settled before rounding, so 9.999 gives
    // 10,00 while 12.34 gives 12,3.
    const TCase cases[] = {
        {1, 999, 0.0004, "Записан a+.dxf: 1 примитив, 999 байт, за 1 мс"},
        {3, 1002, 1.5, "Записан a+.dxf: 3 примитива, 1,0 КБ, за 1,50 с"},
        {11, 2525500000, 12.34, "Записан a+.dxf: 11 примитивов, 2,5 ГБ, за 12,3 с"},
        {21, 1, 61, "Записан a+.dxf: 21 примитив, 1 байт, за 1 мин 1 с"},
        {1203, 95300, 0.1234, "Записан a+.dxf: 1203 примитива, 95,3 КБ, за 123 мс"},
        {112, 2, 0, "Записан a+.dxf: 112 примитивов, 2 байта, за 1 мс"},
        {6144, 307284, 9.999, "Записан a+.dxf: 6144 треугольника, 307,3 КБ, за 10,00 с",
         TWrittenItems::wiTriangles},
        {11, 634, 0.05, "Записан a+.dxf: 11 треугольников, 634 байта, за 50 мс",
         TWrittenItems::wiTriangles},
        {1, 1500, 2.346, "Записан a+.dxf: 1 треугольник, 1.5 КБ, за 2.35 с",
         TWrittenItems::wiTriangles, "."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ExportSummary("a+.dxf", c.count, c.items, c.bytes, c.seconds, c.separator),
                  c.shown);
    }
    EXPECT_EQ(CancelledExportSummary("a+.dxf"), "Отменено: a+.dxf не записан");
}

// The progress window's line, shared by the window and the page.
TEST(ExportProgressTextTest, SaysWhatIsWrittenOfTheWholeAndTheTimeLeft) {
    struct TCase {
        std::int64_t bytes;
        std::optional<std::int64_t> whole;
        double fraction;
        double elapsed;
        const char* shown;
        const char* separator = ",";
    };
    // The time left is the elapsed time multiplied by (1 - fraction) / fraction: 24.2 s at 0.27
    // leaves about 65 s, shown as 1:05. Minutes do not roll over into hours, so 3600 s is 60:00.
    // Sizes stay in megabytes however large they are, unlike in the summary. Without a known
    // whole, only the written part is shown.
    const TCase cases[] = {
        {12'345'678, 45'600'000, 0.27, 24.2, "Записано 12,3 МБ из 45,6 МБ, осталось около 1:05"},
        {0, std::nullopt, 0.0, 0.1, "Записано 0,0 МБ"},
        // Too early to say how long the rest takes.
        {1'000'000, 90'000'000, 0.01, 1, "Записано 1,0 МБ из 90,0 МБ"},
        {2'500'000'000, 5'000'000'000, 0.5, 3600,
         "Записано 2500.0 МБ из 5000.0 МБ, осталось около 60:00", "."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ExportProgressText(c.bytes, c.whole, c.fraction, c.elapsed, c.separator),
                  c.shown);
    }
}

TEST(CountsTest, SizesAndDecimalsWithTheSeparatorGiven) {
    // Units go by thousands, not 1024. The unit is chosen with rounding in mind: 999 999 bytes
    // would round to 1000,0 КБ, so it is shown as 1,0 МБ.
    const std::pair<std::int64_t, const char*> sizes[] = {{0, "0 байт"},
                                                          {999, "999 байт"},
                                                          {1000, "1,0 КБ"},
                                                          {999'999, "1,0 МБ"},
                                                          {1'320'770'577, "1,3 ГБ"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(ByteSize(bytes, ","), text) << bytes;
    struct TCase {
        double value;
        int decimals;
        const char* shown;
    };
    // A negative value that rounds to zero loses its minus sign, and zero decimals leave out the
    // separator as well.
    const TCase decimals[] = {{1.5, 2, "1;50"},    {0.05, 1, "0;1"}, {-0.04, 1, "0;0"},
                              {-2.25, 2, "-2;25"}, {7, 0, "7"},      {0.007, 3, "0;007"}};
    for (const TCase& c : decimals)
        EXPECT_EQ(FixedDecimals(c.value, c.decimals, ";"), c.shown) << c.value;
}

TEST(SettingMessagesTest, EveryBoxIsNamedAndEveryProblemSaid) {
    struct TCase {
        TConversionFault fault;
        const char* separator;
        const char* said;
    };
    // The advice depends on the problem: a bad or too large number gets the expected format with
    // the separator in use, one beyond reach gets the boxes to reduce, and one that rounds to zero
    // gets none. The largest number allowed differs from box to box. With sfNone the sentence
    // names no box, and a separator that is neither comma nor point is quoted as it is.
    const TCase cases[] = {
        {{TSettingField::sfMatrixWidth, TConversionProblem::cpNotANumber, "abc"},
         ",",
         "В поле «х» габаритов матрицы не число: «abc».\nОжидается число с десятичной запятой, "
         "например 0,5."},
        {{TSettingField::sfMeshBase, TConversionProblem::cpOutOfRange, "1e300"},
         ".",
         "В поле «основание» слишком большое по модулю число: «1e300», а можно не больше "
         "922 337 203 685 477 по модулю.\nОжидается число с десятичной точкой, например 0.5."},
        {{TSettingField::sfMeshStep, TConversionProblem::cpOutOfRange, "1e30"},
         ".",
         "В поле «шаг сетки» слишком большое по модулю число: «1e30», а можно не больше "
         "9 223 372 036 854 775 807.\nОжидается число с десятичной точкой, например 0.5."},
        {{TSettingField::sfScale, TConversionProblem::cpBeyondReach, "1e8"},
         ",",
         "В поле «масштаб» число «1e8» уводит точную геометрию за её предел: координаты чертежа "
         "должны быть меньше 100 000 000 000 мм (10^11) по модулю.\nУменьшите «масштаб» или «у» "
         "габаритов матрицы."},
        {{TSettingField::sfScale, TConversionProblem::cpRoundsToZero, "0,00001"},
         ",",
         "В поле «масштаб» число «0,00001» при округлении до четырёх десятичных знаков равно "
         "нулю."},
        {{TSettingField::sfNone, TConversionProblem::cpNotANumber, "x"},
         "'",
         "Введено не число: «x».\nОжидается число с разделителем «'», например 0'5."},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ConversionMessage(c.fault, c.separator), c.said);
    // Several boxes share one opening phrase and are joined by commas.
    EXPECT_EQ(UnappliedBoxesLine({TSettingField::sfLineStep, TSettingField::sfMatrixHeight}),
              "не применено, исправьте: «шаг между строками», «у» габаритов матрицы");
}

TEST(ErrorTextTest, ProgramMessagesApartFromReports) {
    // The English text of this error does not reach the user: the message is built anew from the
    // fault's box, problem and typed text.
    const TConversionError cause("'x' is not a valid number",
                                 {TSettingField::sfScale, TConversionProblem::cpNotANumber, "x"});
    const TErrorText message =
        ErrorText(TProgramMessage("маштаб не должен быть равен нулю!", cause), ",", "Экспорт");
    EXPECT_TRUE(message.programMessage);
    EXPECT_EQ(message.text,
              "маштаб не должен быть равен нулю!\nВ поле «масштаб» не число: «x».\nОжидается "
              "число с десятичной запятой, например 0,5.");
    // An exception of no known kind is a report: the caller's heading opens it and the exception's
    // own text follows on a new line.
    const TErrorText report = ErrorText(std::runtime_error("boom"), ",", "Экспорт не выполнен");
    EXPECT_FALSE(report.programMessage);
    EXPECT_EQ(report.text, "Экспорт не выполнен: непредвиденная ошибка.\nboom");
    // A file error brings its own opening, chosen by the file's role, so the heading passed in
    // does not appear. The reason gets its closing full stop here.
    EXPECT_EQ(ErrorText(TFileError("x", TFileRole::frTemplate, "/t/or.dxf", "Нет такого файла"),
                        ",", "Экспорт")
                  .text,
              "Не удалось прочитать шаблон чертежа «/t/or.dxf»:\nНет такого файла.");
}

}  // namespace
}  // namespace relief
