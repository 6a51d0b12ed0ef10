/*
 * Takes a parsed command line to its exit status and settles which program can serve it.
 * RunCommandLine prints a message itself or finds the template, registers the files to be read and
 * hands over to ConvertAll. NeedsQtFormats and RunQtProgramInstead let a caller pass the work to
 * the Qt program, while UseBmpOnly installs refusals for later conversions and so must run before
 * them.
 */
#include "run_command_line.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "batch.h"
#include "convert.h"
#include "errors.h"
#include "own_program.h"
#include "picture_loader.h"
#include "template_lookup.h"
#include "terminal.h"
#include "utf8_path.h"

namespace relief::cli {
namespace {

const char* const kBmpOnly = "this build reads BMP pictures only";

// Has no return statement, so it relies on FailPictureLoad to throw.
TPicture8 RefuseOtherFormat(TByteSource&, const std::string& name) {
    FailPictureLoad(name, kBmpOnly);
}

std::string RefuseView(const TRenderRequest&, const std::string&, const TPicture8&,
                       const TReliefPlan&) {
    throw std::runtime_error(std::string(kBmpOnly) + " and cannot write --render views");
}

}  // namespace

int RunCommandLine(const TParsedCommandLine& parsed, const std::string& programFolder,
                   TPendingDrawings* drawings) {
    // Without a request there is only a message: text with the success status goes to stdout,
    // anything else to stderr.
    if (!parsed.request) {
        (parsed.exitCode == kExitSuccess ? std::cout : std::cerr) << parsed.message;
        return parsed.exitCode;
    }
    const TCliRequest& request = *parsed.request;
    // Only a drawing copies the template: a mesh or a view alone does without one.
    const bool writesDrawing = !request.meshPath && (!request.render || request.outputPath);
    std::string defaultTemplate;
    if (!request.templatePath && writesDrawing) {
        // Looked up once before any picture, so a failed lookup ends the run with nothing
        // converted; exceptions other than TFileError reach the caller.
        try {
            defaultTemplate = FindTemplate(programFolder);
        } catch (const TFileError& error) {
            std::cerr << "reliefdxf-cli: " << error.what() << "\n";
            return kExitError;
        }
    }
    // A picture or template that happens to bear an output's temporary name is never taken for
    // a killed run's leftover.
    if (drawings) {
        for (const std::string& picture : request.picturePaths)
            drawings->KeepRead(picture);
        if (writesDrawing)
            drawings->KeepRead(request.templatePath.value_or(defaultTemplate));
    }
    // Tests stderr, not stdout, so redirecting the normal output does not hide the progress.
    const bool showProgress = !request.quiet && platform::IsTerminal(stderr);
    return ConvertAll(request, defaultTemplate, std::cout, std::cerr, showProgress, drawings);
}

bool NeedsQtFormats(const TCliRequest& request) {
    // A view needs Qt even for BMP pictures; an empty picture list alone does not, as all_of is
    // then true.
    return request.render || !std::all_of(request.picturePaths.begin(), request.picturePaths.end(),
                                          ReadsWithoutOtherFormats);
}

void UseBmpOnly() {
    UseOtherPictureFormats(RefuseOtherFormat);
    UseViewRenderer(RefuseView);
}

std::optional<int> RunQtProgramInstead(const std::string& programFolder,
                                       const std::vector<std::string>& arguments,
                                       std::ostream& err) {
#ifdef _WIN32
    constexpr const char8_t* kName = u8"reliefdxf-cli-qt.exe";
#else
    constexpr const char8_t* kName = u8"reliefdxf-cli-qt";
#endif
    const std::filesystem::path path = PathFromUtf8(programFolder) / kName;
    const std::string program = Utf8FromPath(path);
    std::error_code error;
    // An empty folder would make the path relative to the current directory, so it is refused.
    // symlink_status does not follow links: a dangling one passes here.
    if (programFolder.empty() ||
        !std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        err << "reliefdxf-cli: pictures other than BMP and --render views need '" << program
            << "' beside this program, and it is missing\n";
        return std::nullopt;
    }
    std::string reason;
    const int status = platform::RunInstead(program, arguments, reason);
    if (status >= 0)
        return status;
    err << "reliefdxf-cli: cannot start '" << program
        << "', which reads pictures other than BMP and draws --render views: " << reason << "\n";
    return std::nullopt;
}

}  // namespace relief::cli
