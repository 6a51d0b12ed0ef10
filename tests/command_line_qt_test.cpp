// The command line with Qt's picture readers and view writer beside it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTransform>
#include <filesystem>

#include "child_process.h"
#include "picture_bytes.h"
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
// beside it; without it, or when it cannot start, it says so and why, and converts the rest.
TEST_F(CommandLineTest, OtherFormatsAndViewsTakeTheQtProgramBesideIt) {
    const fs::path bin = folder_ / "bin";
    fs::create_directories(bin);
    const std::string program = (bin / "reliefdxf-cli").string();
    fs::copy_file(RELIEFDXF_CLI, program);
    const std::string qtProgram = (bin / "reliefdxf-cli-qt").string();
    test::WriteFile(folder_ / "grey.png", test::SmallPng());
    const std::string missing = "reliefdxf-cli: pictures other than BMP and --render views need '" +
                                qtProgram + "' beside this program, and it is missing\n";
    const std::string greyRefused =
        "reliefdxf-cli: grey.png: Cannot load picture 'grey.png': it is not a picture in a "
        "format this program reads\n";

    struct TCase {
        const char* what;
        TArguments arguments;
        int exitCode;
        std::string out;
        std::string err;
    };
    auto check = [&](const TCase& c) {
        SCOPED_TRACE(c.what);
        const TProgramRun run = RunCli(c.arguments, folder_.Path(), program);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(folder_ / "view.png"));
    };
    // Copied alone, without even the template: both are said at once. A view needs none.
    check({"alone",
           {"grey.png", "face.bmp"},
           3,
           "",
           missing + "reliefdxf-cli: Cannot find the template 'or.dxf': it is neither at '" +
               (bin / "or.dxf").string() + "' nor at '" +
               (folder_ / "share/reliefdxf/or.dxf").string() + "'\n"});
    check({"a view alone",
           {"--render", "view.png", "face.bmp"},
           3,
           "",
           missing + "reliefdxf-cli: this build of the program cannot write --render views\n"});
    fs::copy_file(RELIEFDXF_SOURCE_DIR "/export/or.dxf", bin / "or.dxf");
    check({"with its template",
           {"grey.png", "face.bmp"},
           3,
           "face+.dxf: 1203 entities\n",
           missing + greyRefused});
    fs::copy_file(RELIEFDXF_CLI_QT, qtProgram);
    fs::permissions(qtProgram, fs::perms::owner_read | fs::perms::owner_write);
    check({"a Qt program that cannot start",
           {"grey.png", "face.bmp"},
           3,
           "face+.dxf: 1203 entities\n",
           "reliefdxf-cli: cannot start '" + qtProgram +
               "', which reads pictures other than BMP and draws --render views: Permission "
               "denied\n" +
               greyRefused});

    fs::permissions(qtProgram, fs::perms::owner_all);
    TProgramRun run = RunCli({"grey.png", "face.bmp"}, folder_.Path(), program);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "grey+.dxf: 9 entities\nface+.dxf: 1203 entities\n");
    run = RunCli({"--render", "view.png", "--view-size", "40x30", "face.bmp"}, folder_.Path(),
                 program);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(QImage(QString::fromStdString((folder_ / "view.png").string())).size(),
              QSize(40, 30));
}

// Qt's application object takes its own options out of the arguments, even after "--": the
// Qt build hands it none, so that every picture name reaches the command line.
TEST_F(CommandLineTest, PicturesNamedLikeQtOptionsAreConverted) {
    test::WriteFile(folder_ / "-qmljsdebugger=a.png", test::SmallPng());
    for (const char* program : {RELIEFDXF_CLI, RELIEFDXF_CLI_QT}) {
        SCOPED_TRACE(program);
        const TProgramRun run = RunCli({"--", "-qmljsdebugger=a.png"}, folder_.Path(), program);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "-qmljsdebugger=a+.dxf: 9 entities\n");
    }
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

/// The stored picture as picture viewers show it for EXIF orientation `orientation`, turned by
/// Qt's own rotations and mirrors.
QImage TurnedByHand(const QImage& stored, int orientation) {
    const auto rotated = [&](int degrees) {
        return stored.transformed(QTransform().rotate(degrees));
    };
    switch (orientation) {
        case 2:
            return stored.mirrored(true, false);
        case 3:
            return rotated(180);
        case 4:
            return stored.mirrored(false, true);
        case 5:
            return rotated(90).mirrored(true, false);
        case 6:
            return rotated(90);
        case 7:
            return rotated(90).mirrored(false, true);
        case 8:
            return rotated(270);
        default:
            return stored;
    }
}

/// The TIFF writer's name for an orientation.
QImageIOHandler::Transformations TiffTransformation(int orientation) {
    static const QImageIOHandler::Transformations kByOrientation[] = {
        QImageIOHandler::TransformationNone,     QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,   QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,     QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90, QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270};
    return kByOrientation[orientation];
}

// A photo is drawn as picture viewers show it: each orientation gives the drawing of the
// picture turned by hand, in every format that keeps one (and is not turned twice by Qt).
TEST_F(CommandLineTest, PicturesAreDrawnUprightAsTheirExifOrientationSays) {
    const fs::path folder = folder_.Path();
    // Flat 8 x 8 grey blocks decode to the same levels in every JPEG decoder.
    const std::string jpeg = test::ReadFile(RELIEFDXF_SOURCE_DIR "/tests/fixtures/grey-blocks.jpg");
    QImage colours(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y) {
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgb(x * 40, y * 60, 255 - x * y * 9));
    }
    const auto saved = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        colours.save(&buffer, format, 100);
        return bytes.toStdString();
    };
    const struct {
        const char* format;
        std::string file;
        QImage stored;
    } formats[] = {
        {"jpg", jpeg, QImage::fromData(QByteArray::fromStdString(jpeg))},
        {"png", saved("PNG"), colours},
        {"webp", saved("WEBP"), colours},
        {"tif", "", colours},
    };
    for (const auto& format : formats) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << format.format << ", orientation " << orientation);
            const fs::path photo = folder / (std::string("photo.") + format.format);
            if (format.file.empty()) {
                QImageWriter writer(QString::fromStdString(photo.string()), "TIFF");
                writer.setTransformation(TiffTransformation(orientation));
                ASSERT_TRUE(writer.write(format.stored));
            } else {
                test::WriteFile(photo,
                                test::WithExif(format.file, test::OrientationBlock(orientation)));
            }
            ASSERT_TRUE(TurnedByHand(format.stored, orientation)
                            .convertToFormat(QImage::Format_RGB888)
                            .save(QString::fromStdString((folder / "turned.bmp").string()), "BMP"));
            ASSERT_EQ(Run({"--quiet", "-o", "photo.dxf", photo.filename().string()}).exitCode, 0);
            ASSERT_EQ(Run({"--quiet", "-o", "turned.dxf", "turned.bmp"}).exitCode, 0);
            EXPECT_EQ(test::ReadFile(folder / "photo.dxf"), test::ReadFile(folder / "turned.dxf"));
        }
    }
}

}  // namespace
}  // namespace relief
