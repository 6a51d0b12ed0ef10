// Times every export mode against writing the same bytes plainly to the same folder, picture
// loading against reading the file, and the real format against the C library's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "extended_bench.h"
#include "large_pages.h"
#include "load_bench.h"
#include "measure.h"
#include "mesh_bench.h"
#include "platform.h"
#include "relief_settings.h"
#include "render_bench.h"
#include "run_export.h"
#include "synthetic_picture.h"

namespace fs = std::filesystem;

namespace relief::bench {
namespace {

// The defaults quoted here repeat those of TOptions, so both must change together.
constexpr const char* kUsage =
    "Usage: reliefdxf-bench [--size WxH] [--folder DIR] [--repeat N] [--disk-repeat N]\n"
    "                       [--modes LIST] [--sections LIST]\n"
    "  --size WxH       synthetic picture size (default 4000x3000)\n"
    "  --folder DIR     where the drawings and the baseline files are written (default: the\n"
    "                   system's temporary folder)\n"
    "  --repeat N       pairs of runs measured for each row; medians are printed (default 5)\n"
    "  --disk-repeat N  the same for the rows timed until the bytes are on the disk (default 3)\n"
    "  --modes LIST     any of lines,points,bw separated by commas (default: all)\n"
    "  --sections LIST  any of exports,disk,load,cli,render,format,mesh,extended separated by\n"
    "                   commas\n"
    "                   (default: all)\n"
    "Google Benchmark options (--benchmark_filter=...) apply to the format section.\n";

// Without options every section and every mode runs. The flags pick the sections, while `modes`
// stays text that TimeExports searches for each mode's name.
struct TOptions {
    int width = 4000;
    int height = 3000;
    fs::path folder = fs::temp_directory_path();
    int repeat = 5;
    int diskRepeat = 3;
    std::string modes = "lines,points,bw";
    bool exports = true;
    bool disk = true;
    bool load = true;
    bool render = true;
    bool format = true;
    bool mesh = true;
    bool cli = true;
    bool extended = true;
};

// Reads name and value pairs over the defaults. False means that the usage text is due; `options`
// may then be partly changed.
bool ParseOptions(int argc, char** argv, TOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Every option takes a value, so a lone last word, `--help` for instance, is refused here
        // before its name is looked at.
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2)
                return false;
            if (options.width < 1 || options.height < 1)
                return false;
        } else if (name == "--folder") {
            options.folder = value;
        } else if (name == "--repeat") {
            options.repeat = std::atoi(value.c_str());
            if (options.repeat < 1)
                return false;
        } else if (name == "--disk-repeat") {
            options.diskRepeat = std::atoi(value.c_str());
            if (options.diskRepeat < 1)
                return false;
        } else if (name == "--modes") {
            options.modes = value;
        } else if (name == "--sections") {
            // Each flag is overwritten, so naming some sections turns the others off: `--sections
            // disk,mesh` leaves just those two on. The names are looked for anywhere in the text,
            // so their order and separators do not matter.
            options.exports = value.find("exports") != std::string::npos;
            options.disk = value.find("disk") != std::string::npos;
            options.load = value.find("load") != std::string::npos;
            options.render = value.find("render") != std::string::npos;
            options.format = value.find("format") != std::string::npos;
            options.mesh = value.find("mesh") != std::string::npos;
            options.cli = value.find("cli") != std::string::npos;
            options.extended = value.find("extended") != std::string::npos;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Sorts its own copy, so the caller's list keeps its order. An even count gives the mean of the
// middle two: 1, 2, 3, 10 gives 2.5. The list must not be empty, which repeat counts of at least 1
// ensure.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Mebibytes(std::int64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

/// Times `task` and `baseline` `repeat` times each, in pairs whose order alternates (the task
/// first in the first pair), every run after the disks have settled so that both meet the same
/// state of the machine. With `untilOnDisk` the clock runs until the bytes are on the disk.
TMeasurement MeasurePairs(int repeat, const TTimed& task, const TTimed& baseline,
                          bool untilOnDisk) {
    // One timed run. The clean-up comes after the clock has stopped, so deleting a large file is
    // not counted, and the settling before the start keeps earlier writes from being charged to
    // this run.
    auto seconds = [untilOnDisk](const TTimed& timed) {
        SettleDisks();
        const auto start = std::chrono::steady_clock::now();
        timed.run();
        if (untilOnDisk)
            SettleDisks();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        timed.cleanUp();
        return elapsed;
    };
    std::vector<double> taskSeconds;
    std::vector<double> baselineSeconds;
    std::vector<double> ratios;
    for (int i = 0; i < repeat; ++i) {
        // Even rounds start with the task. The very first run must be the task's, because some
        // baselines write as many bytes as the task's clean-up has just measured. With three
        // rounds the order is task, baseline, baseline, task, task, baseline.
        const bool taskFirst = i % 2 == 0;
        const double first = seconds(taskFirst ? task : baseline);
        const double second = seconds(taskFirst ? baseline : task);
        taskSeconds.push_back(taskFirst ? first : second);
        baselineSeconds.push_back(taskFirst ? second : first);
        // Dividing within the pair compares two runs made close together, so a slow spell of the
        // machine affects both sides.
        ratios.push_back(taskSeconds.back() / baselineSeconds.back());
    }
    // The ratio of the medians and the median of the ratios can differ. Task times 2, 3, 4 against
    // 1, 1, 2 give medians 3 and 1, but pair ratios 2, 3, 2 and so a ratio of 2; the best ratio is
    // 2 / 1 = 2.
    return {Median(taskSeconds), Median(baselineSeconds),
            *std::min_element(taskSeconds.begin(), taskSeconds.end()) /
                *std::min_element(baselineSeconds.begin(), baselineSeconds.end()),
            Median(ratios)};
}

/// Writes `bytes` bytes of text to a new file in large buffered writes and closes it: what
/// any program needs at least to put that many bytes in the folder.
void WritePlainFile(const fs::path& path, std::int64_t bytes, bool newBytes) {
    // Built once, on the first call, and kept for later ones. The modulus 15 is the number of
    // characters in the literal, so its closing null is never written.
    static const std::vector<char> text = [] {
        std::vector<char> block(std::size_t{1} << 20);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = "0123456789.E+\r\n"[i % 15];
        return block;
    }();
    std::vector<char> fresh(newBytes ? text.size() : 0);
    const char* block = newBytes ? fresh.data() : text.data();
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    // Counts down in blocks of a mebibyte, the last one shorter: 2.5 MiB goes as 1, 1 and 0.5.
    // With zero bytes the loop is skipped and an empty file is left.
    for (std::int64_t left = bytes, round = 0; left > 0; ++round) {
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::int64_t>(left, text.size()));
        // The digit changes with each block, from 0 to 9 and round again, and only the part about
        // to be written is set.
        if (newBytes)
            std::memset(fresh.data(), static_cast<int>('0' + round % 10), size);
        if (std::fwrite(block, 1, size, file) != size)
            throw std::runtime_error("cannot write " + path.string());
        left -= static_cast<std::int64_t>(size);
    }
    // The C library may hold the last bytes in its buffer until now, so a full disk can show up
    // first in the closing.
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot close " + path.string());
}

/// Reads the whole file into memory: the least that loading a picture can take.
void ReadAllBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(fs::file_size(path)));
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that did not open or came up short gives fewer bytes than its size, and a timing of
    // it would be worthless, so the run ends with an error.
    if (file.gcount() != static_cast<std::streamsize>(bytes.size()))
        throw std::runtime_error("cannot read " + path.string());
}

