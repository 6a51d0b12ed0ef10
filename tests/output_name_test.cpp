#include "output_name.h"

#include <gtest/gtest.h>

namespace relief {
namespace {

TEST(DeriveOutputPathTest, ReplacesTheExtensionWithinThePicturesFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.bmp", "a+.dxf"},
        {"/home/u/лицо.bmp", "/home/u/лицо+.dxf"},
        {"/home/u/face.бмп", "/home/u/face+.dxf"},  // a three-letter extension, six bytes
        {"face.bitmap", "face+.dxf"},
        {"small.jpeg", "small+.dxf"},
        {"a.b.png", "a.b+.dxf"},  // only the last dot
        {"pics/ab", "pics/ab+.dxf"},
        {"ab", "ab+.dxf"},
        {"pics.old/ab", "pics.old/ab+.dxf"},  // a dot in a folder's name
        {"pics/.bmp", "pics/.bmp+.dxf"},      // a leading dot starts a hidden name
        {"pics/a.", "pics/a+.dxf"},
        {"pics/", "pics/+.dxf"},
        {"", "+.dxf"},
    };
    for (const auto& [picture, output] : cases) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(DeriveOutputPath(picture), output);
    }
}

}  // namespace
}  // namespace relief
