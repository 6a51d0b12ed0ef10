#pragma once

#include <QString>
#include <cstdint>
#include <exception>

#include "errors.h"

namespace relief::ui {

/// The label of the box a setting is typed into, as the window shows it.
QString BoxLabel(TSettingField field);

/// A text that did not convert, said in Russian: the box by its label, the text, and what the
/// box expects (numbers written with `decimalSeparator`).
QString ConversionMessage(const TConversionFault& fault, const QString& decimalSeparator);

/// A file the window could not read or write, said in Russian with the system's reason.
QString FileErrorMessage(const TFileError& error);

/// One of the program's own messages, followed on the next line by what was wrong with the
/// text that caused it.
QString ProgramMessageText(const TProgramMessage& message, const QString& decimalSeparator);

/// Any other error, said in Russian; `command` names what failed ("Экспорт не выполнен").
QString OtherErrorMessage(const std::exception& error, const QString& command);

/// What an export wrote, for the status line: file name, entities, size and time.
QString ExportSummary(const QString& fileName, std::int64_t entities, std::int64_t bytes,
                      double seconds);

}  // namespace relief::ui
