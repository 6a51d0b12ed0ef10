/*
 * Exports a tiny picture through RunExport and checks the drawing byte for byte where it matters:
 * the template's copy first, the entities next, a fixed trailer last. The fixture holds settings,
 * a template and a folder; a test changes one of these, exports, and then looks at the result, the
 * files and the error. The rule behind most failure tests is that a refused or broken export
 * leaves the previous drawing as it was and no extra file beside it. Further tests cover devices
 * and pipes, templates that cannot be continued, rows still being loaded by another thread, and
 * the size told to a progress listener.
 */
#include "run_export.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "errors.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

using test::ReadFile;
using test::TTempFolder;
using test::WriteFile;

// One row of two pixels, black then white, which is why the exports below pass a width of 2 and a
// height of 1.
const TPicture8 kBlackWhite = test::GreyPicture({{0, 255}});

class RunExportTest : public testing::Test {
  protected:
    RunExportTest() {
        WriteFile(folder_ / "or.dxf", test::kEntitiesTemplate);
        // A matrix height of 1 keeps the drawing down to a handful of entities that can be counted
        // by hand.
        settings_.matrixHeight = "1";
    }

    // Builds the plan anew from settings_ on each call, so a test may change the settings between
    // two exports and the second one follows them.
    TExportResult Export(const fs::path& output) {
        return RunExport(test::PlanOf(settings_, kBlackWhite), kBlackWhite, 2, 1, output.string(),
                         templatePath_.string());
    }

    TTempFolder folder_;
    // Built from folder_, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    fs::path templatePath_ = folder_ / "or.dxf";
    TReliefSettings settings_;
};

TEST_F(RunExportTest, WritesTemplateEntitiesAndTrailer) {
    const TExportResult result = Export(folder_ / "out.dxf");
    EXPECT_EQ(result.entities, 4);
    const std::string drawing = ReadFile(folder_ / "out.dxf");
    EXPECT_EQ(test::EntitiesOf(drawing, test::kEntitiesTemplateCopy).size(), 4u);
    // The trailer is 21 bytes with its CR LF ends: 5 for the padded 0, 8 for ENDSEC, 3 for the
    // bare 0 and 5 for EOF. Changing its blanks or line ends means changing this count too.
    EXPECT_EQ(drawing.substr(drawing.size() - 21), "  0\r\nENDSEC\r\n0\r\nEOF\r\n");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"or.dxf", "out.dxf"}));
}

TEST_F(RunExportTest, PointModesRunInTheSameFrame) {
    settings_.mode = TExportMode::emThresholdPoints;
    EXPECT_EQ(Export(folder_ / "out.dxf").entities, 1);
    settings_.mode = TExportMode::emPixelPoints;
    // The scan takes in both ends of each side, so a picture of 2 by 1 gives (2 + 1) * (1 + 1) = 6
    // points, not 2.
    EXPECT_EQ(Export(folder_ / "out.dxf").entities, 6);
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"or.dxf", "out.dxf"}));
}

