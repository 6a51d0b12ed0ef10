/*
 * Builds the Russian sentences about settings: what is wrong with a typed number, which boxes were
 * not applied, what an unusual setting does to the drawing, and how the previewed height is
 * measured. Most functions map an enumerator to a text, and no state is shared. BoxLabel supplies
 * the box names for the error sentences and for the list of unapplied boxes, while
 * ProgramMessageText adds a ConversionMessage to a message that has a cause.
 */
#include "setting_messages.h"

#include <cmath>

#include "heights.h"

namespace relief {
namespace {

std::string Quoted(std::string_view text) {
    return "«" + std::string(text) + "»";
}

/// What a box expects, with an example in the user's notation.
std::string ExpectedNumber(std::string_view separator) {
    if (separator == ",")
        return "число с десятичной запятой, например 0,5";
    if (separator == ".")
        return "число с десятичной точкой, например 0.5";
    // Any other separator is put into the example itself, so the user still sees a number in the
    // notation the box expects.
    return "число с разделителем " + Quoted(separator) + ", например 0" + std::string(separator) +
           "5";
}

/// The largest number a box takes, by its size.
const char* LargestNumber(TSettingField field) {
    // A mesh step is a whole count; every other box holds ten-thousandths in 64 bits.
    return field == TSettingField::sfMeshStep ? "9 223 372 036 854 775 807"
                                              : "922 337 203 685 477 по модулю";
}

}  // namespace

// The labels bring their own quotation marks, so callers must not pass them through Quoted. The
// two matrix boxes share one caption, which is why their labels also say which of the pair is
// meant.
std::string BoxLabel(TSettingField field) {
    switch (field) {
        case TSettingField::sfMaxDepth:
            return "«МАХ глубина/высота»";
        case TSettingField::sfScale:
            return "«масштаб»";
        case TSettingField::sfMatrixWidth:
            return "«х» габаритов матрицы";
        case TSettingField::sfMatrixHeight:
            return "«у» габаритов матрицы";
        case TSettingField::sfLineStep:
            return "«шаг между строками»";
        case TSettingField::sfThreshold:
            return "«граница»";
        case TSettingField::sfMeshStep:
            return "«шаг сетки»";
        case TSettingField::sfMeshBase:
            return "«основание»";
        case TSettingField::sfNone:
            break;
    }
    // An empty label means that no box is known; ConversionMessage tests for it.
    return {};
}

std::string ConversionMessage(const TConversionFault& fault, std::string_view separator) {
    const std::string box = BoxLabel(fault.field);
    // Both openings must fit the same continuations: "Введено не число" and "В поле «масштаб» не
    // число".
    const std::string where = box.empty() ? "Введено" : "В поле " + box;
    const std::string text = Quoted(fault.text);
    switch (fault.problem) {
        case TConversionProblem::cpNotANumber:
            return where + " не число: " + text + ".\nОжидается " + ExpectedNumber(separator) + ".";
        // The limit for ten-thousandths is the whole part of (2^63 - 1) / 10 000, that is of 922
        // 337 203 685 477.5807.
        case TConversionProblem::cpOutOfRange:
            return where + " слишком большое по модулю число: " + text + ", а можно не больше " +
                   LargestNumber(fault.field) + ".\nОжидается " + ExpectedNumber(separator) + ".";
        case TConversionProblem::cpBeyondReach:
            return where + " число " + text +
                   " уводит точную геометрию за её предел: координаты чертежа должны быть меньше "
                   "100 000 000 000 мм (10^11) по модулю.\nУменьшите «масштаб» или «у» "
                   "габаритов матрицы.";
        // For example, 0.00004 is 0.4 ten-thousandths, which rounds to 0 although the user typed
        // something else.
        case TConversionProblem::cpRoundsToZero:
            return where + " число " + text +
                   " при округлении до четырёх десятичных знаков равно нулю.";
        // The text here is the matrix height, and the line step matters as much, so the sentence
        // names both boxes itself and leaves `where` out.
        case TConversionProblem::cpTooManyProfiles:
            return "Высота матрицы " + text +
                   " при таком шаге между строками дала бы больше 16 777 216 строк: экспорт "
                   "шёл бы часами.\nУменьшите высоту в поле «габариты матрицы (х у)» или "
                   "увеличьте «шаг между строками».";
        case TConversionProblem::cpNotAWholeStep:
            return where + " ожидается целое число не меньше 1, а введено " + text + ".";
        case TConversionProblem::cpNotAboveZero:
            return where + " ожидается число больше нуля (пустое поле: без основания), а введено " +
                   text + ".";
        // A single-precision number has 24 significant bits. Near 1000 its neighbours are 2^-14
        // apart, about 0.00006, so pixel corners closer than that can fall on the same value.
        case TConversionProblem::cpMeshTooFine:
            return "При масштабе " + text +
                   " углы пикселей в STL-файле сливаются: его одинарная точность их не "
                   "различает.\nУвеличьте «масштаб».";
        case TConversionProblem::cpMeshTooLarge:
            return "При шаге сетки " + text +
                   " треугольников больше, чем STL-файл может сосчитать.\nУвеличьте «шаг "
                   "сетки».";
        case TConversionProblem::cpMeshBaseTooThin:
            return "Основание " + text +
                   " слишком тонкое: в одинарной точности STL-файла его дно не отличить от "
                   "рельефа.\nУвеличьте «основание».";
        // These two share the closing text, which uses neither the box nor the typed text. There
        // is no default, so a compiler that checks switches can point out a new problem without a
        // sentence.
        case TConversionProblem::cpNotFinite:
        case TConversionProblem::cpOther:
            break;
    }
    return "Координату нельзя записать в чертёж: она не конечна.\nПроверьте «масштаб» и «МАХ "
           "глубина/высота».";
}

std::string ProgramMessageText(const TProgramMessage& message, std::string_view separator) {
    std::string text = message.what();
    // The cause is optional: a null pointer leaves the message as it is, without a second line.
    if (const TConversionError* cause = message.Cause())
        text += "\n" + ConversionMessage(cause->Fault(), separator);
    return text;
}

std::string UnappliedBoxesLine(const std::vector<TSettingField>& fields) {
    std::string line = "не применено, исправьте: ";
    // The comma goes before each label but the first: sfScale and sfMeshStep give "«масштаб», «шаг
    // сетки»". An empty list would leave the introduction standing alone, so callers should have
    // at least one field.
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i > 0 ? ", " : "") + BoxLabel(fields[i]);
    return line;
}

