#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "dxf_real.h"
#include "export_files.h"
#include "numbers.h"

namespace relief {

/// Formatted reals remembered by their source value: an export writes each coordinate from a
/// small set (a height per colour sum, an X per column, a Y per profile or row).
class TRealTextCache {
  public:
    /// A cache of 2^bits entries.
    explicit TRealTextCache(int bits);

    /// The 23 characters for `key`, made by `format(key)` on a miss.
    template <class Format>
    const char* Text(double key, Format format);

  private:
    struct TEntry {
        std::uint64_t key;
        char text[kDxfRealWidth];
    };
    int shift_;
    std::vector<TEntry> entries_;
};

/// Scale x units as the drawing computes it: the scale's count of ten-thousandths times the
/// units, divided by 10000.
double ScaledCoordinate(TFixed4 scale, double units);

/// Writes the drawing: the template's copy, LINE and POINT records and the trailer, one item a
/// line, CR LF after each. Bytes are gathered in a large block and handed to the sink in few
/// writes.
class TDxfWriter {
  public:
    /// `pictureHeight` flips the Y axis; the scale text is converted at the first coordinate.
    TDxfWriter(TOutputSink& sink, int pictureHeight, std::string scaleText, std::string separator);

    /// Copies the template up to its end or a Ctrl-Z, every line ended by CR LF; throws
    /// TFileError naming `templateName` on a read error.
    void CopyTemplate(std::istream& templateText, const std::string& templateName);

    void WriteLineStart(double x, double y, double z);
    void WriteLineEnd(double x, double y, double z);
    void WritePoint(double x, double y, double z);
    void WriteTrailer();
    /// Hands every gathered byte to the sink.
    void Flush();

    /// True between the two halves of a LINE.
    bool LineOpen() const { return lineOpen_; }
    /// LINE and POINT entities begun so far.
    std::int64_t EntityCount() const { return entities_; }
    /// The scale, converted on first use; throws TConversionError.
    TFixed4 Scale();

  private:
    void Append(const char* data, std::size_t size);
    template <std::size_t N>
    void Append(const char (&literal)[N]) {
        Append(literal, N - 1);
    }
    void AppendReal(const char* text) { Append(text, kDxfRealWidth); }
    void AppendCoordinates(const char* xCode, const char* yCode, const char* zCode, double x,
                           double y, double z);
    void MakeRoom(std::size_t size);

    TOutputSink& sink_;
    int pictureHeight_;
    std::string scaleText_;
    std::string separator_;
    std::optional<TFixed4> scale_;
    bool lineOpen_ = false;
    std::int64_t entities_ = 0;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    TRealTextCache xTexts_;
    TRealTextCache yTexts_;
    TRealTextCache zTexts_;
};

}  // namespace relief
