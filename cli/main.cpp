#include <QCoreApplication>
#include <QDir>
#include <iostream>

#include "batch.h"
#include "command_line.h"
#include "interrupts.h"
#include "pending_drawings.h"
#include "terminal.h"

int main(int argc, char** argv) {
    relief::platform::TSystemPendingDrawings drawings;
    relief::platform::ExitCleanlyOnInterrupt(drawings);
    QCoreApplication application(argc, argv);
    const relief::cli::TParsedCommandLine parsed =
        relief::cli::ParseCommandLine(QCoreApplication::arguments());
    if (!parsed.request) {
        (parsed.exitCode == relief::cli::kExitSuccess ? std::cout : std::cerr) << parsed.message;
        return parsed.exitCode;
    }
    const std::string defaultTemplate =
        QDir(QCoreApplication::applicationDirPath()).filePath("or.dxf").toStdString();
    const bool showProgress = !parsed.request->quiet && relief::platform::IsTerminal(stderr);
    return relief::cli::ConvertAll(*parsed.request, defaultTemplate, std::cout, std::cerr,
                                   showProgress, &drawings);
}
