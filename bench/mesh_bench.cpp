#include "mesh_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform.h"
#include "stl_mesh.h"

namespace fs = std::filesystem;

namespace relief::bench {
namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// Seconds of `run`, started after the disks have settled; `cleanUp` runs off the clock.
double Seconds(const std::function<void()>& run, const std::function<void()>& cleanUp) {
    SettleDisks();
    const auto start = std::chrono::steady_clock::now();
    run();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cleanUp();
    return elapsed;
}

/// Writes `bytes` bytes to a new file in 1 MiB fwrite calls and closes it: the least any
/// program pays to put that many bytes in the folder.
void WritePlain(const fs::path& path, std::int64_t bytes) {
    static const std::vector<char> block(std::size_t{1} << 20, '\x3f');
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    for (std::int64_t left = bytes; left > 0;) {
        const auto size = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        if (std::fwrite(block.data(), 1, size, file) != size)
            throw std::runtime_error("cannot write " + path.string());
        left -= static_cast<std::int64_t>(size);
    }
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot close " + path.string());
}

struct TMeshCase {
    const char* name;
    TMeshOptions options;
};

}  // namespace

void TimeMeshExports(const fs::path& folder, const TPicture8& picture, int repeat) {
    const fs::path output = folder / "reliefdxf-bench-mesh.stl";
    const fs::path plain = folder / "reliefdxf-bench-baseline.bin";
    std::printf("%-7s %14s %10s %11s %9s %9s %6s %7s\n", "mesh", "bytes", "export s", "baseline s",
                "MB/s", "peak MiB", "best", "ratio");
    const TMeshCase cases[] = {
        {"surface", {}}, {"solid", {1, TFixed4{50000}}}, {"step 4", {4, TFixed4{50000}}}};
    for (const TMeshCase& c : cases) {
        std::int64_t bytes = 0;
        auto exportRun = [&] { RunMeshExport({}, c.options, picture, output.string()); };
        auto exportCleanUp = [&] {
            bytes = static_cast<std::int64_t>(fs::file_size(output));
            fs::remove(output);
        };
        auto plainRun = [&] { WritePlain(plain, bytes); };
        auto plainCleanUp = [&] { fs::remove(plain); };
        // Pairs in alternating order, the export first so that its size is known.
        std::vector<double> exportSeconds;
        std::vector<double> plainSeconds;
        std::vector<double> ratios;
        for (int i = 0; i < repeat; ++i) {
            const bool exportFirst = i % 2 == 0;
            double first =
                exportFirst ? Seconds(exportRun, exportCleanUp) : Seconds(plainRun, plainCleanUp);
            double second =
                exportFirst ? Seconds(plainRun, plainCleanUp) : Seconds(exportRun, exportCleanUp);
            exportSeconds.push_back(exportFirst ? first : second);
            plainSeconds.push_back(exportFirst ? second : first);
            ratios.push_back(exportSeconds.back() / plainSeconds.back());
        }
        const double seconds = Median(exportSeconds);
        std::printf("%-7s %14lld %10.3f %11.3f %9.1f %9.1f %6.2f %7.2f\n", c.name,
                    static_cast<long long>(bytes), seconds, Median(plainSeconds),
                    static_cast<double>(bytes) / seconds / 1e6,
                    static_cast<double>(PeakMemoryBytes()) / (1024.0 * 1024.0),
                    *std::min_element(exportSeconds.begin(), exportSeconds.end()) /
                        *std::min_element(plainSeconds.begin(), plainSeconds.end()),
                    Median(ratios));
        std::fflush(stdout);
    }
}

}  // namespace relief::bench
