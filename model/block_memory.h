#pragma once

#include <cstddef>
#include <memory>

namespace relief {

/// Where blocks of a mebibyte and more come from: a picture's pixels and the write buffers.
/// Each block is written whole soon after it is taken, so a platform may hand out memory whose
/// pages are already in place, in large pages: taking that memory page by page costs more than
/// decoding a picture into it on some systems.
struct TBlockMemory {
    /// A block of `bytes`, or nullptr to take it from the ordinary heap.
    void* (*allocate)(std::size_t bytes) = nullptr;
    /// Gives back a block `allocate` returned, with the size it was asked for.
    void (*release)(void* block, std::size_t bytes) = nullptr;
};

/// From now on blocks come from `memory`. Call at start-up, before any block is taken and any
/// other thread starts; by default they come from the ordinary heap.
void UseBlockMemory(TBlockMemory memory);

/// A block of `bytes` uninitialised bytes, freed with its last owner.
std::shared_ptr<char[]> AllocateBlock(std::size_t bytes);

}  // namespace relief