TEST_F(RunExportTest, ReplacesAPreviousDrawingKeepingItsPermissionsAndLinks) {
    if (!test::kPosix)
        GTEST_SKIP() << "POSIX permissions and links";
    WriteFile(folder_ / "target.dxf", "OLD");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
    // replacement that forgot to carry the permissions over would show.
    fs::permissions(folder_ / "target.dxf",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The link's target is relative and is resolved from the link's own folder.
    fs::create_symlink("target.dxf", folder_ / "link.dxf");
    Export(folder_ / "link.dxf");
    // A finished file renamed over the link's own name would turn the link into a plain file and
    // leave target.dxf with the old text; this check and the next rule that out.
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.dxf"));
    EXPECT_TRUE(ReadFile(folder_ / "target.dxf").starts_with(test::kEntitiesTemplateCopy));
    EXPECT_EQ(fs::status(folder_ / "target.dxf").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RunExportTest, FailureLeavesThePreviousDrawingAndNoOtherFile) {
    struct TCase {
        const char* name;
        // Gets the round's settings and template path by reference and spoils one thing in them.
        std::function<void(TReliefSettings&, fs::path&)> change;
        const char* message;  // part of the error's text
    };
    const TCase cases[] = {
        {"scale zero", [](TReliefSettings& s, fs::path&) { s.scale = "0"; },
         "маштаб не должен быть равен нулю!"},
        {"step zero", [](TReliefSettings& s, fs::path&) { s.lineStep = "0"; },
         "шаг между строками не должен быть равен нулю!"},
        {"step", [](TReliefSettings& s, fs::path&) { s.lineStep = "x"; },
         "'x' is not a valid number"},
        {"depth", [](TReliefSettings& s, fs::path&) { s.maxDepth = "5 0"; },
         "'5 0' is not a valid number"},
        {"bound", [](TReliefSettings& s, fs::path&) { s.matrixHeight = "Edit4"; },
         "'Edit4' is not a valid number"},
        {"too many profiles", [](TReliefSettings& s, fs::path&) { s.matrixHeight = "1e15"; },
         "The matrix height '1e15' with the line step '1' gives 1E15 profiles"},
        {"threshold",
         [](TReliefSettings& s, fs::path&) {
             s.mode = TExportMode::emPixelPoints;
             s.threshold = "abc";
         },
         "не правильно введена граница чуствительности!"},
        {"missing template",
         [](TReliefSettings&, fs::path& t) { t = t.parent_path() / "none.dxf"; },
         "Cannot open the template"},
        {"template is a folder", [](TReliefSettings&, fs::path& t) { t = t.parent_path(); },
         "it is a folder"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder_ / "out.dxf", "OLD");
        // Fresh copies for each row keep one row's fault from reaching the next.
        TReliefSettings settings = settings_;
        fs::path templatePath = templatePath_;
        c.change(settings, templatePath);
        try {
            // The plan is built inside the try as well, so a row passes whether the fault is found
            // while planning or while exporting. The catch takes std::exception because the rows
            // mix wrong settings with wrong files.
            RunExport(test::PlanOf(settings, kBlackWhite), kBlackWhite, 2, 1,
                      (folder_ / "out.dxf").string(), templatePath.string());
            // ADD_FAILURE only records the failure and goes on, so the checks of the files below
            // still run.
            ADD_FAILURE() << "exported";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(ReadFile(folder_ / "out.dxf"), "OLD");
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"or.dxf", "out.dxf"}));
    }
}

TEST_F(RunExportTest, OutputThatCannotBeWritten) {
    fs::create_directory(folder_ / "folder.dxf");
    // An empty output name is answered as if no picture were open; the other two rows fail on the
    // path itself.
    const std::pair<fs::path, const char*> cases[] = {
        {"", "No picture has been opened"},
        {folder_ / "missing" / "out.dxf", "No such file or directory"},
        {folder_ / "folder.dxf", "it is a folder"},
    };
    for (const auto& [output, message] : cases) {
        SCOPED_TRACE(output.string());
        try {
            Export(output);
            ADD_FAILURE() << "exported";
        } catch (const TFileError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
    // The folder named "missing" is not in the list: an export does not create the folders its
    // output lacks.
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"folder.dxf", "or.dxf"}));
}

TEST_F(RunExportTest, ReadOnlyFolder) {
    fs::create_directory(folder_ / "locked");
    WriteFile(folder_ / "locked" / "out.dxf", "OLD");
    // Without the write permission no file can be created or renamed in the folder, while out.dxf
    // itself stays writable.
    fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Permissions do not bind a user such as root, so the probe finds out by trying: if the file
    // appears, the folder is not really locked and the test would prove nothing.
    WriteFile(folder_ / "locked" / "probe", "");
    if (fs::exists(folder_ / "locked" / "probe"))
        GTEST_SKIP() << "this user writes into read-only folders";
    // POSIX would let the old file be opened and overwritten in place, but a failure partway would
    // then destroy it; the export has to refuse instead.
    EXPECT_THROW(Export(folder_ / "locked" / "out.dxf"), TFileError);
    EXPECT_EQ(ReadFile(folder_ / "locked" / "out.dxf"), "OLD");
}

