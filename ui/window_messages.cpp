/*
 * Builds the Russian texts the window shows when something fails or an export is done. The error
 * functions choose a sentence by the kind of fault, put the quoted text or path into it, and have
 * a general sentence for kinds without their own. ProgramMessageText extends a message with
 * ConversionMessage, which takes its box names from BoxLabel and its sample number from
 * ExpectedNumber. ExportSummary rests on the helpers for plurals, sizes and durations. Nothing is
 * stored between calls, but sizes and durations follow the default locale.
 */
#include "window_messages.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <new>

#include "view_figures.h"

namespace relief::ui {

namespace {

QString Quoted(const QString& text) {
    return QStringLiteral("«%1»").arg(text);
}

QString Quoted(const std::string& text) {
    return Quoted(QString::fromStdString(text));
}

/// What a box expects, with an example in the user's notation.
QString ExpectedNumber(const QString& separator) {
    if (separator == QStringLiteral(","))
        return QStringLiteral("число с десятичной запятой, например 0,5");
    if (separator == QStringLiteral("."))
        return QStringLiteral("число с десятичной точкой, например 0.5");
    // A separator without a name of its own is shown as it is: an apostrophe gives the example
    // 0'5. The 5 is appended after the substitution because "%25" in the pattern would be read as
    // marker number 25.
    return QStringLiteral("число с разделителем %1, например 0%2")
               .arg(Quoted(separator), separator) +
           QStringLiteral("5");
}

/// Russian plural of a count: one, a few (2 to 4) or many.
QString Plural(std::int64_t count, const char* one, const char* few, const char* many) {
    // The last two digits are looked at first, since 11 to 14 take the "many" form whatever their
    // last digit: 12 and 111 are many, while 22 is few and 21 is one.
    const std::int64_t lastTwo = count % 100;
    const std::int64_t last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return QString::fromUtf8(many);
    if (last == 1)
        return QString::fromUtf8(one);
    if (last >= 2 && last <= 4)
        return QString::fromUtf8(few);
    return QString::fromUtf8(many);
}

QString Size(std::int64_t bytes) {
    const QLocale locale;
    // Below 1000 the exact count is shown with its noun, as in "2 байта" and "5 байт"; from 1000
    // on ByteSize words it, given the locale's decimal sign.
    if (bytes < 1000)
        return QStringLiteral("%1 %2").arg(bytes).arg(Plural(bytes, "байт", "байта", "байт"));
    return QString::fromStdString(ByteSize(bytes, QString(locale.decimalPoint()).toStdString()));
}

QString Duration(double seconds) {
    const QLocale locale;
    // At least 1 ms is shown: 0.0003 s would round to 0 and read as no time at all.
    if (seconds < 1)
        return QStringLiteral("%1 мс").arg(std::max(1L, std::lround(seconds * 1000)));
    if (seconds < 60)
        return locale.toString(seconds, 'f', seconds < 10 ? 2 : 1) + QStringLiteral(" с");
    // Rounded to whole seconds before the split, so the seconds part stays below 60: 119.6 becomes
    // 120 and reads "2 мин 0 с", not "1 мин 60 с".
    const long total = static_cast<long>(seconds + 0.5);
    return QStringLiteral("%1 мин %2 с").arg(total / 60).arg(total % 60);
}

}  // namespace

QString BoxLabel(TSettingField field) {
    switch (field) {
        case TSettingField::sfMaxDepth:
            return QStringLiteral("«МАХ глубина/высота»");
        case TSettingField::sfScale:
            return QStringLiteral("«масштаб»");
        case TSettingField::sfMatrixWidth:
            return QStringLiteral("«х» габаритов матрицы");
        case TSettingField::sfMatrixHeight:
            return QStringLiteral("«у» габаритов матрицы");
        case TSettingField::sfLineStep:
            return QStringLiteral("«шаг между строками»");
        case TSettingField::sfThreshold:
            return QStringLiteral("«граница»");
        case TSettingField::sfMeshStep:
            return QStringLiteral("«шаг сетки»");
        case TSettingField::sfMeshBase:
            return QStringLiteral("«основание»");
        // No box belongs to this value. The empty label tells ConversionMessage to begin its
        // sentence without naming one.
        case TSettingField::sfNone:
            break;
    }
    return QString();
}

QString ConversionMessage(const TConversionFault& fault, const QString& decimalSeparator) {
    // The opening of the sentences that can concern several boxes: "В поле «масштаб»", or
    // "Введено" when the fault has no field.
    const QString box = BoxLabel(fault.field);
    const QString where =
        box.isEmpty() ? QStringLiteral("Введено") : QStringLiteral("В поле ") + box;
    switch (fault.problem) {
        case TConversionProblem::cpNotANumber:
            // The arguments go in together, in one pass, so a "%2" typed into the box is shown as
            // typed. Chained calls of arg would take it for a marker.
            return QStringLiteral("%1 не число: %2.\nОжидается %3.")
                .arg(where, Quoted(fault.text), ExpectedNumber(decimalSeparator));
        case TConversionProblem::cpOutOfRange:
            return QStringLiteral("%1 слишком большое по модулю число: %2.\nОжидается %3.")
                .arg(where, Quoted(fault.text), ExpectedNumber(decimalSeparator));
        // The text is quoted as the matrix height. Either of two boxes can cure this, so the
        // sentence names both and leaves `where` out.
        case TConversionProblem::cpTooManyProfiles:
            return QStringLiteral(
                       "Высота матрицы %1 при таком шаге между строками дала бы больше "
                       "16 777 216 строк: экспорт шёл бы часами.\nУменьшите высоту в "
                       "поле «габариты матрицы (х у)» или увеличьте "
                       "«шаг между строками».")
                .arg(Quoted(fault.text));
        case TConversionProblem::cpNotAWholeStep:
            return QStringLiteral("%1 ожидается целое число не меньше 1, а введено %2.")
                .arg(where, Quoted(fault.text));
        case TConversionProblem::cpNotAboveZero:
            return QStringLiteral(
                       "%1 ожидается число больше нуля (пустое поле: без основания), а введено "
                       "%2.")
                .arg(where, Quoted(fault.text));
        // This and the next two cases also ignore the field: they present the fault's text as the
        // scale, the mesh step and the base in turn, so whoever reports the fault must put that
        // very value there.
        case TConversionProblem::cpMeshTooFine:
            return QStringLiteral(
                       "При масштабе %1 углы пикселей в STL-файле сливаются: его одинарная "
                       "точность их не различает.\nУвеличьте «масштаб».")
                .arg(Quoted(fault.text));
        case TConversionProblem::cpMeshTooLarge:
            return QStringLiteral(
                       "При шаге сетки %1 треугольников больше, чем STL-файл может "
                       "сосчитать.\nУвеличьте «шаг сетки».")
                .arg(Quoted(fault.text));
        case TConversionProblem::cpMeshBaseTooThin:
            return QStringLiteral(
                       "Основание %1 слишком тонкое: в одинарной точности STL-файла его дно не "
                       "отличить от рельефа.\nУвеличьте «основание».")
                .arg(Quoted(fault.text));
        // These share the sentence after the switch, which shows neither the box nor the text.
        case TConversionProblem::cpNotFinite:
        case TConversionProblem::cpOther:
            break;
    }
    return QStringLiteral(
        "Координату нельзя записать в чертёж: она не конечна.\nПроверьте "
        "«масштаб» и «МАХ глубина/высота».");
}

QString FileErrorMessage(const TFileError& error) {
    const QString path = Quoted(error.Path());
    const QString reason = QString::fromStdString(error.SystemReason());
    // The role chooses the sentence and the system's reason becomes its second line. When the
    // system gave none, a phrase fitting the role takes its place, so the line is not left blank.
    switch (error.Role()) {
        case TFileRole::frPicture:
            return QStringLiteral("Не удалось открыть рисунок %1:\n%2.")
                .arg(path, reason.isEmpty() ? QStringLiteral("файл пуст, повреждён или это "
                                                             "рисунок в формате, который "
                                                             "программа не читает")
                                            : reason);
        case TFileRole::frTemplate:
            return QStringLiteral("Не удалось прочитать шаблон чертежа %1:\n%2.")
                .arg(path, reason.isEmpty() ? QStringLiteral("ошибка чтения") : reason);
        case TFileRole::frOutput:
            // An empty output path is taken to mean that no picture is open. It is tested before
            // the general sentence, which would otherwise quote an empty name; the system's reason
            // is left out here.
            if (error.Path().empty())
                return QStringLiteral(
                    "Рисунок не открыт: откройте его кнопкой «открыть», и "
                    "чертёж будет записан рядом с ним.");
            return QStringLiteral("Не удалось записать чертёж %1:\n%2.")
                .arg(path, reason.isEmpty() ? QStringLiteral("ошибка записи") : reason);
        case TFileRole::frUnknown:
            break;
    }
    // With no known role, the exception's own text is passed on untranslated.
    return QStringLiteral("Ошибка файла:\n%1").arg(QString::fromStdString(error.what()));
}

QString ProgramMessageText(const TProgramMessage& message, const QString& decimalSeparator) {
    QString text = QString::fromStdString(message.what());
    // Cause gives null when no conversion error lies behind the message, which then stands alone.
    if (const TConversionError* cause = message.Cause())
        text += QChar('\n') + ConversionMessage(cause->Fault(), decimalSeparator);
    return text;
}

QString OtherErrorMessage(const std::exception& error, const QString& command) {
    // Running out of memory gets its own wording because what() of this exception is just a
    // library text. The cast also matches types derived from it, such as the one for a bad array
    // length.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return command + QStringLiteral(": не хватает памяти.");
    return command + QStringLiteral(": непредвиденная ошибка.\n") +
           QString::fromStdString(error.what());
}

QString ExportSummary(const QString& fileName, std::int64_t entities, std::int64_t bytes,
                      double seconds) {
    // With a decimal comma, 21 entities, 512 bytes and 2.5 seconds read "21 примитив, 512 байт, за
    // 2,50 с"; 22 entities would read "22 примитива".
    return QStringLiteral("Записан %1: %2 %3, %4, за %5")
        .arg(fileName, QString::number(entities),
             Plural(entities, "примитив", "примитива", "примитивов"), Size(bytes),
             Duration(seconds));
}

}  // namespace relief::ui
