#include <QCoreApplication>
#include <iostream>

#include "batch.h"
#include "command_line.h"
#include "errors.h"
#include "interrupts.h"
#include "large_pages.h"
#include "pending_drawings.h"
#include "template_lookup.h"
#include "terminal.h"

int main(int argc, char** argv) {
    relief::platform::UseLargePagesForBlocks();
    relief::platform::TSystemPendingDrawings drawings;
    relief::platform::ExitCleanlyOnInterrupt(drawings);
    QCoreApplication application(argc, argv);
    const relief::cli::TParsedCommandLine parsed =
        relief::cli::ParseCommandLine(QCoreApplication::arguments());
    if (!parsed.request) {
        (parsed.exitCode == relief::cli::kExitSuccess ? std::cout : std::cerr) << parsed.message;
        return parsed.exitCode;
    }
    std::string defaultTemplate;
    if (!parsed.request->templatePath) {
        try {
            defaultTemplate =
                relief::FindTemplate(QCoreApplication::applicationDirPath().toStdString());
        } catch (const relief::TFileError& error) {
            std::cerr << "reliefdxf-cli: " << error.what() << "\n";
            return relief::cli::kExitError;
        }
    }
    const bool showProgress = !parsed.request->quiet && relief::platform::IsTerminal(stderr);
    return relief::cli::ConvertAll(*parsed.request, defaultTemplate, std::cout, std::cerr,
                                   showProgress, &drawings);
}
