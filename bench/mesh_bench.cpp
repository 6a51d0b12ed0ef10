#include "mesh_bench.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "block_memory.h"
#include "measure.h"
#include "stl_mesh.h"

namespace fs = std::filesystem;

namespace relief::bench {
namespace {

/// Writes `bytes` bytes to a new file in 1 MiB fwrite calls, each mebibyte set anew before it
/// goes: the least a writer whose every byte is new (as a mesh's are) can take, where the
/// plain write copies one unchanging mebibyte.
void WriteNewBytes(const fs::path& path, std::int64_t bytes) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const std::shared_ptr<char[]> block = AllocateBlock(kBlock);
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    for (std::int64_t left = bytes, round = 0; left > 0; ++round) {
        const auto size = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(kBlock)));
        std::memset(block.get(), static_cast<int>(round & 0xFF), size);
        if (std::fwrite(block.get(), 1, size, file) != size)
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
    PrintHeader("mesh", "export s");
    const TMeshCase cases[] = {
        {"surface", {}}, {"solid", {1, TFixed4{50000}}}, {"step 4", {4, TFixed4{50000}}}};
    std::int64_t bytes = 0;  // known after the first export of each case, which comes first
    std::int64_t surfaceBytes = 0;
    const TTimed plainRun{[&] { WritePlainFile(plain, bytes); }, [&] { fs::remove(plain); }};
    for (const TMeshCase& c : cases) {
        const TTimed exportRun{[&] { RunMeshExport({}, c.options, picture, output.string()); },
                               [&] {
                                   bytes = static_cast<std::int64_t>(fs::file_size(output));
                                   fs::remove(output);
                               }};
        PrintRow(c.name, bytes, MeasurePairs(repeat, exportRun, plainRun, false));
        surfaceBytes = surfaceBytes == 0 ? bytes : surfaceBytes;
    }
    // As many bytes as the surface, each new: how near any writer of new bytes comes.
    bytes = surfaceBytes;
    const TTimed newBytes{[&] { WriteNewBytes(output, bytes); }, [&] { fs::remove(output); }};
    PrintRow("new", bytes, MeasurePairs(repeat, newBytes, plainRun, false));
}

}  // namespace relief::bench