// The column widths are the same as in PrintRow and have to change with them.
void PrintHeader(const char* what, const char* seconds) {
    std::printf("%-7s %14s %10s %11s %9s %9s %6s %7s\n", what, "bytes", seconds, "baseline s",
                "MB/s", "peak MiB", "best", "ratio");
}

// Speed is in millions of bytes per second, while memory is in units of 1024 * 1024 bytes. Peak
// memory is asked for at printing time, after the row's runs are over.
void PrintRow(const char* name, std::int64_t bytes, const TMeasurement& measured) {
    std::printf("%-7s %14lld %10.3f %11.3f %9.1f %9.1f %6.2f %7.2f\n", name,
                static_cast<long long>(bytes), measured.seconds, measured.baselineSeconds,
                static_cast<double>(bytes) / measured.seconds / 1e6, Mebibytes(PeakMemoryBytes()),
                measured.bestRatio, measured.ratio);
    // Shows the row at once even when the output goes to a pipe or a file, as the next row may
    // take long.
    std::fflush(stdout);
}

namespace {

// The name serves twice: it is looked for in `--modes` and printed as the row's label.
struct TModeCase {
    const char* name;
    TExportMode mode;
};

/// Each mode's export against the plain write of as many bytes; with `untilOnDisk`, both until
/// their bytes are on the disk.
void TimeExports(const TOptions& options, const TPicture8& picture, bool untilOnDisk, int repeat) {
    // All modes share these two names; each run's clean-up removes its file before the next run
    // starts.
    const fs::path output = options.folder / "reliefdxf-bench-export.dxf";
    const fs::path plain = options.folder / "reliefdxf-bench-baseline.txt";
    PrintHeader(untilOnDisk ? "on disk" : "mode", "export s");
    for (const TModeCase& mode : {TModeCase{"lines", TExportMode::emLineProfiles},
                                  TModeCase{"points", TExportMode::emPixelPoints},
                                  TModeCase{"bw", TExportMode::emThresholdPoints}}) {
        if (options.modes.find(mode.name) == std::string::npos)
            continue;
        // Profiles one pixel apart down to the picture's height; threshold 766 gives every
        // pixel, white included, a point.
        const TReliefSettings settings{.matrixHeight = std::to_string(picture.Height()),
                                       .threshold = "766",
                                       .mode = mode.mode};
        std::int64_t bytes = 0;  // known after the first export, which comes first
        // Reading the settings into a plan is inside the timed part, together with the export
        // itself.
        const TTimed exportRun{
            [&] {
                RunExport(ReadReliefPlan(settings, picture.Width(), picture.Height()), picture,
                          picture.Width(), picture.Height(), output.string(), RELIEFDXF_TEMPLATE);
            },
            [&] {
                // The size has to be read before the file goes. `bytes` is captured by reference,
                // which is how it reaches the plain run.
                bytes = static_cast<std::int64_t>(fs::file_size(output));
                fs::remove(output);
            }};
        // Reads `bytes` when it runs, not when it is built, so it writes as much as the latest
        // export did.
        const TTimed plainRun{[&] { WritePlainFile(plain, bytes); }, [&] { fs::remove(plain); }};
        PrintRow(mode.name, bytes, MeasurePairs(repeat, exportRun, plainRun, untilOnDisk));
    }
}

}  // namespace
}  // namespace relief::bench

