#include <iostream>

#include "interrupts.h"
#include "file_versions.h"
#include "large_pages.h"
#include "own_program.h"
#include "pending_drawings.h"
#include "run_command_line.h"
#include "standard_streams.h"
#include "terminal.h"

// Reads BMP pictures itself and starts without loading Qt, which takes longer than converting
// a small picture. A request that needs Qt's picture readers or the view's image writer runs
// the Qt build of the same command line in its place.
int main(int argc, char** argv) {
    relief::platform::GuardStandardStreams();
    relief::platform::UseLargePagesForBlocks();
    relief::platform::UseSystemFileVersions();
    relief::platform::WriteUtf8ToTerminals();
    const std::vector<std::string> arguments = relief::platform::CommandLineArguments(argc, argv);
    const relief::cli::TParsedCommandLine parsed = relief::cli::ParseCommandLine(arguments);
    const std::string folder = relief::platform::ExecutableFolder();
    if (relief::cli::kBmpOnlyBuild) {
        relief::cli::UseBmpOnly();
    } else if (parsed.request && relief::cli::NeedsQtFormats(*parsed.request)) {
        // Without the Qt build, the BMP pictures are still converted here; the others fail.
        if (const std::optional<int> status =
                relief::cli::RunQtProgramInstead(folder, arguments, std::cerr))
            return *status;
    }
    relief::platform::TSystemPendingDrawings drawings;
    relief::platform::ExitCleanlyOnInterrupt(drawings);
    return relief::cli::RunCommandLine(parsed, folder, &drawings);
}
