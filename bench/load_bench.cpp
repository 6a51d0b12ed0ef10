/*
 * Times the loading of pictures, and whole runs of the command line, against plainly reading or
 * writing as many bytes. For loading, WriteBmp saves the picture in four BMP layouts, building
 * three of them here from headers, palette and pixel rows, and MeasurePairs sets LoadPicture
 * against ReadAllBytes on the same file. For the command line, one 24-bit file is the input of
 * every run, and the size of the drawing it produces sets the baseline's. Files have fixed names
 * in the given folder, so runs sharing it must not overlap.
 */
#include "load_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "measure.h"
#include "picture_loader.h"
#include "platform.h"
#include "synthetic_picture.h"

namespace fs = std::filesystem;

namespace relief::bench {
namespace {

// Appends the lowest `bytes` bytes, least significant first, whatever the machine's own order:
// 1078 in 4 bytes gives 36 04 00 00 in hexadecimal.
void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

/// A BMP file's headers with a 40-byte info header, bottom-up rows.
std::string Headers(const TPicture8& picture, int bits, int compression, std::size_t pixelBytes,
                    int colours) {
    // Pixels start after 14 + 40 bytes of headers and four bytes per palette colour: 54 without a
    // palette, 1078 with 256 colours.
    const std::uint32_t offset = 54 + 4 * static_cast<std::uint32_t>(colours);
    std::string bmp = "BM";
    Put(bmp, offset + static_cast<std::uint32_t>(pixelBytes), 4);
    Put(bmp, 0, 4);
    Put(bmp, offset, 4);
    Put(bmp, 40, 4);
    Put(bmp, static_cast<std::uint32_t>(picture.Width()), 4);
    // A positive height declares the rows bottom-up, which is why WriteBmp starts from the last
    // row.
    Put(bmp, static_cast<std::uint32_t>(picture.Height()), 4);
    Put(bmp, 1, 2);
    Put(bmp, static_cast<std::uint32_t>(bits), 2);
    Put(bmp, static_cast<std::uint32_t>(compression), 4);
    Put(bmp, static_cast<std::uint32_t>(pixelBytes), 4);
    Put(bmp, 2835, 4);
    Put(bmp, 2835, 4);
    Put(bmp, static_cast<std::uint32_t>(colours), 4);
    Put(bmp, 0, 4);
    return bmp;
}

/// The picture's colours cut to 3 bits of red, 3 of green and 2 of blue: a 256-colour index.
std::uint8_t Index332(TRgb c) {
    // White gives 7 << 5 | 7 << 2 | 3 = 255, and pure red gives 224.
    return static_cast<std::uint8_t>((c.r >> 5) << 5 | (c.g >> 5) << 2 | c.b >> 6);
}

// Entry i is the colour that Index332 maps to i, with each part stretched back to 0..255. Index 37
// has parts 1, 1 and 1, giving red 36, green 36 and blue 85. Blue sits in the lowest byte, so it
// is stored first.
std::string Palette332() {
    std::string palette;
    for (int i = 0; i < 256; ++i) {
        const int r = (i >> 5) * 255 / 7;
        const int g = (i >> 2 & 7) * 255 / 7;
        const int b = (i & 3) * 255 / 3;
        Put(palette, static_cast<std::uint32_t>(b | g << 8 | r << 16), 4);
    }
    return palette;
}

/// The rows of 8-bit indices, run-length coded: repeats of three or more as runs, the rest
/// stored as they are.
std::string Rle8(const std::vector<std::uint8_t>& row) {
    std::string out;
    const std::size_t width = row.size();
    std::size_t x = 0;
    while (x < width) {
        std::size_t same = 1;
        // The length must fit in one byte, so a longer run is split: 300 equal pixels become 255
        // and 45.
        while (x + same < width && same < 255 && row[x + same] == row[x])
            ++same;
        // With fewer than three pixels left no stored run is possible, so they go out one at a
        // time as runs of length 1.
        if (same >= 3 || width - x < 3) {
            const std::size_t count = same >= 3 ? same : 1;
            out += static_cast<char>(count);
            out += static_cast<char>(row[x]);
            x += count;
            continue;
        }
        std::size_t count = 0;
        // Extends the stored run until three equal pixels begin, which are cheaper as a run. In A
        // A B B B it stops at 2, too short to store, so each A becomes a run of 1 and the three
        // B's one run.
        while (x + count < width && count < 255 &&
               !(x + count + 2 < width && row[x + count] == row[x + count + 1] &&
                 row[x + count] == row[x + count + 2]))
            ++count;
        if (count < 3) {  // stored runs hold three pixels at least
            out += static_cast<char>(1);
            out += static_cast<char>(row[x]);
            ++x;
            continue;
        }
        out += '\0';
        out += static_cast<char>(count);
        out.append(reinterpret_cast<const char*>(row.data() + x), count);
        // Stored runs are padded to an even length; the count does not include the padding.
        if (count % 2)
            out += '\0';
        x += count;
    }
    // Marks the end of the row. The length is given because the text consists of null characters,
    // which would otherwise end it at once.
    out += std::string("\0\0", 2);
    return out;
}

enum class TKind { k24, k8, k32, kRle8 };

void WriteBmp(const fs::path& path, const TPicture8& picture, TKind kind) {
    if (kind == TKind::k24)
        return WriteBmp24(path.string(), picture);
    const int width = picture.Width();
    std::string pixels;
    for (int y = picture.Height() - 1; y >= 0; --y) {
        std::vector<std::uint8_t> indices;
        for (int x = 0; x < width; ++x) {
            const TRgb c = picture.At(x, y);
            if (kind == TKind::k32) {
                pixels +=
                    {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r), '\0'};
            } else {
                indices.push_back(Index332(c));
            }
        }
        if (kind == TKind::k8) {
            pixels.append(reinterpret_cast<const char*>(indices.data()), indices.size());
            // Rows are padded to a multiple of four bytes: a width of 4001 needs 3 more, a width
            // of 4000 none. Rows of 32-bit pixels are multiples already.
            pixels.append((4 - width % 4) % 4, '\0');
        } else if (kind == TKind::kRle8) {
            pixels += Rle8(indices);
        }
    }
    // Closes the whole run-length coded picture, once, after the last row's end mark.
    if (kind == TKind::kRle8)
        pixels += std::string("\0\1", 2);
    const bool palette = kind != TKind::k32;
    // The headers are made after the pixels because they state the pixel bytes, which for
    // run-length coding are known only then.
    const std::string bmp = Headers(picture, palette ? 8 : 32, kind == TKind::kRle8 ? 1 : 0,
                                    pixels.size(), palette ? 256 : 0) +
                            (palette ? Palette332() : "") + pixels;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anyone reads it.
    std::ofstream(path, std::ios::binary)
        .write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
}

}  // namespace

