// Pending drawings as the system offers them, on every system: nothing appears until the
// drawing is complete, an interruption removes whatever has a name, and drawings being
// written share their disk's room.
#include "pending_drawings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "errors.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

using test::ReadFile;
using test::WriteFile;

TEST(PendingDrawingsTest, EitherKindLeavesNothingUntilCommittedThenReplacesTheTarget) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        test::TTempFolder folder;
        WriteFile(folder / "out.dxf", "OLD");
        fs::permissions(folder / "out.dxf", fs::perms::owner_read | fs::perms::owner_write);
        platform::TSystemPendingDrawings drawings(unnamed);
        const TOutputTarget output{"out.dxf", (folder / "out.dxf").string()};
        {
            const auto abandoned = drawings.Create(output, 3);
            abandoned->Write("NEW", 3);
        }
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.dxf"});
        EXPECT_EQ(ReadFile(folder / "out.dxf"), "OLD");
        const auto drawing = drawings.Create(output, 3);
        drawing->Write("NEW", 3);
        drawing->Commit();
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.dxf"});
        EXPECT_EQ(ReadFile(folder / "out.dxf"), "NEW");
        // Windows keeps no more than whether a file is read-only.
        if (test::kPosix) {
            EXPECT_EQ(fs::status(folder / "out.dxf").permissions(),
                      fs::perms::owner_read | fs::perms::owner_write);
        }
    }
}

// Drawings being written on one file system share its room: one that would fit alone is refused
// while another holds the room, with what that one still needs, and fits once it is done.
TEST(PendingDrawingsTest, DrawingsShareTheirFileSystemsRoom) {
    test::TTempFolder folder;
    const auto share = static_cast<std::int64_t>(fs::space(folder.Path()).available / 10 * 6);
    platform::TSystemPendingDrawings drawings;
    const TOutputTarget first{"first.dxf", (folder / "first.dxf").string()};
    const TOutputTarget second{"second.dxf", (folder / "second.dxf").string()};
    auto holding = drawings.Create(first, share);
    try {
        drawings.Create(second, share);
        ADD_FAILURE() << "both reserved";
    } catch (const TFileError& error) {
        const std::regex message(
            "Cannot write 'second.dxf': the drawing takes .* bytes\\) and its disk has .* free, "
            ".* of it for the drawings still being written");
        EXPECT_TRUE(std::regex_match(error.what(), message)) << error.what();
    }
    holding.reset();
    EXPECT_NO_THROW(drawings.Create(second, share));
}

// An interruption removes the files while other threads still write them: a file Windows
// will not remove while open would stay behind.
TEST(PendingDrawingsTest, ANamedTemporaryFileCanBeRemovedWhileItIsWritten) {
    test::TTempFolder folder;
    platform::TSystemPendingDrawings drawings(false);
    auto drawing = drawings.Create({"out.dxf", (folder / "out.dxf").string()}, 11);
    drawing->Write("PARTIAL", 7);
    const std::vector<std::string> names = folder.Names();
    ASSERT_EQ(names.size(), 1u);
    std::error_code error;
    EXPECT_TRUE(fs::remove(folder / names[0], error)) << error.message();
    drawing->Write("MORE", 4);
    drawing.reset();
    EXPECT_TRUE(folder.Names().empty());
}

TEST(PendingDrawingsDeathTest, EndingTheProcessRemovesNamedTemporaryFiles) {
    if (!test::kPosix)
        GTEST_SKIP() << "a death test on Windows runs in a new process, which shares none of "
                        "this one's files";
    test::TTempFolder folder;
    platform::TSystemPendingDrawings drawings(false);
    const auto drawing = drawings.Create({"out.dxf", (folder / "out.dxf").string()}, 7);
    drawing->Write("PARTIAL", 7);
    ASSERT_EQ(folder.Names().size(), 1u);
    EXPECT_EXIT(drawings.RemoveAllAndExit(143), testing::ExitedWithCode(143), "");
    EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace relief