TEST_F(RunExportTest, DevicesAreWrittenInPlaceAndTheirErrorsReported) {
    if (!test::kPosix || !fs::exists("/dev/full") || !fs::exists("/dev/null"))
        GTEST_SKIP() << "no /dev/full or /dev/null";
    // /dev/null accepts whatever is written, so the whole export runs and still counts its
    // entities.
    EXPECT_EQ(Export("/dev/null").entities, 4);
    try {
        // On Linux each write to /dev/full fails as on a disk with no space left, which brings out
        // errors that show up only when buffered data is flushed.
        Export("/dev/full");
        ADD_FAILURE() << "a full disk reported as success";
    } catch (const TFileError& error) {
        EXPECT_NE(std::string(error.what()).find("Cannot write '/dev/full'"), std::string::npos)
            << error.what();
    }
    // Guards against the device being replaced by a regular file, which a user with enough rights
    // could do by renaming a finished drawing over it.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(RunExportTest, RefusesBeforeTouchingAnyFileWhatWouldHangOrCannotFit) {
    if (!test::kPosix || !fs::exists("/dev/zero"))
        GTEST_SKIP() << "no /dev/zero";
    // Opening a pipe for writing normally waits until someone reads from it, so an export that
    // opened it before looking at its type would hang the suite. The assertion stops the test here
    // if there is no pipe to try.
    ASSERT_TRUE(test::MakeFifo(folder_ / "pipe"));
    struct TCase {
        const char* name;
        fs::path output;
        fs::path templatePath;
        // Passed as both width and height while the picture itself stays at two pixels, so a huge
        // drawing can be announced without a huge picture in memory.
        int pictureSide;  // the size remembered at loading, for the point scan
        std::string message;
    };
    // The last row's size can be worked out: a side of 1048576 gives 1048577 * 1048577 points,
    // times 110 bytes is 120946509742190, and the text around the points adds 50 to reach
    // 120946509742240. TB here means 10^12 bytes.
    const TCase cases[] = {
        {"a pipe as the output", folder_ / "pipe", templatePath_, 1, "it is a pipe"},
        {"a pipe as the template", folder_ / "out.dxf", folder_ / "pipe", 1,
         "Cannot read the template '" + (folder_ / "pipe").string() +
             "': it is not a regular file"},
        {"an endless template", folder_ / "out.dxf", "/dev/zero", 1,
         "Cannot read the template '/dev/zero': it is not a regular file"},
        // 2^40 points of 110 bytes: no disk here holds 121 TB.
        {"a drawing larger than the disk", folder_ / "out.dxf", templatePath_, 1 << 20,
         "': the drawing takes 120.9 TB (120946509742240 bytes) and its disk has "},
    };
    // The count of pixel points follows from the sides alone, so the size of the drawing is known
    // without reading a pixel.
    settings_.mode = TExportMode::emPixelPoints;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder_ / "out.dxf", "OLD");
        try {
            RunExport(test::PlanOf(settings_, kBlackWhite), kBlackWhite, c.pictureSide,
                      c.pictureSide, c.output.string(), c.templatePath.string());
            ADD_FAILURE() << "exported";
        } catch (const TFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(ReadFile(folder_ / "out.dxf"), "OLD");
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"or.dxf", "out.dxf", "pipe"}));
    }
}

