#include "bmp_corpus.h"

#include <algorithm>
#include <cstdlib>

#include "errors.h"
#include "picture_loader.h"

namespace fs = std::filesystem;

namespace relief::test {

fs::path CorpusFolder() {
    return RELIEFDXF_BMPSUITE_DIR;
}

std::uint32_t Field(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

TPicture8 ReferenceDecode(const std::string& bytes) {
    const int width = static_cast<std::int32_t>(Field(bytes, 18, 4));
    const int storedHeight = static_cast<std::int32_t>(Field(bytes, 22, 4));
    const int height = std::abs(storedHeight);
    const int bits = static_cast<int>(Field(bytes, 28, 2));
    const std::size_t offset = Field(bytes, 10, 4);
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    TPicture8 picture(width, height);
    for (int y = 0; y < height; ++y) {
        const std::size_t row =
            offset + stride * static_cast<std::size_t>(storedHeight < 0 ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::size_t colour =
                row + static_cast<std::size_t>(x) * 3;  // 24 bits: blue, green, red
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const int index =
                    (static_cast<std::uint8_t>(bytes[row + bit / 8]) >> (8 - bits - bit % 8)) &
                    ((1 << bits) - 1);
                colour = 54 + static_cast<std::size_t>(index) * 4;
            }
            picture.At(x, y) = {static_cast<std::uint8_t>(bytes[colour + 2]),
                                static_cast<std::uint8_t>(bytes[colour + 1]),
                                static_cast<std::uint8_t>(bytes[colour])};
        }
    }
    return picture;
}

int LargestDifference(const TPicture8& a, const TPicture8& b) {
    int largest = 0;
    for (int y = 0; y < std::min(a.Height(), b.Height()); ++y) {
        for (int x = 0; x < std::min(a.Width(), b.Width()); ++x) {
            const TRgb p = a.At(x, y);
            const TRgb q = b.At(x, y);
            largest =
                std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    }
    return largest;
}

std::optional<TPicture8> TryLoad(const fs::path& path, std::string& refusal) {
    try {
        return LoadPicture(path.string());
    } catch (const TFileError& error) {
        refusal = error.what();
        return std::nullopt;
    }
}

}  // namespace relief::test
