#pragma once

// The public BMP suite (folders g, q and b), which the tests that read it skip when it is
// absent.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "picture.h"

namespace relief::test {

/// Where the suite lies.
std::filesystem::path CorpusFolder();

/// The little-endian field of `size` bytes at `at`.
std::uint32_t Field(const std::string& bytes, std::size_t at, int size);

/// The pixels of an uncompressed file with a 40-byte header and 1, 4, 8 or 24 bits per
/// pixel, read straight from its bytes: the reference the decoder is held to.
TPicture8 ReferenceDecode(const std::string& bytes);

/// The largest difference of a component between two pictures over the area they share.
int LargestDifference(const TPicture8& a, const TPicture8& b);

/// Loads a file that may be refused: the picture, or the refusal's text.
std::optional<TPicture8> TryLoad(const std::filesystem::path& path, std::string& refusal);

}  // namespace relief::test

#define SKIP_WITHOUT_CORPUS()                                                                \
    if (!std::filesystem::is_directory(relief::test::CorpusFolder() / "g")) {                \
        GTEST_SKIP() << "no BMP corpus at " << relief::test::CorpusFolder()                  \
                     << " (configure with -DRELIEFDXF_BMPSUITE_DIR=... to run these tests)"; \
    }