// The drawing's entities can follow a template only after a group code 0 in its open ENTITIES
// section: every template a user could have (ours, one without a header, one with entities of
// its own, any line ends) is taken, and one the entities cannot follow (empty, binary, cut
// short, a whole drawing) is refused, naming it, with the previous drawing left as it was.
TEST_F(RunExportTest, RefusesATemplateTheEntitiesCannotFollow) {
    const std::string shipped = test::ShippedTemplate();
    // The 4 added to the position covers the two blanks, the 0 and the line break, so the text
    // ends right after a group code 0 that lies outside ENTITIES.
    const std::string cutAfterAGroupCodeZero =
        shipped.substr(0, shipped.find("  0\nSECTION\n  2\nTABLES") + 4);
    // A DXF text alternates lines of group code and value, so where a row's text is cut decides
    // which fault is named. A Ctrl-Z ends the text: what follows it is ignored, and a template
    // that starts with one counts as empty. The binary row gives its length of 16 because its zero
    // bytes would otherwise end the string early.
    const struct {
        const char* name;
        std::string text;
        const char* fault;  // empty: taken
    } cases[] = {
        {"ours", shipped, ""},
        {"ours with CR LF and a Ctrl-Z after it",
         test::kEntitiesTemplateCopy + std::string("\x1a  9"), ""},
        {"no header, no last line break", "  0\nSECTION\n  2\nENTITIES\n  0", ""},
        {"blanks around the codes, entities of its own",
         "0 \nSECTION\n\t2\nENTITIES\n  0\nPOINT\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n  0\n", ""},
        {"empty", "", "it is empty"},
        {"only a Ctrl-Z", "\x1a  0\n", "it is empty"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "line 1 is not a group code"},
        {"cut in the middle of a line", shipped.substr(0, shipped.size() / 2),
         "line 37 is not a group code"},
        {"cut after a value", shipped.substr(0, shipped.find("ENTITIES") + 9),
         "it ends with a value, not with a group code"},
        {"cut after a group code 0 before the entities' section", cutAfterAGroupCodeZero,
         "its last group code 0 is not in an open ENTITIES section"},
        {"cut after another group code", shipped.substr(0, shipped.find(" 70") + 4),
         "its last group code is 70, not 0"},
        {"a whole drawing", shipped + "ENDSEC\n  0\nEOF\n",
         "it ends with a value, not with a group code"},
        {"a whole drawing and its last group code", shipped + "ENDSEC\n  0\nEOF\n  0\n",
         "its last group code 0 is not in an open ENTITIES section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(templatePath_, c.text);
        WriteFile(folder_ / "out.dxf", "OLD");
        // Stays empty when the export succeeds, so one variable tells a taken template from a
        // refused one.
        std::string fault;
        try {
            Export(folder_ / "out.dxf");
        } catch (const TFileError& error) {
            fault = error.what();
            // The role tells the caller which of the files is at fault; here it must be the
            // template, not the output.
            EXPECT_EQ(error.Role(), TFileRole::frTemplate);
        }
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "");
            // The trailer keeps its own CR LF ends even after a template written with bare line
            // feeds.
            EXPECT_TRUE(ReadFile(folder_ / "out.dxf").ends_with("  0\r\nENDSEC\r\n0\r\nEOF\r\n"));
            continue;
        }
        // Compares the whole message, so its path, its reason and its closing advice are all fixed
        // by this test.
        EXPECT_EQ(fault, "Cannot use the template '" + templatePath_.string() + "': " + c.fault +
                             "; the drawing's entities follow a template only after a group "
                             "code 0 in its open ENTITIES section");
        EXPECT_EQ(ReadFile(folder_ / "out.dxf"), "OLD");
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"or.dxf", "out.dxf"}));
    }
}

// A drawing written while its picture's rows arrive is the drawing of the whole picture in
// every mode; a load that fails partway leaves the previous drawing and no other file.
TEST_F(RunExportTest, RowsStillArrivingAreWaitedForAndALoadFailureKeepsThePreviousDrawing) {
    // Green is y * 8, at most 232, so no two rows are alike and a row missed or taken too early
    // can change the drawing. The cast keeps the low 8 bits of x * y: 39 * 29 = 1131 becomes 107.
    TPicture8 whole(40, 30);
    for (int y = 0; y < whole.Height(); ++y) {
        for (int x = 0; x < whole.Width(); ++x)
            whole.At(x, y) = {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8),
                              static_cast<std::uint8_t>(x * y)};
    }
    // Rows copied in slowly, each told once written: an export that read ahead of them would
    // find black.
    auto arriveSlowly = [&](TPicture8& canvas, TRowsArrival& arrival, int failAt) {
        // failAt is copied because the thread outlives this call; the picture and the arrival are
        // shared by reference, so the caller has to join the thread before either goes away.
        return std::thread([&, failAt] {
            for (int y = 0; y < canvas.Height(); ++y) {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                // A failAt of -1 matches no row, so that load completes; with 20, rows 0 to 19
                // arrive and the failure comes in place of the next one.
                if (y == failAt) {
                    // Fail carries the exception over to the exporting thread, which is how the
                    // export can end with the loader's own TFileError.
                    arrival.Fail(std::make_exception_ptr(
                        TFileError("Cannot load picture 'p.bmp': it cannot be read",
                                   TFileRole::frPicture, "p.bmp", "")));
                    return;
                }
                std::copy_n(whole.Row(y), canvas.Width(), canvas.Row(y));
                // Tells how many rows are ready, not the index of the last: after row 0 the count
                // is 1. It must come after the copy, or the reader could take a row that is still
                // black.
                arrival.Arrive(y + 1);
            }
        });
    };
    const std::pair<TExportMode, const char*> modes[] = {
        {TExportMode::emPixelPoints, "750"},
        {TExportMode::emThresholdPoints, "766"},
        {TExportMode::emThresholdPoints, "400"},
        {TExportMode::emLineProfiles, "750"},
    };
    settings_.matrixHeight = "30";
    const std::string output = (folder_ / "out.dxf").string();
    for (const auto& [mode, threshold] : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        SCOPED_TRACE(threshold);
        settings_.mode = mode;
        settings_.threshold = threshold;
        // The reference drawing comes from the complete picture with no arrival to wait for.
        RunExport(test::PlanOf(settings_, whole), whole, 40, 30, output, templatePath_.string());
        const std::string expected = ReadFile(output);

        TPicture8 canvas(40, 30);
        // Fills all 1200 pixels from the start of row 0, which relies on the rows lying one after
        // another in memory.
        std::fill_n(canvas.Row(0), 40 * 30, TRgb{0, 0, 0});
        TRowsArrival arrival;
        std::thread loader = arriveSlowly(canvas, arrival, -1);
        RunExport(test::PlanOf(settings_, canvas), canvas, 40, 30, output, templatePath_.string(),
                  nullptr, nullptr, &arrival);
        loader.join();
        EXPECT_EQ(ReadFile(output), expected);

        WriteFile(output, "OLD");
        TRowsArrival failing;
        // Assigning to a std::thread that is still joinable ends the program, so the join above
        // must come first. The canvas is already full from the first load, so this round tests the
        // failure and not the pixels.
        loader = arriveSlowly(canvas, failing, 20);
        EXPECT_THROW(RunExport(test::PlanOf(settings_, canvas), canvas, 40, 30, output,
                               templatePath_.string(), nullptr, nullptr, &failing),
                     TFileError);
        // The loader has to be finished before the arrival it uses is destroyed at the end of this
        // round.
        loader.join();
        EXPECT_EQ(ReadFile(output), "OLD");
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"or.dxf", "out.dxf"}));
    }
}

