#include "dxf_writer.h"

#include <bit>
#include <cstring>
#include <limits>

#include "errors.h"

namespace relief {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// Longer than any record, so one check before a record leaves room for all of it.
constexpr std::size_t kLongestRecord = 256;
// No coordinate can be NaN (it would throw before being stored), so this key marks an
// empty entry.
constexpr std::uint64_t kEmptyKey = 0x7ff8dead0000beefULL;

}  // namespace

TRealTextCache::TRealTextCache(int bits)
    : shift_(64 - bits), entries_(std::size_t{1} << bits, TEntry{kEmptyKey, {}}) {}

template <class Format>
const char* TRealTextCache::Text(double key, Format format) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(key);
    TEntry& entry = entries_[(bits * 0x9E3779B97F4A7C15ULL) >> shift_];
    if (entry.key != bits) {
        FormatDxfReal(format(key), entry.text);
        entry.key = bits;
    }
    return entry.text;
}

double ScaledCoordinate(TFixed4 scale, double units) {
    return static_cast<double>(static_cast<TExtended>(scale.count) * units / 10000.0L);
}

TDxfWriter::TDxfWriter(TOutputSink& sink, int pictureHeight, std::string scaleText,
                       std::string separator)
    : sink_(sink),
      pictureHeight_(pictureHeight),
      scaleText_(std::move(scaleText)),
      separator_(std::move(separator)),
      buffer_(kBlockSize),
      xTexts_(14),
      yTexts_(8),
      zTexts_(11) {}

TFixed4 TDxfWriter::Scale() {
    if (!scale_)
        scale_ = ParseFixed4(scaleText_, separator_);
    return *scale_;
}

void TDxfWriter::MakeRoom(std::size_t size) {
    if (buffer_.size() - used_ < size)
        Flush();
}

void TDxfWriter::Append(const char* data, std::size_t size) {
    if (size > buffer_.size() - used_) {
        Flush();
        if (size > buffer_.size()) {
            sink_.Write(data, size);
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
}

void TDxfWriter::Flush() {
    if (used_ == 0)
        return;
    sink_.Write(buffer_.data(), used_);
    used_ = 0;
}

void TDxfWriter::CopyTemplate(std::istream& templateText, const std::string& templateName) {
    // A line ends at LF; every CR is dropped (one before LF is part of the break, a lone one
    // is dropped by rule), and each line is written with CR LF. The text ends at the file's
    // end or at the first Ctrl-Z; a last line without a break is still written.
    constexpr char kCtrlZ = 26;
    std::vector<char> chunk(kBlockSize);
    bool lineStarted = false;
    for (;;) {
        templateText.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::size_t got = static_cast<std::size_t>(templateText.gcount());
        if (templateText.bad())
            throw TFileError("Cannot read the template '" + templateName + "'");
        const char* begin = chunk.data();
        const char* end = begin + got;
        const char* stop = static_cast<const char*>(std::memchr(begin, kCtrlZ, got));
        if (stop)
            end = stop;
        const char* run = begin;
        for (const char* p = begin; p != end; ++p) {
            if (*p != '\r' && *p != '\n')
                continue;
            Append(run, static_cast<std::size_t>(p - run));
            lineStarted = true;
            if (*p == '\n') {
                Append("\r\n");
                lineStarted = false;
            }
            run = p + 1;
        }
        Append(run, static_cast<std::size_t>(end - run));
        if (end != run)
            lineStarted = true;
        if (stop || got < chunk.size())
            break;
    }
    if (lineStarted)
        Append("\r\n");
}

void TDxfWriter::AppendCoordinates(const char* xCode, const char* yCode, const char* zCode,
                                   double x, double y, double z) {
    const int height = pictureHeight_;
    const TFixed4 scale = Scale();
    Append(xCode, 5);
    AppendReal(xTexts_.Text(x, [scale](double column) { return ScaledCoordinate(scale, column); }));
    Append("\r\n");
    Append(yCode, 5);
    AppendReal(yTexts_.Text(y, [height](double distance) { return height - distance; }));
    Append("\r\n");
    Append(zCode, 5);
    AppendReal(zTexts_.Text(z, [](double value) { return value; }));
    Append("\r\n");
}

void TDxfWriter::WriteLineStart(double x, double y, double z) {
    MakeRoom(kLongestRecord);
    Append("LINE\r\n  8\r\n0\r\n");
    AppendCoordinates(" 10\r\n", " 20\r\n", " 30\r\n", x, y, z);
    lineOpen_ = true;
    ++entities_;
}

void TDxfWriter::WriteLineEnd(double x, double y, double z) {
    MakeRoom(kLongestRecord);
    AppendCoordinates(" 11\r\n", " 21\r\n", " 31\r\n", x, y, z);
    Append("  0\r\n");
    lineOpen_ = false;
}

void TDxfWriter::WritePoint(double x, double y, double z) {
    MakeRoom(kLongestRecord);
    Append("POINT\r\n  8\r\n0\r\n");
    AppendCoordinates(" 10\r\n", " 20\r\n", " 30\r\n", x, y, z);
    Append("  0\r\n");
    lineOpen_ = true;
    ++entities_;
}

void TDxfWriter::WriteTrailer() {
    Append("ENDSEC\r\n0\r\nEOF\r\n");
}

}  // namespace relief
