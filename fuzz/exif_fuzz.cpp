// Any bytes as a picture file's EXIF orientation and as a 16-bit PNG: an orientation of 1 to 8
// and patches inside the file that leave every entry saying 1; a layout or a TPngFault; never
// a crash, a hang or a read outside the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exif_orientation.h"
#include "oriented_picture.h"
#include "png16_decoder.h"

namespace {

void Check(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void ReadOrientation(std::string file) {
    relief::TMemoryBytes bytes(file);
    const relief::TExifOrientation read = relief::ReadExifOrientation(bytes);
    Check(read.orientation >= 1 && read.orientation <= 8, "an orientation outside 1..8");
    for (const relief::TBytePatch& patch : read.unturning) {
        Check(patch.at >= 0 && patch.at + static_cast<std::int64_t>(patch.bytes.size()) <=
                                   static_cast<std::int64_t>(file.size()),
              "a patch outside the file");
        file.replace(static_cast<std::size_t>(patch.at), patch.bytes.size(), patch.bytes);
    }
    relief::TMemoryBytes patched(file);
    const relief::TExifOrientation again = relief::ReadExifOrientation(patched);
    Check(again.orientation == 1, "a patched file still turned");
    Check(again.unturning.size() == read.unturning.size(), "patches that moved the entries");
    relief::TPicture8 picture(3, 2);
    Check(relief::Oriented(picture, read.orientation).Width() == (read.orientation >= 5 ? 2 : 3),
          "a turn of the wrong size");
}

void ReadPng16(std::string_view file) {
    relief::TMemoryBytes bytes(file);
    try {
        const std::optional<relief::TPng16Layout> layout = relief::ReadPng16Layout(bytes);
        // The rest of the bytes stand for the inflated data, for a picture small enough.
        if (!layout || std::int64_t{layout->width} * layout->height > (1 << 16))
            return;
        relief::TPng16Pixels pixels(*layout);
        pixels.Take(file);
        pixels.Picture();
    } catch (const relief::TPngFault&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadOrientation(std::string(bytes));
    ReadPng16(bytes);
    return 0;
}
