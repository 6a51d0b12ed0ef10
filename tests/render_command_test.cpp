/*
 * Runs the command-line program as a child process and checks what its --render option leaves
 * behind: the exit code, the printed text and the files. Each test starts from a folder holding
 * two pictures; Run starts the program inside that folder, so arguments name files relatively
 * while the checks reach the same files by full path. Rows of one test share the folder, so a
 * later run writes over the view of an earlier one. Refused settings are checked the other way
 * round, by an old file that must survive.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <filesystem>

#include "test_support.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

using test::ReadFile;

struct TRun {
    int exitCode;
    std::string out;
    std::string err;
};

/// reliefdxf-cli with no display at all.
class RenderCommandTest : public testing::Test {
  protected:
    RenderCommandTest() {
        fs::copy_file(RELIEFDXF_SOURCE_DIR "/examples/face.bmp", folder_ / "face.bmp");
        test::WriteBmp24(folder_ / "wide.bmp", TPicture8(300, 2));
    }
    TRun Run(const QStringList& arguments) {
        QProcess process;
        // Starts from the caller's whole environment and takes out only the display settings, so a
        // desktop session on the developer's machine cannot help the program draw.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(folder_.Path().string()));
        process.start(RELIEFDXF_CLI, arguments);
        // Blocks for up to 60 seconds, twice Qt's default; the exit code and both streams are
        // collected only after this wait.
        process.waitForFinished(60000);
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }
    QString In(const char* name) { return QString::fromStdString((folder_ / name).string()); }

    test::TTempFolder folder_;
};

TEST_F(RenderCommandTest, WritesAPngOfTheAskedSizeAndNoDrawing) {
    struct TCase {
        QStringList arguments;
        QSize size;
    };
    // The first row gives no --view-size and so pins the default of 1200 by 900; the last goes
    // down to a single pixel from a picture 300 wide and 2 high.
    const TCase cases[] = {
        {{"--render", "view.png", "face.bmp"}, {1200, 900}},
        {{"--render", "view.png", "--view-size", "300x200", "--azimuth", "-45", "--elevation", "90",
          "--mode", "bw", "face.bmp"},
         {300, 200}},
        {{"--render", "view.png", "--view-size", "1x1", "--mode", "points", "wide.bmp"}, {1, 1}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const TRun run = Run(row.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "view.png: " + std::to_string(row.size.width()) + " x " +
                               std::to_string(row.size.height()) + " view\n");
        QImageReader reader(In("view.png"));
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.read().size(), row.size);
        // The exact list shows both that no drawing was written and that no temporary file stayed
        // behind.
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"face.bmp", "view.png", "wide.bmp"}));
    }
}

TEST_F(RenderCommandTest, WritesTheDrawingTooWithAnOutputAndAViewPerPicture) {
    // With -o the two reports share one line, the drawing before the view.
    const TRun both = Run({"--render", "view.png", "-o", "out.dxf", "face.bmp"});
    EXPECT_EQ(both.exitCode, 0) << both.err;
    EXPECT_EQ(both.out, "out.dxf: 1203 entities; view.png: 1200 x 900 view\n");

    // With several pictures the given name becomes a pattern: the picture's name goes in before
    // the extension, so v.png and face.bmp give v-face.png.
    const TRun batch = Run({"--render", "v.png", "--view-size", "40x30", "face.bmp", "wide.bmp"});
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.out, "v-face.png: 40 x 30 view\nv-wide.png: 40 x 30 view\n");
    EXPECT_EQ(QImage(In("v-wide.png")).size(), QSize(40, 30));
}

// Scripts pass numbers with spaces around them or a sign: the angles take them.
TEST_F(RenderCommandTest, AnglesMayCarrySpacesAndAPlus) {
    // " 1e1 " is 10 with an exponent and blanks on both sides. Only the exit code is checked here,
    // so these rows hold that the text is accepted, not which view it gives.
    const QStringList cases[] = {
        {"--render", "view.png", "--view-size", "8x6", "--azimuth", " 1e1 ", "face.bmp"},
        {"--render", "view.png", "--view-size", "8x6", "--elevation", "+90", "face.bmp"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const TRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

// The default geometry's relief falls to the paper beyond the picture's right edge; the true
// geometry's ends there, as in the window.
TEST_F(RenderCommandTest, TheTrueGeometryShapesTheView) {
    TPicture8 edge(20, 10);
    // Blackens only x = 19, the last of the columns 0 to 19, which puts the mark at the very edge
    // where the two geometries part.
    for (int y = 0; y < 10; ++y)
        edge.At(19, y) = {0, 0, 0};
    test::WriteBmp24(folder_ / "edge.bmp", edge);
    const TRun plain = Run({"--render", "plain.png", "--view-size", "200x150", "edge.bmp"});
    const TRun exact =
        Run({"--render", "exact.png", "--view-size", "200x150", "--true-geometry", "edge.bmp"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(exact.exitCode, 0) << exact.err;
    // Two images that failed to load compare equal in Qt, so this also fails when neither file
    // holds a readable picture.
    EXPECT_NE(QImage(In("plain.png")), QImage(In("exact.png")));
}

TEST_F(RenderCommandTest, SettingsTheExportWouldRefuseKeepAnEarlierView) {
    // The text is no picture at all, so even a partial write over it would show.
    test::WriteFile(folder_ / "view.png", "OLD");
    struct TCase {
        QStringList arguments;
        int exitCode;
        std::string message;
    };
    // The exit code is part of what scripts see: the malformed depth and the matrix height out of
    // range give 3, the zero scale and the bad threshold give 1.
    const TCase cases[] = {
        {{"--depth", "abc"}, 3, "--depth: 'abc' is not a valid number"},
        {{"--scale", "0"}, 1, "маштаб не должен быть равен нулю!\n"},
        {{"--mode", "bw", "--threshold", "x"},
         1,
         "не правильно введена граница чуствительности!\n"},
        // The true geometry takes no zero scale in any mode, and a matrix height of four
        // decimals only.
        {{"--true-geometry", "--mode", "points", "--scale", "0"},
         1,
         "маштаб не должен быть равен нулю!\n"},
        {{"--true-geometry", "--matrix-height", "1e20"},
         3,
         "--matrix-height: '1e20' is out of range\n"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        // Each row holds only the options under test; the view's name goes before them and the
        // picture after.
        const TRun run =
            Run(QStringList{"--render", "view.png"} + row.arguments + QStringList{"face.bmp"});
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(folder_ / "view.png"), "OLD");
    }
}

}  // namespace
}  // namespace relief