std::string DrawingWarningText(TDrawingWarning warning) {
    switch (warning) {
        case TDrawingWarning::dwNoProfiles:
            return "чертёж будет пуст: «у» габаритов матрицы меньше нуля";
        case TDrawingWarning::dwMirroredProfiles:
            return "«масштаб» меньше нуля: чертёж зеркальный, профили кроме первого — вне "
                   "рисунка, плоские";
        case TDrawingWarning::dwTurnedPoints:
            return "«масштаб» меньше нуля: чертёж будет повёрнут на 180°";
        case TDrawingWarning::dwPointsOnOnePlace:
            return "«масштаб» равен нулю: все точки чертежа лягут в одну";
        case TDrawingWarning::dwNoPointBelowBorder:
            return "чертёж будет пуст: ни один пиксель не темнее, чем «граница»";
    }
    // Reached only by a value outside the enumeration; the caller then gets an empty line.
    return {};
}

std::string SettingNoteText(TSettingNote note) {
    switch (note) {
        case TSettingNote::snSunkRelief:
            return "«МАХ глубина/высота» меньше нуля: рельеф утоплен, как вогнутый";
        case TSettingNote::snRaisedRelief:
            return "«МАХ глубина/высота» меньше нуля: рельеф поднят, как выпуклый";
        case TSettingNote::snStepSign:
            return "«шаг между строками» меньше нуля: профили как при шаге больше нуля";
        case TSettingNote::snLargeDrawing:
            return "чертёж огромен: введите ширину заготовки в «х» габаритов матрицы и нажмите "
                   "Enter";
    }
    return {};
}

std::string PreviewHeightTip(int colorSum, TFixed4 maxDepth, bool convex,
                             std::string_view separator) {
    // The last argument gives the kind of relief, 1 for convex and -1 for concave. The result is
    // shown to hundredths: -1.236 becomes -1.24, while -0.004 rounds to a negative zero, the case
    // the next step deals with.
    const double drawn = PixelHeight(colorSum, maxDepth, convex ? 1 : -1);
    // Adding zero turns a negative zero into a plain one.
    const double shown = std::round(drawn * 100) / 100 + 0.0;
    return std::string(
               "Высота отсчитана от верха рельефа: 0 — самое высокое место, ниже — "
               "минус.\nВерх выпуклого рельефа — чёрный, вогнутого — белый.\n"
               "В чертеже этот цвет — на высоте ") +
           FormatGeneral(shown, separator) + " мм (белый там всегда на 0).";
}

}  // namespace relief
