// Pictures the browser decodes, and 16-bit PNGs, which the browser only inflates: the rest
// is the core's, as in every front end, so that the page draws what the command line draws.
#include "other_pictures.h"

#include <emscripten/bind.h>

#include <optional>

#include "exif_orientation.h"
#include "oriented_picture.h"
#include "picture_loader.h"
#include "png16_decoder.h"
#include "relief_api.h"

using emscripten::val;

namespace relief::web {
namespace {

// The last other picture opened in this worker.
std::string name;
int orientation = 1;
std::optional<TPng16Pixels> png16;
std::exception_ptr png16Failure;

val Bytes(const std::string& bytes) {
    return val(emscripten::typed_memory_view(bytes.size(),
                                             reinterpret_cast<const unsigned char*>(bytes.data())))
        .call<val>("slice");
}

/// Takes the next inflated bytes of the 16-bit PNG; false once they cannot make a picture.
bool TakePng16(std::string inflated) {
    if (!png16 || png16Failure)
        return false;
    try {
        png16->Take(inflated);
        return true;
    } catch (...) {
        png16Failure = std::current_exception();
        return false;
    }
}

/// The 16-bit PNG once its image data has all been inflated; `sound` false when the browser
/// found the zlib stream damaged, unfinished or followed by other bytes.
val FinishPng16(bool sound) {
    try {
        if (!png16)
            throw std::logic_error("no 16-bit PNG is being opened");
        try {
            if (png16Failure)
                std::rethrow_exception(png16Failure);
            if (!sound)
                throw TPngFault(kPng16CorruptData, kPng16CorruptDataRussian);
            TPicture8 decoded = png16->Picture();
            png16.reset();
            return Opened(Upright(std::move(decoded)));
        } catch (const TPngFault& fault) {
            png16.reset();
            FailPictureLoad(name, fault.what());
        }
    } catch (...) {
        return Failure(std::current_exception(), ".", "Рисунок " + name + " не открыт");
    }
}

}  // namespace

val OtherPicture(std::string_view bytes, const std::string& pictureName) {
    name = pictureName;
    png16.reset();
    png16Failure = nullptr;
    TMemoryBytes memory(bytes);
    const TExifOrientation exif = ReadExifOrientation(memory);
    orientation = exif.orientation;
    val result = val::object();
    result.set("ok", false);
    result.set("other", true);
    result.set("orientation", orientation);
    val unturning = val::array();
    for (const TBytePatch& patch : exif.unturning) {
        val piece = val::object();
        piece.set("at", static_cast<double>(patch.at));
        piece.set("bytes", Bytes(patch.bytes));
        unturning.call<void>("push", piece);
    }
    result.set("unturning", unturning);
    std::optional<TPng16Layout> layout;
    try {
        layout = ReadPng16Layout(memory);
    } catch (const TPngFault& fault) {
        FailPictureLoad(name, fault.what());
    }
    if (layout) {
        CheckPicturePixelCount(layout->width, layout->height, memory.Size(), name);
        png16.emplace(*layout);
        val places = val::array();
        for (const TByteRange& range : layout->imageData) {
            val place = val::array();
            place.call<void>("push", static_cast<double>(range.at));
            place.call<void>("push", static_cast<double>(range.size));
            places.call<void>("push", place);
        }
        result.set("png16", places);
    }
    return result;
}

TPicture8 Upright(TPicture8 decoded) {
    return Oriented(std::move(decoded), orientation);
}

}  // namespace relief::web

EMSCRIPTEN_BINDINGS(reliefdxf_other_pictures) {
    using namespace relief::web;
    emscripten::function("takePng16", &TakePng16);
    emscripten::function("finishPng16", &FinishPng16);
}