int main(int argc, char** argv) {
    using namespace relief::bench;
    // Takes the library's own options out of argc and argv first; left there, ParseOptions would
    // refuse them as unknown.
    benchmark::Initialize(&argc, argv);
    // The memory settings come before the picture is made, so that its allocation already falls
    // under them.
    UseFreshMemoryForLargeBlocks();
    // Pictures and buffers take their memory as the programs' own do.
    relief::platform::UseLargePagesForBlocks();
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Any section's exception ends the whole run with status 1 and its message; sections already
    // finished have printed their rows.
    try {
        const relief::TPicture8 picture = MakePhotoLikePicture(options.width, options.height);
        // The product is widened to 64 bits before multiplying, since large sizes would overflow
        // an int. The default 4000 x 3000 gives 36,000,000 bytes, printed as 34.3 MiB.
        std::printf("picture %d x %d (%.1f MiB decoded), folder %s, %d pairs, load average %.2f\n",
                    options.width, options.height,
                    Mebibytes(std::int64_t{options.width} * options.height * 3),
                    options.folder.string().c_str(), options.repeat, LoadAverage());
        // Gives a starting figure against which the peak column of the later rows can be read.
        std::printf("peak memory before any export: %.1f MiB\n", Mebibytes(PeakMemoryBytes()));
        if (options.exports)
            TimeExports(options, picture, false, options.repeat);
        if (options.disk)
            TimeExports(options, picture, true, options.diskRepeat);
        if (options.load)
            TimeLoading(options.folder, options.repeat, picture);
        if (options.cli)
            TimeWholeCommandLine(options.folder, options.repeat, picture, RELIEFDXF_CLI);
        if (options.mesh)
            TimeMeshExports(options.folder, picture, options.repeat);
        if (options.render)
            TimeRendering(picture, options.repeat);
        if (options.extended)
            TimeProfileRows(options.repeat);
        std::printf("load average after: %.2f\n", LoadAverage());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "reliefdxf-bench: %s\n", error.what());
        return 1;
    }
    // Google Benchmark runs its registered functions last, after the tables, and applies its
    // filter only here.
    if (options.format)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
