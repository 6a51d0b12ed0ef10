/*
 * Builds what the tests feed to the program and reads back what it writes. On the input side it
 * makes small pictures, picture files, temporary folders and special files; on the output side
 * EntitiesOf and ReadStl turn DXF and STL bytes into values. Both readers report malformed data as
 * test failures and go on or return what they have, so one bad file gives a readable report. Line,
 * Point and Polyline build the same TEntity values by hand, so that expected and read entities
 * compare with ==.
 */
#include "test_support.h"

#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>

#include "dxf_writer.h"
#include "line_profiles.h"
#include "picture_loader.h"
#include "shortest_number.h"

namespace fs = std::filesystem;

namespace relief::test {

TProfileScan ScanProfiles(const TPicture8& picture, const TReliefSettings& settings) {
    TStringSink sink;
    const TReliefPlan plan = PlanOf(settings, picture);
    TDxfWriter writer(sink, picture.Height(), plan.scale);
    ExportLineProfiles(writer, plan, picture);
    writer.WriteTrailer();
    // Must come before sink.text is read, so that whatever the writer still holds has reached the
    // sink.
    writer.Flush();
    return {sink.text, writer.EntityCount()};
}

TReliefPlan PlanOf(const TReliefSettings& settings, const TPicture8& picture) {
    return ReadReliefPlan(settings, picture.Width(), picture.Height());
}

// The first row sets the width, so the other rows must be at least as long; no rows give a 0 x 0
// picture. Levels must lie in 0 to 255, as the cast keeps only the low byte.
TPicture8 GreyPicture(const std::vector<std::vector<int>>& rows) {
    const int height = static_cast<int>(rows.size());
    const int width = height == 0 ? 0 : static_cast<int>(rows[0].size());
    TPicture8 picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto level = static_cast<std::uint8_t>(rows[y][x]);
            picture.At(x, y) = {level, level, level};
        }
    }
    return picture;
}

std::string PixelBytes(const TPicture8& picture) {
    // Relies on pixels lying one after another as three bytes each: a 3 x 2 picture gives 18
    // bytes. The width is widened first so that the product is computed in std::size_t.
    return std::string(reinterpret_cast<const char*>(picture.SharedPixels().get()),
                       static_cast<std::size_t>(picture.Width()) * picture.Height() * 3);
}

namespace {

// Appends the low `bytes` bytes of the value, lowest first: 24 in two bytes becomes 18 00 in
// hexadecimal.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

void WriteBmp24(const fs::path& path, const TPicture8& picture) {
    // A BMP row takes a multiple of four bytes: width 3 needs 9 bytes and takes (9 + 3) & ~3 = 12,
    // width 1 needs 3 and takes 4.
    const std::uint32_t stride = (static_cast<std::uint32_t>(picture.Width()) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(picture.Height());
    std::string bmp = "BM";
    // The pixels start at byte 54, after a file header of 14 bytes and an information header of
    // 40, so the file size is 54 plus the padded rows.
    PutLittleEndian(bmp, 54 + imageSize, 4);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, 54, 4);
    PutLittleEndian(bmp, 40, 4);
    PutLittleEndian(bmp, static_cast<std::uint32_t>(picture.Width()), 4);
    PutLittleEndian(bmp, static_cast<std::uint32_t>(picture.Height()), 4);
    PutLittleEndian(bmp, 1, 2);
    PutLittleEndian(bmp, 24, 2);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, imageSize, 4);
    PutLittleEndian(bmp, 2835, 4);
    PutLittleEndian(bmp, 2835, 4);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, 0, 4);
    // The positive height in the header means that the bottom row comes first; within a pixel the
    // order is blue, green, red.
    for (int y = picture.Height() - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < picture.Width(); ++x) {
            const TRgb c = picture.At(x, y);
            line += static_cast<char>(c.b);
            line += static_cast<char>(c.g);
            line += static_cast<char>(c.r);
        }
        // Zero bytes fill the row up to the stride; without them each later row would be read
        // shifted.
        line.resize(stride, '\0');
        bmp += line;
    }
    WriteFile(path, bmp);
}

std::string HexBytes(const std::string& hex) {
    std::istringstream in(hex);
    std::string bytes;
    int value = 0;
    // Extraction skips the blanks and stops at the first text that is not hexadecimal, so a typing
    // mistake shortens the result. The pairs must stand apart: "0401" would be one number, of
    // which only the byte 01 is kept.
    while (in >> std::hex >> value)
        bytes += static_cast<char>(value);
    return bytes;
}

