#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dxf_real.h"
#include "dxf_records.h"
#include "export_files.h"
#include "numbers.h"
#include "planned.h"

namespace relief {

/// FormatDxfReal of `value`; throws TConversionError for a value that is not finite.
TRealText MakeRealText(double value);

/// Scale x units as the drawing computes it: the scale's count of ten-thousandths times the
/// units, divided by 10000.
double ScaledCoordinate(TFixed4 scale, double units);

/// The bytes CopyTemplate writes for the template, read to its end and rewound; throws
/// TFileError naming `templateName` on a read error.
std::int64_t MeasureTemplateCopy(std::istream& templateText, const std::string& templateName);

/// The bytes of the template's copy in both geometries.
struct TTemplateCopySize {
    std::int64_t plain = 0;     // as it stands: the default drawing's
    std::int64_t grid = 0;      // with the true geometry's header, less its variables' own lines
    bool gridVariables = true;  // the variables have a place: the template has sections
};

/// MeasureTemplateCopy for both geometries; throws as it does.
TTemplateCopySize MeasureTemplate(std::istream& templateText, const std::string& templateName);

class TTemplateHeader;

/// Writes the drawing: the template's copy, LINE and POINT records and the trailer, one item a
/// line, CR LF after each. Bytes are gathered in a large block and handed to the sink in few
/// writes.
class TDxfWriter {
  public:
    /// `pictureHeight` flips the Y axis; the scale's error, if its text gave one, is thrown at
    /// the first coordinate.
    TDxfWriter(TOutputSink& sink, int pictureHeight, TPlanned<TFixed4> scale);

    /// Copies the template up to its end or a Ctrl-Z, every line ended by CR LF; throws
    /// TFileError naming `templateName` on a read error.
    void CopyTemplate(std::istream& templateText, const std::string& templateName);
    /// The same with `headerVariables` (lines with CR LF) at the start of the template's
    /// HEADER section, as the true geometry writes it (see TTemplateHeader); returns whether
    /// they found a place.
    bool CopyTemplate(std::istream& templateText, const std::string& templateName,
                      const std::string& headerVariables);

    /// The X written for pixel column `x`: the scale times x. Throws TConversionError.
    TRealText XText(double x);
    /// The Y written for position `y`: the picture's height minus y.
    TRealText YText(double y) const;

    void WriteLineStart(double x, double y, double z) {
        WriteLineStart(XText(x), YText(y), MakeRealText(z));
    }
    void WriteLineEnd(double x, double y, double z) {
        WriteLineEnd(XText(x), YText(y), MakeRealText(z));
    }
    void WritePoint(double x, double y, double z) {
        WritePoint(XText(x), YText(y), MakeRealText(z));
    }
    /// The same records from texts made ahead, as a scan writes them in its loop.
    void WriteLineStart(const TRealText& x, const TRealText& y, const TRealText& z);
    void WriteLineEnd(const TRealText& x, const TRealText& y, const TRealText& z);
    void WritePoint(const TRealText& x, const TRealText& y, const TRealText& z);
    /// The pieces' step at `column` from Z text `from` to Z text `to`: WriteLineEnd and
    /// WriteLineStart at the one height, then the same at the other.
    void WriteLineStep(const TLineStepPieces& pieces, std::int64_t column, std::size_t from,
                       std::size_t to);
    /// Begins a 3D POLYLINE: its vertices follow, then WritePolylineEnd.
    void WritePolylineStart();
    void WriteVertex(const TRealText& x, const TRealText& y, const TRealText& z);
    void WritePolylineEnd();
    /// A record laid out from `pieces` in their order, beginning `entities` entities: the
    /// records of the true geometry, whose numbers have no fixed width.
    void WriteRecord(std::initializer_list<std::string_view> pieces, std::int64_t entities);
    /// The first `count` POINT records of the run as they stand.
    void WritePoints(const TPointRun& run, std::size_t count);
    void WriteTrailer();
    /// Hands every gathered byte to the sink.
    void Flush();

    /// True between the two halves of a LINE.
    bool LineOpen() const { return lineOpen_; }
    /// LINE, POINT and POLYLINE entities begun so far.
    std::int64_t EntityCount() const { return entities_; }
    /// Bytes of the drawing so far, handed to the sink or not.
    std::int64_t BytesWritten() const { return handedOver_ + static_cast<std::int64_t>(used_); }
    /// The scale; throws the TConversionError of its text.
    TFixed4 Scale() const { return scale_.Get(); }

  private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    // Longer than any record and what a step's pieces may write past it, so one check before a
    // record leaves room for all of it.
    static constexpr std::size_t kLongestRecord = 512;
    static_assert(kLongestRecord >= dxf_records::kLineStepSize + TLineStepPieces::kSlack);

    void CopyTemplateLines(std::istream& templateText, const std::string& templateName,
                           TTemplateHeader* header);
    void Append(const char* data, std::size_t size);
    template <std::size_t N>
    void Append(const char (&literal)[N]) {
        Append(literal, N - 1);
    }
    /// Where the next record goes, with room for the longest one.
    char* RecordRoom();
    void RecordEnd(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    TOutputSink& sink_;
    int pictureHeight_;
    TPlanned<TFixed4> scale_;
    bool lineOpen_ = false;
    std::int64_t entities_ = 0;
    std::shared_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::int64_t handedOver_ = 0;
};

inline char* TDxfWriter::RecordRoom() {
    if (kBlockSize - used_ < kLongestRecord)
        Flush();
    return buffer_.get() + used_;
}

inline void TDxfWriter::WriteLineStart(const TRealText& x, const TRealText& y, const TRealText& z) {
    RecordEnd(dxf_records::PutLineStart(RecordRoom(), x, y, z));
    lineOpen_ = true;
    ++entities_;
}

inline void TDxfWriter::WriteLineEnd(const TRealText& x, const TRealText& y, const TRealText& z) {
    RecordEnd(dxf_records::PutLineEnd(RecordRoom(), x, y, z));
    lineOpen_ = false;
}

inline void TDxfWriter::WriteLineStep(const TLineStepPieces& pieces, std::int64_t column,
                                      std::size_t from, std::size_t to) {
    RecordEnd(pieces.Put(RecordRoom(), column, from, to));
    lineOpen_ = true;
    entities_ += 2;
}

inline void TDxfWriter::WritePoint(const TRealText& x, const TRealText& y, const TRealText& z) {
    RecordEnd(dxf_records::PutPoint(RecordRoom(), x, y, z));
    lineOpen_ = true;
    ++entities_;
}

inline void TDxfWriter::WriteRecord(std::initializer_list<std::string_view> pieces,
                                    std::int64_t entities) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    entities_ += entities;
    if (size > kLongestRecord) {
        for (const std::string_view piece : pieces)
            Append(piece.data(), piece.size());
        return;
    }
    char* at = RecordRoom();
    for (const std::string_view piece : pieces) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    }
    RecordEnd(at);
}

inline void TDxfWriter::WriteVertex(const TRealText& x, const TRealText& y, const TRealText& z) {
    RecordEnd(dxf_records::PutVertex(RecordRoom(), x, y, z));
}

}  // namespace relief
