#include <cstddef>
#include <cstdint>
#include <limits>

#include "block_memory.h"
#include "large_pages.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace relief::platform {

#ifdef __linux__
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// Smaller blocks are few and the heap serves them well.
constexpr std::size_t kSmallest = std::size_t{1} << 20;
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // the kernel's number; kernels before 5.14 refuse it
#endif

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

// Each small page is otherwise put in place by a fault of its own when first written, which
// on some virtual machines costs several times the decoding of its bytes: a 36 MB picture
// paid about 0.1 s for it. Large pages take one fault each, and asking for every page at once
// takes none.
void* Allocate(std::size_t bytes) {
    // Beyond any memory, and the rounding below would wrap: the heap refuses such a block.
    if (bytes < kSmallest || bytes > std::numeric_limits<std::size_t>::max() - 2 * kLargePage)
        return nullptr;
    const std::size_t size = Rounded(bytes);
    // Over by one large page, so that a boundary of one lies inside; the rest goes back.
    void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t head = (kLargePage - address % kLargePage) % kLargePage;
    if (head > 0)
        munmap(start, head);
    munmap(start + head + size, kLargePage - head);
    char* block = start + head;
    // Either may be refused (large pages switched off, an older kernel): the block then fills
    // page by page as before.
    madvise(block, size, MADV_HUGEPAGE);
    madvise(block, size, kPopulateWrite);
    return block;
}

void Release(void* block, std::size_t bytes) {
    munmap(block, Rounded(bytes));
}

}  // namespace

void UseLargePagesForBlocks() {
    UseBlockMemory({Allocate, Release});
}
#else
void UseLargePagesForBlocks() {}
#endif

}  // namespace relief::platform
