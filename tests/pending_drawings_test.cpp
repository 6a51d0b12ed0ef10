// Pending drawings as the system offers them, on every system: nothing appears until the
// drawing is complete, an interruption removes whatever has a name, drawings being written
// share their disk's room, and the next run removes what a killed run left.
#include "pending_drawings.h"

#include <gtest/gtest.h>

#include <chrono>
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

// A killed run leaves its drawing under a temporary name, with the mark its writer gave it; the
// next run to the same output removes it, and nothing else: not another output's, not a folder,
// a link or a pipe, not another user's, nothing written since the run began, not the drawing of
// a run that still writes it, however long ago it last wrote, not a file that only has the
// name, and not one the run reads.
TEST(PendingDrawingsTest, TheNextRunRemovesLeftoversOfItsOutputAndNothingElse) {
    test::TTempFolder folder;
    WriteFile(folder / "probe", "");
    if (!test::MarkAsLeftover(folder / "probe"))
        GTEST_SKIP() << "this file system keeps no mark, and no leftover is removed from it";
    fs::remove(folder / "probe");
    const std::string target = (folder / "out.dxf").string();
    const auto now = fs::file_time_type::clock::now();
    platform::TSystemPendingDrawings earlier(false);
    const auto stillWritten = earlier.Create({"out.dxf", target}, 4);
    stillWritten->Write("PART", 4);
    ASSERT_EQ(folder.Names(), std::vector<std::string>{"out.dxf.00000000.tmp"});

    enum TKind { kFile, kLater, kFolder, kLink, kPipe, kOtherUsers, kUnmarked, kRead };
    struct TCase {
        std::string name;
        TKind kind;
        bool removed;
    };
    std::vector<TCase> cases = {
        {"out.dxf.00000001.tmp", kFile, true},        {"out.dxf.0000000f.tmp", kFile, true},
        {"out.dxf.00000002.tmp", kLater, false},      {"other.dxf.00000001.tmp", kFile, false},
        {"out.dxf.00000003.tmp", kFolder, false},     {"out.dxf.00000004.tmp", kLink, false},
        {"out.dxf.00000005.tmp", kPipe, false},       {"out.dxf.00000000.tmp", kFile, false},
        {"out.dxf.00000006.tmp", kOtherUsers, false}, {"out.dxf.00000007.tmp", kUnmarked, false},
        {"out.dxf.00000008.tmp", kRead, false},
    };
    // Windows has no pipes in folders, and its C++ library makes no links.
    std::erase_if(cases, [](const TCase& c) {
        return (c.kind == kLink || c.kind == kPipe) && !test::kPosix;
    });
    bool given = false;
    WriteFile(folder / "linked.txt", "LINKED");
    fs::last_write_time(folder / "linked.txt", now - std::chrono::hours(1));
    for (const TCase& c : cases) {
        const fs::path path = folder / c.name;
        switch (c.kind) {
            case kFolder:
                fs::create_directory(path);
                break;
            case kLink:
                fs::create_symlink("linked.txt", path);
                continue;
            case kPipe:
                ASSERT_TRUE(test::MakeFifo(path));
                break;
            case kOtherUsers:
                WriteFile(path, "ANOTHER USER'S");
                ASSERT_TRUE(test::MarkAsLeftover(path));
                given = test::GiveToAnotherUser(path);
                if (!given) {
                    fs::remove(path);
                    continue;
                }
                break;
            case kUnmarked:
                WriteFile(path, "A PICTURE");
                break;
            default:
                if (!fs::exists(path)) {
                    WriteFile(path, "LEFT");
                    ASSERT_TRUE(test::MarkAsLeftover(path));
                }
        }
        // Windows' C library cannot date a folder back; made before the run, it is older anyway.
        std::error_code undated;
        fs::last_write_time(path, now + std::chrono::hours(c.kind == kLater ? 1 : -1), undated);
        if (c.kind != kFolder) {
            ASSERT_FALSE(undated) << c.name << ": " << undated.message();
        }
    }

    platform::TSystemPendingDrawings drawings;
    drawings.KeepRead((folder / "out.dxf.00000008.tmp").string());
    const auto drawing = drawings.Create({"out.dxf", target}, 3);
    drawing->Write("NEW", 3);
    drawing->Commit();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == kOtherUsers && !given)
            continue;
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / c.name)), !c.removed);
    }
    EXPECT_EQ(ReadFile(folder / "linked.txt"), "LINKED");
    EXPECT_EQ(ReadFile(folder / "out.dxf"), "NEW");
}

// The temporary name fits wherever the output's does: a name too long for its number is cut
// short, at a character's start.
TEST(PendingDrawingsTest, TemporaryNamesFitWhereTheOutputsNameFits) {
    auto letters = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "л";  // two bytes
        return text;
    };
    const std::string a242(242, 'a');
    const struct {
        std::string target;
        std::string temporary;
    } cases[] = {
        {"dir/out.dxf", "dir/out.dxf.0000000a.tmp"},
        {"dir/" + a242, "dir/" + a242 + ".0000000a.tmp"},
        {"dir/" + a242 + "b", "dir/" + a242 + ".0000000a.tmp"},
        {a242 + std::string(13, 'b'), a242 + ".0000000a.tmp"},
        // The 242nd byte is the first half of a letter.
        {"/d/a" + letters(127), "/d/a" + letters(120) + ".0000000a.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.size());
        EXPECT_EQ(TemporaryNameFor(c.target, 10), c.temporary);
    }
}

// An output named as long as a name may be is written and then replaced, by either kind of
// drawing and by the core's own.
TEST(PendingDrawingsTest, AnOutputOfTheLongestNameCanBeReplaced) {
    test::TTempFolder folder;
    for (const std::size_t length : {243, 255}) {
        const std::string name = std::string(length - 5, 'a') + "+.dxf";
        const TOutputTarget output{name, (folder / name).string()};
        for (const int kind : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(length) + " bytes, kind " + std::to_string(kind));
            for (const std::string text : {"FIRST", "NEXT"}) {
                try {
                    if (kind == 2) {
                        TOutputFile file(output, 0);
                        file.Write(text.data(), text.size());
                        file.Commit();
                    } else {
                        platform::TSystemPendingDrawings drawings(kind == 0);
                        const auto drawing = drawings.Create(output, 0);
                        drawing->Write(text.data(), text.size());
                        drawing->Commit();
                    }
                } catch (const TFileError& error) {
                    ADD_FAILURE() << text << ": " << error.what();
                }
                EXPECT_EQ(ReadFile(folder / name), text);
            }
            fs::remove(folder / name);
            EXPECT_TRUE(folder.Names().empty());
        }
    }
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