std::string SmallPng() {
    return HexBytes(
        "89 50 4e 47 0d 0a 1a 0a 00 00 00 0d 49 48 44 52 00 00 00 03 00 00 00 02 08 02 00 00 00 "
        "12 16 f1 4d 00 00 00 10 49 44 41 54 78 da 63 e0 12 91 83 20 06 38 0b 00 0d ac 01 69 10 "
        "50 d1 53 00 00 00 00 49 45 4e 44 ae 42 60 82");
}

// The file is opened here, before `rewrite` can run, so the change reaches a file that is already
// open.
TRewrittenWhileRead::TRewrittenWhileRead(const fs::path& path, std::int64_t after,
                                         std::function<void()> rewrite)
    : file_(OpenPictureFile(path.string())), after_(after), rewrite_(std::move(rewrite)) {}

std::size_t TRewrittenWhileRead::Read(char* into, std::size_t size) {
    // Tested before the read, with the bytes delivered so far: with `after` 100 and pieces of 60,
    // the rewrite runs before the third read, at 120. std::exchange empties rewrite_ first, so it
    // runs once.
    if (rewrite_ && read_ >= after_)
        std::exchange(rewrite_, nullptr)();
    const std::size_t piece = file_->Read(into, size);
    // Adds what was delivered, not what was asked for. Seek leaves the count alone, so it is a
    // total and not a position.
    read_ += static_cast<std::int64_t>(piece);
    return piece;
}

void Overwrite(const fs::path& path, std::int64_t at, const std::string& bytes) {
    // Opening for both input and output keeps the bytes around the written ones; output alone
    // would truncate the file. The file must exist already.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(at);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Names relative to the root let snapshots of different folders be compared.
        const std::string name = fs::relative(entry.path(), root).string();
        // symlink_status does not follow links, so a link is recorded by its target's path rather
        // than by the target's bytes.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            entries[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else if (fs::is_directory(status))
            entries[name] = "<folder>";
        else if (fs::is_regular_file(status))
            entries[name] = ReadFile(entry.path());
        else
            entries[name] = "<other>";
    }
    return entries;
}

TTempFolder::TTempFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("reliefdxf-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(path_);
}

TTempFolder::~TTempFolder() {
    std::error_code ignored;
    // A test may have taken permissions from the folder, and without them its contents could not
    // be removed. The error_code overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TTempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no particular order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Checks the template prefix, cuts the rest into lines and walks them with one cursor, `i`. The "
// 0" before an entity's type belongs to what precedes it: the template ends with the first, and
// each record ends by consuming the next. The loop therefore starts at a type name.
std::vector<TEntity> EntitiesOf(const std::string& drawing, const std::string& templateText,
                                bool shortestNumbers) {
    std::vector<TEntity> entities;
    if (drawing.compare(0, templateText.size(), templateText) != 0) {
        ADD_FAILURE() << "the drawing does not start with the template";
        return entities;
    }
    std::vector<std::string> lines;
    std::size_t at = templateText.size();
    while (at < drawing.size()) {
        // Only CR LF ends a line, so a lone LF stays inside its line and fails a later comparison.
        const std::size_t end = drawing.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at byte " << at;
            return entities;
        }
        lines.push_back(drawing.substr(at, end - at));
        at = end + 2;
    }
    std::size_t i = 0;
    auto next = [&]() -> std::string {
        return i < lines.size() ? lines[i++] : std::string("<end>");
    };
    // Consumes the line even when it differs, so the cursor moves on and later mismatches may
    // follow from the first.
    auto expect = [&](const std::string& wanted) {
        const std::string got = next();
        if (got != wanted)
            ADD_FAILURE() << "expected '" << wanted << "', found '" << got << "' at line " << i;
        return got == wanted;
    };
    auto coordinate = [&](TEntity& entity, const std::string& code) {
        if (!expect(code))
            return;
        const std::string text = next();
        const double value = std::stod(text);
        // The fixed form is 23 characters wide, as in " 0.00000000000000E+0000"; the short form
        // must equal what FormatShortest gives for the parsed value.
        if (shortestNumbers ? text != FormatShortest(value) : text.size() != 23)
            ADD_FAILURE() << "a real not in its form: '" << text << "'";
        entity.coordinates.push_back(value);
    };
    while (i < lines.size()) {
        const std::string type = next();
        // The trailer's group code is a bare "0", unlike the padded "  0" between records, and EOF
        // must be the last line.
        if (type == "ENDSEC") {
            expect("0");
            expect("EOF");
            if (i != lines.size())
                ADD_FAILURE() << "lines after EOF";
            return entities;
        }
        TEntity entity{type, {}};
        expect("  8");
        expect("0");
        if (type == "POLYLINE") {
            // A 3D polyline whose vertices follow; its own point is the zero elevation.
            expect(" 66");
            expect("     1");
            for (const char* code : {" 10", " 20", " 30"}) {
                expect(code);
                expect(shortestNumbers ? "0" : " 0.00000000000000E+0000");
            }
            expect(" 70");
            expect("     8");
            expect("  0");
            // Looks at the line without consuming it, so that SEQEND is still there for the check
            // after the loop.
            while (i < lines.size() && lines[i] == "VERTEX") {
                next();
                expect("  8");
                expect("0");
                coordinate(entity, " 10");
                coordinate(entity, " 20");
                coordinate(entity, " 30");
                expect(" 70");
                expect("    32");
                expect("  0");
            }
            expect("SEQEND");
            expect("  0");
            entities.push_back(entity);
            continue;
        }
        coordinate(entity, " 10");
        coordinate(entity, " 20");
        coordinate(entity, " 30");
        if (type == "LINE") {
            coordinate(entity, " 11");
            coordinate(entity, " 21");
            coordinate(entity, " 31");
        } else if (type != "POINT") {
            // Reading stops here, because the length of an unknown record is not known and the
            // next one could not be found.
            ADD_FAILURE() << "unexpected entity '" << type << "'";
            return entities;
        }
        expect("  0");
        entities.push_back(entity);
    }
    // Reached when the lines run out before ENDSEC, which includes a drawing with nothing after
    // the template.
    ADD_FAILURE() << "no trailer";
    return entities;
}

