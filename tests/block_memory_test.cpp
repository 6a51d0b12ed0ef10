// Blocks of memory for pictures and write buffers, from the heap or from the platform's large
// pages: every byte of every block is the caller's alone, whatever its size.
#include "block_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "large_pages.h"
#include "picture_loader.h"
#include "test_support.h"

namespace relief {
namespace {

/// Puts the heap back when a test has installed other memory.
struct THeapAfterwards {
    ~THeapAfterwards() { UseBlockMemory({}); }
};

/// Fills each block with its own byte, then checks every byte of every block: trimmed or
/// overlapping mappings show as a crash or a wrong byte.
void ExpectBlocksApart(const std::vector<std::size_t>& sizes) {
    std::vector<std::shared_ptr<char[]>> blocks;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        blocks.push_back(AllocateBlock(sizes[i]));
        std::fill_n(blocks.back().get(), sizes[i], static_cast<char>('a' + i));
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const char* block = blocks[i].get();
        const auto wrong = std::find_if(block, block + sizes[i],
                                        [&](char c) { return c != static_cast<char>('a' + i); });
        EXPECT_EQ(wrong, block + sizes[i]) << "block " << i << " of " << sizes[i] << " bytes";
    }
}

const std::vector<std::size_t> kSizes = {
    0, 1, (1u << 20) - 1, 1u << 20, 2u << 20, (2u << 20) + 1, (5u << 20) + 3, 36000000};

TEST(BlockMemoryTest, EveryByteOfEveryBlockIsItsOwn) {
    const THeapAfterwards heap;
    ExpectBlocksApart(kSizes);
    platform::UseLargePagesForBlocks();
    ExpectBlocksApart(kSizes);
    // Taken and given back many times over: blocks that were not unmapped whole would soon
    // leave no room, mapped twice would show above.
    for (int round = 0; round < 200; ++round)
        ExpectBlocksApart({(3u << 20) + 5, 1u << 20});
}

TEST(BlockMemoryTest, MemoryThatRefusesFallsBackToTheHeap) {
    const THeapAfterwards heap;
    static int asked = 0;
    UseBlockMemory({[](std::size_t) -> void* {
                        ++asked;
                        return nullptr;
                    },
                    [](void*, std::size_t) { FAIL() << "nothing of its own to release"; }});
    ExpectBlocksApart({16, 4u << 20});
    EXPECT_EQ(asked, 2);
}

// An odd width puts the last pixel's bytes at the very end of the block.
TEST(BlockMemoryTest, PicturesDecodeIntoLargePagesUnchanged) {
    const THeapAfterwards heap;
    const test::TTempFolder folder;
    TPicture8 stripes(3001, 700);
    for (int y = 0; y < stripes.Height(); ++y) {
        for (int x = 0; x < stripes.Width(); ++x) {
            const auto v = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
            stripes.At(x, y) = {v, static_cast<std::uint8_t>(255 - v),
                                static_cast<std::uint8_t>(x)};
        }
    }
    test::WriteBmp24(folder / "stripes.bmp", stripes);
    platform::UseLargePagesForBlocks();
    const TPicture8 loaded = LoadPicture((folder / "stripes.bmp").string());
    ASSERT_EQ(loaded.Width(), stripes.Width());
    ASSERT_EQ(loaded.Height(), stripes.Height());
    for (int y = 0; y < stripes.Height(); ++y) {
        ASSERT_EQ(0, std::memcmp(loaded.Row(y), stripes.Row(y),
                                 sizeof(TRgb) * static_cast<std::size_t>(stripes.Width())))
            << "row " << y;
    }
}

}  // namespace
}  // namespace relief