void TimeLoading(const fs::path& folder, int repeat, const TPicture8& picture) {
    PrintHeader("load", "load s");
    const fs::path bmp = folder / "reliefdxf-bench-picture.bmp";
    const std::pair<const char*, TKind> kinds[] = {
        {"bmp24", TKind::k24}, {"bmp8", TKind::k8}, {"bmp32", TKind::k32}, {"rle8", TKind::kRle8}};
    for (const auto& [name, kind] : kinds) {
        WriteBmp(bmp, picture, kind);
        ReadAllBytes(bmp);  // the file cache warm for both
        const TMeasurement measured = MeasurePairs(
            repeat, {[&] { benchmark::DoNotOptimize(LoadPicture(bmp.string()).Width()); }},
            {[&] { ReadAllBytes(bmp); }}, false);
        PrintRow(name, static_cast<std::int64_t>(fs::file_size(bmp)), measured);
        fs::remove(bmp);
    }
}

void TimeWholeCommandLine(const fs::path& folder, int repeat, const TPicture8& picture,
                          const std::string& cliPath) {
    const fs::path bmp = folder / "reliefdxf-bench-photo.bmp";
    const fs::path output = folder / "reliefdxf-bench-cli.dxf";
    const fs::path plain = folder / "reliefdxf-bench-baseline.txt";
    WriteBmp24(bmp.string(), picture);
    PrintHeader("cli", "whole s");
    // bw with threshold 766 writes a point for every pixel, as the exports above do.
    const std::pair<const char*, std::vector<std::string>> modes[] = {
        {"points", {"--mode", "points"}}, {"bw", {"--mode", "bw", "--threshold", "766"}}};
    for (const auto& [name, options] : modes) {
        std::vector<std::string> command{cliPath, "--quiet"};
        command.insert(command.end(), options.begin(), options.end());
        command.insert(command.end(), {"-o", output.string(), bmp.string()});
        std::int64_t bytes = 0;  // known after the first run, which is the command line's
        const TTimed whole{
            [&] {
                // A failed run stops the benchmark, since its time would mean nothing.
                if (!RunQuietly(command))
                    throw std::runtime_error("the command line failed on " + bmp.string());
            },
            [&] {
                // Runs after the clock stops and leaves the size for the plain run, which reads
                // the same variable.
                bytes = static_cast<std::int64_t>(fs::file_size(output));
                fs::remove(output);
            }};
        const TTimed plainRun{[&] { WritePlainFile(plain, bytes); }, [&] { fs::remove(plain); }};
        PrintRow(name, bytes, MeasurePairs(repeat, whole, plainRun, false));
    }
    fs::remove(bmp);
}

}  // namespace relief::bench