TEST(OutputIsNotPictureTest, SameFileByAnyNameIsRefused) {
    TTempFolder folder;
    WriteFile(folder / "face.bmp", "PICTURE");
    // The same content under another file shows that the check goes by the file's identity and not
    // by its bytes.
    WriteFile(folder / "other.bmp", "PICTURE");
    fs::create_hard_link(folder / "face.bmp", folder / "hard.bmp");
    std::vector<std::pair<fs::path, bool>> cases = {
        {folder / "face.bmp", true},   {folder.Path() / "." / "face.bmp", true},
        {folder / "hard.bmp", true},   {folder / "other.bmp", false},
        {folder / "face+.dxf", false},  // not there yet
    };
    // Windows' C++ library makes no symbolic links.
    if (test::kPosix) {
        fs::create_symlink("face.bmp", folder / "link.bmp");
        cases.push_back({folder / "link.bmp", true});
    }
    const std::string picture = (folder / "face.bmp").string();
    for (const auto& [output, refused] : cases) {
        SCOPED_TRACE(output.string());
        if (!refused) {
            EXPECT_NO_THROW(CheckOutputIsNotPicture(picture, output.string()));
            continue;
        }
        try {
            CheckOutputIsNotPicture(picture, output.string());
            ADD_FAILURE() << "not refused";
        } catch (const TFileError& error) {
            // The message quotes the output as the caller spelled it, so a link or a path with a
            // dot in it appears under that name.
            EXPECT_EQ(std::string(error.what()), "Cannot write '" + output.string() +
                                                     "': it is the picture '" + picture +
                                                     "' itself");
        }
    }
    EXPECT_EQ(ReadFile(folder / "face.bmp"), "PICTURE");
}

TEST_F(RunExportTest, TellsTheDrawingsSizeBeforeItsFirstByte) {
    // Counts the calls and ignores the amounts. The expected size starts at -1, so an export that
    // never announces a size cannot pass.
    struct TRecorder : TExportProgress {
        void Expect(std::int64_t bytes) override {
            expected = bytes;
            // Taken at the moment of the call: true only while no progress has been reported yet.
            expectedBeforeAdvance = advances == 0;
        }
        void Advance(double, std::int64_t) override { ++advances; }
        std::int64_t expected = -1;
        bool expectedBeforeAdvance = false;
        int advances = 0;
    } recorder;
    const TExportResult result =
        RunExport(test::PlanOf(settings_, kBlackWhite), kBlackWhite, 2, 1,
                  (folder_ / "out.dxf").string(), templatePath_.string(), &recorder);
    EXPECT_TRUE(recorder.expectedBeforeAdvance);
    // The size announced in advance, the size in the result and the size on disk must agree to the
    // byte, so a change to how an entity is written has to be matched in the forecast.
    EXPECT_EQ(recorder.expected, result.bytes);
    EXPECT_EQ(recorder.expected, static_cast<std::int64_t>(fs::file_size(folder_ / "out.dxf")));
}

}  // namespace
}  // namespace relief
