// The page's texts that are the window's own: the figures under the view, the height preview,
// the status line after an export, and the messages of failures.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "errors.h"
#include "numbers.h"
#include "output_name.h"
#include "picture_loader.h"
#include "relief_api.h"
#include "stl_mesh.h"
#include "view_figures.h"

using emscripten::val;

namespace relief::web {
namespace {

std::string Plural(std::int64_t count, const char* one, const char* few, const char* many) {
    const std::int64_t lastTwo = count % 100;
    const std::int64_t last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

std::string Duration(double seconds, const std::string& separator) {
    char text[32];
    if (seconds < 1) {
        std::snprintf(text, sizeof text, "%ld мс", std::max(1L, std::lround(seconds * 1000)));
        return text;
    }
    if (seconds < 60) {
        std::snprintf(text, sizeof text, seconds < 10 ? "%.2f" : "%.1f", seconds);
        std::string number = text;
        if (const auto point = number.find('.'); point != std::string::npos)
            number.replace(point, 1, separator);
        return number + " с";
    }
    const long total = static_cast<long>(seconds + 0.5);
    return std::to_string(total / 60) + " мин " + std::to_string(total % 60) + " с";
}

/// The caption of a box the view names when it cannot use its text.
std::string Caption(const std::string& field) {
    if (field == "maxDepth")
        return "МАХ глубина/высота";
    if (field == "scale")
        return "масштаб";
    if (field == "matrixHeight")
        return "высота матрицы";
    if (field == "lineStep")
        return "шаг между строками";
    return "граница";
}

val PictureFailure(std::string name) {
    try {
        FailPictureLoad(name, "it is not a picture in a format this program reads");
    } catch (...) {
        return Failure(std::current_exception());
    }
}

std::string FigureLines(bool hasPicture, bool hasView, double profiles, double profileEvery,
                        double lastProfile, std::string exported, val problemFields,
                        std::string separator) {
    if (!hasPicture)
        return "откройте рисунок, чтобы увидеть рельеф";
    if (!hasView)
        return "рельеф строится…";
    std::string text = ReliefFiguresText(profiles, profileEvery, lastProfile, separator);
    text += "\n" + (exported.empty() ? std::string("экспорт: считается…") : exported);
    const auto fields = emscripten::vecFromJSArray<std::string>(problemFields);
    if (!fields.empty()) {
        text += "\nне применено, исправьте: ";
        for (std::size_t i = 0; i < fields.size(); ++i)
            text += (i ? ", " : "") + Caption(fields[i]);
    }
    return text;
}

std::string ExportSummary(std::string name, double entities, double bytes, double seconds,
                          std::string separator) {
    const auto count = static_cast<std::int64_t>(entities);
    const auto size = static_cast<std::int64_t>(bytes);
    const std::string sizeText =
        size < 1000 ? std::to_string(size) + " " + Plural(size, "байт", "байта", "байт")
                    : ByteSize(size, separator);
    return "Записан " + name + ": " + std::to_string(count) + " " +
           Plural(count, "примитив", "примитива", "примитивов") + ", " + sizeText + ", за " +
           Duration(seconds, separator);
}

std::string OutputName(std::string pictureName, bool mesh) {
    return mesh ? DeriveMeshPath(pictureName) : DeriveOutputPath(pictureName);
}

std::string TooLargeToDownload(double bytes, std::string separator) {
    const auto size = static_cast<std::int64_t>(bytes);
    return "Чертёж займёт " + ByteSize(size, separator) + " (" + std::to_string(size) +
           " байт): такой большой файл страница записывает только в файл на диске, а этот "
           "браузер не даёт его выбрать.\nОткройте страницу в Chrome или Edge либо уменьшите "
           "чертёж (масштаб, шаг между строками, шаг сетки).";
}

std::string NoRoomInStorage(double bytes, double room, std::string separator) {
    const auto size = static_cast<std::int64_t>(bytes);
    return "Чертёж займёт " + ByteSize(size, separator) + " (" + std::to_string(size) +
           " байт), а хранилище браузера, через которое он пишется в файл, примет не более " +
           ByteSize(static_cast<std::int64_t>(room), separator) +
           ".\nОсвободите место на диске или уменьшите чертёж.";
}

val PreviewText(int colorSum, std::string maxDepth, bool convex, std::string separator) {
    const val number = PreviewNumber(colorSum, maxDepth, convex, separator);
    val result = val::object();
    if (number["ok"].as<bool>()) {
        result.set("text", "Высота:" + number["height"].as<std::string>() + " мм");
        result.set("tooltip", std::string());
    } else {
        // Said in place, without a box: the user is most likely typing a new depth.
        result.set("text", std::string("Высота: глубина?"));
        result.set("tooltip", number["text"]);
    }
    return result;
}

/// What the mesh export would write, as the figures under the view say it, and its bytes.
val MeshFigures(val settings) {
    const val measured = MeasureMesh(settings);
    val result = val::object();
    result.set("ok", measured["ok"]);
    if (measured["ok"].as<bool>()) {
        result.set("bytes", measured["bytes"]);
        result.set("text", "экспорт: STL, треугольников: " +
                               std::to_string(
                                   static_cast<std::uint64_t>(measured["triangles"].as<double>())) +
                               ", " + measured["size"].as<std::string>());
    } else {
        const std::string why = measured["text"].as<std::string>();
        result.set("kind", measured["kind"]);
        result.set("text", why);
        result.set("figures", "экспорт: STL не записать. " + why.substr(0, why.find('\n')));
    }
    return result;
}

}  // namespace
}  // namespace relief::web

EMSCRIPTEN_BINDINGS(page_texts) {
    using namespace relief::web;
    emscripten::function("pictureFailure", &PictureFailure);
    emscripten::function("figureLines", &FigureLines);
    emscripten::function("exportSummary", &ExportSummary);
    emscripten::function("outputName", &OutputName);
    emscripten::function("tooLargeToDownload", &TooLargeToDownload);
    emscripten::function("noRoomInStorage", &NoRoomInStorage);
    emscripten::function("previewText", &PreviewText);
    emscripten::function("meshFigures", &MeshFigures);
}
