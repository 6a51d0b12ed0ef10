#include "run_command_line.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "batch.h"
#include "errors.h"
#include "picture_loader.h"
#include "template_lookup.h"
#include "terminal.h"
#include "utf8_path.h"

namespace relief::cli {

int RunCommandLine(const TParsedCommandLine& parsed, const std::string& programFolder,
                   TPendingDrawings* drawings) {
    if (!parsed.request) {
        (parsed.exitCode == kExitSuccess ? std::cout : std::cerr) << parsed.message;
        return parsed.exitCode;
    }
    std::string defaultTemplate;
    if (!parsed.request->templatePath) {
        try {
            defaultTemplate = FindTemplate(programFolder);
        } catch (const TFileError& error) {
            std::cerr << "reliefdxf-cli: " << error.what() << "\n";
            return kExitError;
        }
    }
    const bool showProgress = !parsed.request->quiet && platform::IsTerminal(stderr);
    return ConvertAll(*parsed.request, defaultTemplate, std::cout, std::cerr, showProgress,
                      drawings);
}

bool NeedsQtFormats(const TCliRequest& request) {
    return request.render || !std::all_of(request.picturePaths.begin(), request.picturePaths.end(),
                                          ReadsWithoutOtherFormats);
}

std::string FindQtProgram(const std::string& programFolder) {
#ifdef _WIN32
    constexpr const char8_t* kName = u8"reliefdxf-cli-qt.exe";
#else
    constexpr const char8_t* kName = u8"reliefdxf-cli-qt";
#endif
    const std::filesystem::path path = PathFromUtf8(programFolder) / kName;
    std::error_code error;
    if (programFolder.empty() || !std::filesystem::is_regular_file(path, error))
        return {};
    return Utf8FromPath(path);
}

}  // namespace relief::cli
