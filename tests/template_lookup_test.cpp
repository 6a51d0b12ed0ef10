/*
 * Pins down which or.dxf FindTemplate returns when given the program's folder. The fixture creates
 * that folder and the shared one, without a template, inside a fresh temporary folder for each
 * test. One test then adds the file in one place or both and compares the returned path; the other
 * adds none and compares the whole error message.
 */
#include "template_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "errors.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

// An installed layout: the program in <root>/bin, the packaged template in
// <root>/share/reliefdxf; the Cyrillic folder checks that paths stay UTF-8 both ways.
class TemplateLookupTest : public testing::Test {
  protected:
    // Declared first because the three paths below are initialised from it, in declaration order.
    test::TTempFolder folder_;
    fs::path root_ = folder_ / "станок";
    fs::path bin_ = root_ / "bin";
    fs::path shared_ = root_ / "share" / "reliefdxf";

    void SetUp() override {
        fs::create_directories(bin_);
        fs::create_directories(shared_);
    }
    // Goes through u8string() because string() would use the system's narrow encoding on Windows,
    // which may not hold the Cyrillic name.
    static std::string Utf8(const fs::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
};

TEST_F(TemplateLookupTest, BesideTheProgramFirstThenTheSharedFolder) {
    const struct {
        const char* name;
        bool beside;
        bool shared;
        bool expectBeside;
    } cases[] = {
        {"both: the user's own beside the program wins", true, true, true},
        {"beside only: the build folder", true, false, true},
        {"shared only: the installed package", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one pair of folders, so a template left by the case before must go
        // first; removing an absent file is no error.
        fs::remove(bin_ / "or.dxf");
        fs::remove(shared_ / "or.dxf");
        if (c.beside)
            test::WriteFile(bin_ / "or.dxf", "  0\n");
        if (c.shared)
            test::WriteFile(shared_ / "or.dxf", "  0\n");
        EXPECT_EQ(FindTemplate(Utf8(bin_)),
                  Utf8(c.expectBeside ? bin_ / "or.dxf" : shared_ / "or.dxf"));
    }
}

TEST_F(TemplateLookupTest, NeitherNamesBothPlaces) {
    try {
        FindTemplate(Utf8(bin_));
        FAIL() << "no template should be found";
    } catch (const TFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot find the template 'or.dxf': it is neither at '" + Utf8(bin_ / "or.dxf") +
                      "' nor at '" + Utf8(shared_ / "or.dxf") + "'");
    }
}

}  // namespace
}  // namespace relief