TEntity Line(double x1, double y1, double z1, double x2, double y2, double z2) {
    return {"LINE", {x1, y1, z1, x2, y2, z2}};
}

TEntity Point(double x, double y, double z) {
    return {"POINT", {x, y, z}};
}

TEntity Polyline(std::initializer_list<std::array<double, 3>> vertices) {
    TEntity polyline{"POLYLINE", {}};
    for (const auto& vertex : vertices)
        polyline.coordinates.insert(polyline.coordinates.end(), vertex.begin(), vertex.end());
    return polyline;
}

bool MakeFifo(const fs::path& path) {
    // kPosix is tested first, so no shell command runs on Windows.
    return kPosix && std::system(("mkfifo '" + path.string() + "'").c_str()) == 0;
}

bool GiveToAnotherUser(const fs::path& path) {
    // With -h a link itself changes owner, not its target. The error text is dropped because a
    // refusal is an expected answer.
    return kPosix &&
           std::system(("chown -h 65534:65534 '" + path.string() + "' 2>/dev/null").c_str()) == 0;
}

bool MarkAsLeftover(const fs::path& path) {
#if defined(__linux__)
    return setxattr(path.c_str(), "user.reliefdxf.pending", "1", 1, 0) == 0;
#elif defined(_WIN32)
    // On NTFS "name:stream" names a second stream of the same file, so opening it for writing
    // leaves an empty mark there.
    const fs::path mark(path.wstring() + L":reliefdxf.pending");
    if (!std::ofstream(mark))
        return false;
    // Wine keeps no streams: it makes a file of that name, which a folder lists.
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path())) {
        if (entry.path().filename() == mark.filename()) {
            fs::remove(entry.path());
            return false;
        }
    }
    return true;
#else
    (void)path;
    return false;
#endif
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// A binary STL has 80 bytes of header, the count, then 50 bytes per triangle: twelve floats and
// two bytes expected to be zero. One triangle makes 134 bytes. The loop goes by the file's size,
// so a wrong count is reported but cannot lead past the end.
std::vector<TTriangle> ReadStl(const std::string& bytes) {
    // Builds the value from the highest byte down, whatever the machine's byte order; unsigned
    // char keeps bytes above 127 from being sign-extended.
    auto u32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value =
                value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return value;
    };
    auto point = [&](std::size_t at) {
        return TPoint{std::bit_cast<float>(u32(at)), std::bit_cast<float>(u32(at + 4)),
                      std::bit_cast<float>(u32(at + 8))};
    };
    std::vector<TTriangle> triangles;
    if (bytes.size() < 84 || bytes.compare(0, 5, "solid") == 0) {
        ADD_FAILURE() << "not a binary STL";
        return triangles;
    }
    const std::uint32_t count = u32(80);
    EXPECT_EQ(bytes.size(), 84 + std::size_t{50} * count);
    for (std::size_t at = 84; at + 50 <= bytes.size(); at += 50) {
        triangles.push_back({point(at), {point(at + 12), point(at + 24), point(at + 36)}});
        EXPECT_EQ(bytes[at + 48], 0);
        EXPECT_EQ(bytes[at + 49], 0);
    }
    return triangles;
}

std::string ShippedTemplate() {
    return ReadFile(fs::path(RELIEFDXF_SOURCE_DIR) / "export" / "or.dxf");
}

}  // namespace relief::test
