// Any bytes given as a picture: a picture no larger than the bytes can describe, or a
// TFileError; never a crash, a hang or a huge allocation.
#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "errors.h"
#include "picture_loader.h"
#include "qt_picture_formats.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Picture plug-ins need an application object; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    relief::UseQtPictureFormats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const relief::TPicture8 picture = relief::DecodePicture(bytes, "fuzz");
        const std::int64_t pixels = std::int64_t{picture.Width()} * picture.Height();
        if (pixels >
            std::max<std::int64_t>(std::int64_t{1} << 22, static_cast<std::int64_t>(size) * 1100)) {
            std::fprintf(stderr, "a %d x %d picture from %zu bytes\n", picture.Width(),
                         picture.Height(), size);
            std::abort();
        }
    } catch (const relief::TFileError&) {
    }
    return 0;
}
