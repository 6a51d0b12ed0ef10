/*
 * Measures STL exports of one picture against a plain write of as many bytes, and prints a row for
 * each case. The two sides share `bytes` by reference: after an export its second lambda stores
 * the size of the file just made, and the plain write takes that as its length. Each side also
 * removes the file it wrote.
 */
#include "mesh_bench.h"

#include "measure.h"
#include "stl_mesh.h"

namespace fs = std::filesystem;

namespace relief::bench {
namespace {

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
    const TTimed plainRun{[&] { WritePlainFile(plain, bytes); }, [&] { fs::remove(plain); }};
    for (const TMeshCase& c : cases) {
        const TTimed exportRun{[&] {
                                   RunMeshExport(
                                       ReadReliefPlan({}, picture.Width(), picture.Height()),
                                       c.options, picture, output.string());
                               },
                               [&] {
                                   // The size has to be read before the file goes; the plain write
                                   // that follows in the pair depends on it.
                                   bytes = static_cast<std::int64_t>(fs::file_size(output));
                                   fs::remove(output);
                               }};
        PrintRow(c.name, bytes, MeasurePairs(repeat, exportRun, plainRun, false));
    }
    // As many bytes as the surface, each new: how near any writer of new bytes comes.
    bytes = StlFileBytes(MeshTriangleCount(picture.Width(), picture.Height(), {}));
    const TTimed newBytes{[&] { WritePlainFile(output, bytes, true); },
                          [&] { fs::remove(output); }};
    // `plainRun` sees the `bytes` computed just above, so both sides write the same length.
    PrintRow("new", bytes, MeasurePairs(repeat, newBytes, plainRun, false));
}

}  // namespace relief::bench
