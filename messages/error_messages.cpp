/*
 * Turns the exception a command ended with into the Russian text shown to the user. ErrorText
 * picks the formatter by the exception's dynamic type: program messages and conversion errors go
 * to the functions of setting_messages.h, file errors and the rest to the two functions here. No
 * state is kept between calls.
 */
#include "error_messages.h"

#include <new>

#include "setting_messages.h"

namespace relief {

std::string FileErrorMessage(const TFileError& error) {
    const std::string path = "«" + error.Path() + "»";
    // May be empty; each role below then puts its own general reason in its place.
    const std::string reason = error.SystemReason();
    switch (error.Role()) {
        case TFileRole::frPicture:
            return "Не удалось открыть рисунок " + path + ":\n" +
                   (reason.empty() ? "файл пуст, повреждён или это рисунок в формате, который "
                                     "программа не читает"
                                   : reason) +
                   ".";
        case TFileRole::frTemplate:
            return "Не удалось прочитать шаблон чертежа " + path + ":\n" +
                   (reason.empty() ? "ошибка чтения" : reason) + ".";
        case TFileRole::frOutput:
            // Without a path there is no file to name, so this is tested before the sentence that
            // would quote an empty name.
            if (error.Path().empty())
                return "Рисунок не открыт: откройте его кнопкой «открыть», и чертёж будет "
                       "записан рядом с ним.";
            return "Не удалось записать чертёж " + path + ":\n" +
                   (reason.empty() ? "ошибка записи" : reason) + ".";
        case TFileRole::frUnknown:
            break;
    }
    return std::string("Ошибка файла:\n") + error.what();
}

std::string OtherErrorMessage(const std::exception& error, std::string_view command) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return std::string(command) + ": не хватает памяти.";
    return std::string(command) + ": непредвиденная ошибка.\n" + error.what();
}

TErrorText ErrorText(const std::exception& error, std::string_view separator,
                     std::string_view command) {
    // The first type that matches decides, so a class derived from another one tested here has to
    // be tested before it.
    if (const auto* message = dynamic_cast<const TProgramMessage*>(&error))
        return {true, ProgramMessageText(*message, separator)};
    if (const auto* conversion = dynamic_cast<const TConversionError*>(&error))
        return {false, ConversionMessage(conversion->Fault(), separator)};
    if (const auto* file = dynamic_cast<const TFileError*>(&error))
        return {false, FileErrorMessage(*file)};
    return {false, OtherErrorMessage(error, command)};
}

}  // namespace relief
