#include "output_name.h"

#include <gtest/gtest.h>

namespace relief {
namespace {

TEST(DeriveOutputPathTest, DropsExactlyFourCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.bmp", "a+.dxf"},
        {"face.bitmap", "face.bi+.dxf"},
        {"C:\\pics\\face.bmp", "C:\\pics\\face+.dxf"},
        {"/home/u/лицо.bmp", "/home/u/лицо+.dxf"},
        {"/home/u/face.бмп", "/home/u/face+.dxf"},  // characters, not bytes
        {"ab", "+.dxf"},
        {"", "+.dxf"},
    };
    for (const auto& [picture, output] : cases) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(DeriveOutputPath(picture), output);
    }
}

}  // namespace
}  // namespace relief
