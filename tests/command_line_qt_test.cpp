// The command line with Qt's picture readers and view writer beside it.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "child_process.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

using test::TProgramRun;
using TArguments = std::vector<std::string>;

TProgramRun RunCli(const TArguments& arguments, const fs::path& folder,
                   const std::string& program = RELIEFDXF_CLI) {
    return test::RunProgram({program, arguments, folder, {}});
}

class CommandLineTest : public testing::Test {
  protected:
    CommandLineTest() {
        fs::copy_file(RELIEFDXF_SOURCE_DIR "/examples/face.bmp", folder_ / "face.bmp");
    }
    TProgramRun Run(const TArguments& arguments) { return RunCli(arguments, folder_.Path()); }

    test::TTempFolder folder_;
};

// reliefdxf-cli reads BMP itself and leaves other pictures and views to reliefdxf-cli-qt
// beside it; alone, it says what it cannot do.
TEST_F(CommandLineTest, OtherFormatsAndViewsTakeTheQtProgramBesideIt) {
    const fs::path bin = folder_ / "bin";
    fs::create_directories(bin);
    const std::string program = (bin / "reliefdxf-cli").string();
    fs::copy_file(RELIEFDXF_CLI, program);
    fs::copy_file(RELIEFDXF_SOURCE_DIR "/export/or.dxf", bin / "or.dxf");
    QImage grey(3, 2, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    ASSERT_TRUE(grey.save(QString::fromStdString((folder_ / "grey.png").string())));

    TProgramRun run = RunCli({"grey.png", "face.bmp"}, folder_.Path(), program);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "face+.dxf: 1203 entities\n");
    EXPECT_EQ(run.err,
              "reliefdxf-cli: grey.png: Cannot load picture 'grey.png': it is not a picture in a "
              "format this program reads\n");
    run = RunCli({"--render", "view.png", "face.bmp"}, folder_.Path(), program);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_FALSE(fs::exists(folder_ / "view.png"));

    fs::copy_file(RELIEFDXF_CLI_QT, bin / "reliefdxf-cli-qt");
    run = RunCli({"grey.png", "face.bmp"}, folder_.Path(), program);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "grey+.dxf: 9 entities\nface+.dxf: 1203 entities\n");
    run = RunCli({"--render", "view.png", "--view-size", "40x30", "face.bmp"}, folder_.Path(),
                 program);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(QImage(QString::fromStdString((folder_ / "view.png").string())).size(),
              QSize(40, 30));
}

TEST_F(CommandLineTest, ParallelWorkersNeverRefuseEachOthersPictures) {
    // Pictures of very different sizes decoded at once: a limit one worker sets for its own
    // picture must not fall on another's. Many small pictures keep the workers busy around
    // each large one.
    QImage big(1500, 1000, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y) {
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    }
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::black);
    TArguments arguments{"-j", "4", "--mode", "bw", "--threshold", "0"};
    std::string expected;
    for (int i = 0; i < 24; ++i) {
        const QString name = QString(i % 8 == 0 ? "big%1.png" : "small%1.png").arg(i);
        const QImage& image = i % 8 == 0 ? big : small;
        ASSERT_TRUE(image.save(QString::fromStdString((folder_ / name.toStdString()).string())));
        arguments.push_back(name.toStdString());
        expected += name.chopped(4).toStdString() + "+.dxf: 0 entities\n";
    }
    for (int repeat = 0; repeat < 5; ++repeat) {
        SCOPED_TRACE(repeat);
        const TProgramRun run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected);
    }
}

}  // namespace
}  // namespace relief
