/*
 * Hands out shared byte blocks from the functions installed in gMemory, or from new[].
 */
#include "block_memory.h"

namespace relief {
namespace {

TBlockMemory gMemory;

}  // namespace

void UseBlockMemory(TBlockMemory memory) {
    gMemory = memory;
}

std::shared_ptr<char[]> AllocateBlock(std::size_t bytes) {
    const TBlockMemory memory = gMemory;
    if (memory.allocate && memory.release) {
        if (void* block = memory.allocate(bytes)) {
            // The deleter keeps its own release function and size, so a later UseBlockMemory does
            // not change how this block is freed.
            return std::shared_ptr<char[]>(
                static_cast<char*>(block),
                [release = memory.release, bytes](char* p) { release(p, bytes); });
        }
    }
    return std::shared_ptr<char[]>(new char[bytes]);
}

}  // namespace relief
