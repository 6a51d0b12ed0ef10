// The page's texts: the figures under the view, the height preview, the status line, and the
// messages only a page needs (a drawing too large for the browser to write).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "counts.h"
#include "export_messages.h"
#include "output_name.h"
#include "picture_loader.h"
#include "relief_api.h"
#include "setting_messages.h"

using emscripten::val;

namespace relief::web {
namespace {

/// A picture the browser could not decode: `known`, when its first bytes are those of a format
/// browsers decode, says its data is at fault, as the command line says it.
val PictureFailure(std::string name, bool known) {
    try {
        if (known) {
            FailPictureLoad(name,
                            "its picture data is corrupt or of a kind this program cannot decode",
                            kCorruptPictureData);
        }
        FailPictureLoad(name, "it is not a picture in a format this program reads");
    } catch (...) {
        return Failure(std::current_exception(), ".", "Рисунок " + name + " не открыт");
    }
}

/// The lines under the relief view: the relief's figures, the export's, and the boxes not
/// applied (named by the page) or what is doubtful about the drawing.
std::string FigureLines(bool hasPicture, bool hasView, double profiles, double profileEvery,
                        double lastProfile, std::string exported, val problemFields,
                        std::string separator) {
    if (!hasPicture)
        return "откройте рисунок, чтобы увидеть рельеф";
    if (!hasView)
        return "рельеф строится…";
    std::string text = ReliefFiguresText(profiles, profileEvery, lastProfile, separator);
    text += "\n" + (exported.empty() ? std::string("экспорт: считается…") : exported);
    std::vector<TSettingField> fields;
    for (const std::string& name : emscripten::vecFromJSArray<std::string>(problemFields))
        fields.push_back(FieldNamed(name));
    if (!fields.empty())
        return text + "\n" + UnappliedBoxesLine(fields);
    std::string warnings;
    for (const TDrawingWarning warning : ViewWarnings())
        warnings += (warnings.empty() ? "" : "; ") + DrawingWarningText(warning);
    return warnings.empty() ? text : text + "\n" + warnings;
}

std::string Summary(std::string name, double count, bool mesh, double bytes, double seconds,
                    std::string separator) {
    return ExportSummary(name, static_cast<std::int64_t>(count),
                         mesh ? TWrittenItems::wiTriangles : TWrittenItems::wiEntities,
                         static_cast<std::int64_t>(bytes), seconds, separator);
}

/// The progress window's line; a negative `drawingBytes` while the whole is not known yet.
std::string ProgressText(double bytesWritten, double drawingBytes, double fraction,
                         double elapsedSeconds, std::string separator) {
    std::optional<std::int64_t> whole;
    if (drawingBytes >= 0)
        whole = static_cast<std::int64_t>(drawingBytes);
    return ExportProgressText(static_cast<std::int64_t>(bytesWritten), whole, fraction,
                              elapsedSeconds, separator);
}

std::string ReadingPictureText() {
    return kReadingPictureText;
}

std::string CancelledSummary(std::string name) {
    return CancelledExportSummary(name);
}

std::string OutputName(std::string pictureName, bool mesh) {
    return mesh ? DeriveMeshPath(pictureName) : DeriveOutputPath(pictureName);
}

std::string SizeInBoth(std::int64_t bytes, const std::string& separator) {
    return ByteSize(bytes, separator) + " (" + std::to_string(bytes) + " байт)";
}

// Both say how to make the drawing smaller.
const char* const kSmaller = "уменьшите чертёж (масштаб, шаг между строками, шаг сетки)";

std::string CannotStream(double bytes, std::string separator) {
    return "Чертёж займёт " + SizeInBoth(static_cast<std::int64_t>(bytes), separator) +
           ": такой большой файл страница пишет на диск по ходу экспорта через свой "
           "сервис-воркер, а он сейчас не работает (страница обновлена без кэша или открыта "
           "в приватном окне).\nОбновите страницу обычным образом или откройте её в обычном "
           "окне либо " +
           kSmaller + ".";
}

std::string NoRoomInStorage(double bytes, double room, std::string separator) {
    return "Чертёж займёт " + SizeInBoth(static_cast<std::int64_t>(bytes), separator) +
           ", а на диске, по оценке браузера, для этой страницы свободно не более " +
           ByteSize(static_cast<std::int64_t>(room), separator) +
           ".\nОсвободите место на диске или " + kSmaller + ".";
}

val PreviewText(int colorSum, std::string maxDepth, bool convex, std::string separator) {
    const val number = PreviewNumber(colorSum, maxDepth, convex, separator);
    val result = val::object();
    if (number["ok"].as<bool>()) {
        result.set("text", "Высота:" + number["height"].as<std::string>() + " мм");
        result.set("tooltip", number["tip"]);
    } else {
        // Said in place, without a box: the user is most likely typing a new depth.
        result.set("text", std::string(kHeightWithoutDepth));
        result.set("tooltip", number["text"]);
    }
    return result;
}

}  // namespace
}  // namespace relief::web

EMSCRIPTEN_BINDINGS(page_texts) {
    using namespace relief::web;
    emscripten::function("pictureFailure", &PictureFailure);
    emscripten::function("figureLines", &FigureLines);
    emscripten::function("exportSummary", &Summary);
    emscripten::function("cancelledSummary", &CancelledSummary);
    emscripten::function("progressText", &ProgressText);
    emscripten::function("readingPictureText", &ReadingPictureText);
    emscripten::function("outputName", &OutputName);
    emscripten::function("cannotStream", &CannotStream);
    emscripten::function("noRoomInStorage", &NoRoomInStorage);
    emscripten::function("previewText", &PreviewText);
}
