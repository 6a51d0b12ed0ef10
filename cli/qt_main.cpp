#include <QCoreApplication>
#include <clocale>

#include "convert.h"
#include "interrupts.h"
#include "file_versions.h"
#include "large_pages.h"
#include "own_program.h"
#include "pending_drawings.h"
#include "qt_picture_formats.h"
#include "render_view.h"
#include "run_command_line.h"
#include "standard_streams.h"

// The command line with Qt's picture readers and the view's image writer: reliefdxf-cli runs
// it in its own place for what it cannot do without Qt.
int main(int argc, char** argv) {
    relief::platform::GuardStandardStreams();
    relief::platform::UseLargePagesForBlocks();
    relief::platform::UseSystemFileVersions();
    relief::platform::TSystemPendingDrawings drawings;
    relief::platform::ExitCleanlyOnInterrupt(drawings);
    // Qt finds its picture reader plugins through the application. It takes the program's
    // name alone: it would take arguments of its own out of the others, even after "--", and
    // a picture named "-qmljsdebugger=a.png" would be lost.
    int qtArgumentCount = 1;
    char* qtArguments[] = {argv[0], nullptr};
    QCoreApplication application(qtArgumentCount, qtArguments);
    // Qt takes the system's locale; messages keep writing numbers with "." as they do without
    // Qt.
    std::setlocale(LC_NUMERIC, "C");
    relief::UseQtPictureFormats();
    relief::cli::UseViewRenderer(relief::cli::RenderPictureView);
    return relief::cli::RunCommandLine(
        relief::cli::ParseCommandLine(relief::platform::CommandLineArguments(argc, argv)),
        relief::platform::ExecutableFolder(), &drawings);
}
