#pragma once

#include <cstdint>
#include <string>

#include "picture.h"
#include "relief_settings.h"

namespace relief {

/// What an export wrote.
struct TExportResult {
    std::int64_t entities = 0;
};

/// Writes the drawing of `picture` in the settings' mode to `outputPath`: the template's copy,
/// the scan's entities, the trailer. The drawing replaces the output only when complete.
/// Throws TProgramMessage (one of the program's own messages), TConversionError or TFileError;
/// on any of them a previous output is left as it was.
TExportResult RunExport(const TReliefSettings& settings, const TPicture8& picture, int pictureWidth,
                        int pictureHeight, const std::string& outputPath,
                        const std::string& templatePath);

}  // namespace relief
