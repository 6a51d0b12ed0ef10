#include "dxf_writer.h"

#include <vector>

#include "block_memory.h"
#include "errors.h"
#include "grid_header.h"

namespace relief {

TRealText MakeRealText(double value) {
    TRealText text;
    FormatDxfReal(value, text.chars);
    return text;
}

double ScaledCoordinate(TFixed4 scale, double units) {
    return static_cast<double>(TExtended(scale.count) * units / 10000);
}

TDxfWriter::TDxfWriter(TOutputSink& sink, int pictureHeight, TPlanned<TFixed4> scale)
    : sink_(sink),
      pictureHeight_(pictureHeight),
      scale_(std::move(scale)),
      buffer_(AllocateBlock(kBlockSize)) {}

TRealText TDxfWriter::XText(double x) {
    return MakeRealText(ScaledCoordinate(Scale(), x));
}

TRealText TDxfWriter::YText(double y) const {
    return MakeRealText(pictureHeight_ - y);
}

void TDxfWriter::Append(const char* data, std::size_t size) {
    if (size > kBlockSize - used_) {
        Flush();
        if (size > kBlockSize) {
            sink_.Write(data, size);
            handedOver_ += static_cast<std::int64_t>(size);
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
}

void TDxfWriter::Flush() {
    if (used_ == 0)
        return;
    sink_.Write(buffer_.get(), used_);
    handedOver_ += static_cast<std::int64_t>(used_);
    used_ = 0;
}

void TDxfWriter::CopyTemplate(std::istream& templateText, const std::string& templateName) {
    CopyTemplateLines(templateText, templateName, nullptr);
}

bool TDxfWriter::CopyTemplate(std::istream& templateText, const std::string& templateName,
                              const std::string& headerVariables) {
    TTemplateHeader header(headerVariables,
                           [this](std::string_view text) { Append(text.data(), text.size()); });
    CopyTemplateLines(templateText, templateName, &header);
    header.Finish();
    return header.VariablesPlaced();
}

void TDxfWriter::CopyTemplateLines(std::istream& templateText, const std::string& templateName,
                                   TTemplateHeader* header) {
    // A line ends at LF; every CR is dropped (one before LF is part of the break, a lone one
    // is dropped by rule), and each line is written with CR LF. The text ends at the file's
    // end or at the first Ctrl-Z; a last line without a break is still written.
    constexpr char kCtrlZ = 26;
    auto text = [&](const char* data, std::size_t size) {
        if (header)
            header->Text(std::string_view(data, size));
        else
            Append(data, size);
    };
    auto lineEnd = [&] {
        if (header)
            header->LineEnd();
        else
            Append("\r\n");
    };
    // Small enough to come from the heap's free memory: a template is a few kilobytes.
    std::vector<char> chunk(std::size_t{64} << 10);
    bool lineStarted = false;
    for (;;) {
        templateText.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::size_t got = static_cast<std::size_t>(templateText.gcount());
        if (templateText.bad())
            throw TFileError("Cannot read the template '" + templateName + "'",
                             TFileRole::frTemplate, templateName);
        const char* begin = chunk.data();
        const char* end = begin + got;
        const char* stop = static_cast<const char*>(std::memchr(begin, kCtrlZ, got));
        if (stop)
            end = stop;
        const char* run = begin;
        for (const char* p = begin; p != end; ++p) {
            if (*p != '\r' && *p != '\n')
                continue;
            text(run, static_cast<std::size_t>(p - run));
            lineStarted = true;
            if (*p == '\n') {
                lineEnd();
                lineStarted = false;
            }
            run = p + 1;
        }
        text(run, static_cast<std::size_t>(end - run));
        if (end != run)
            lineStarted = true;
        if (stop || got < chunk.size())
            break;
    }
    if (lineStarted)
        lineEnd();
}

namespace {

/// The bytes CopyTemplate writes, through the grid's header when `grid` (telling in
/// `gridVariables` whether the header has a place); the template is rewound afterwards.
std::int64_t MeasureCopy(std::istream& templateText, const std::string& templateName, bool grid,
                         bool* gridVariables = nullptr) {
    class TCountingSink : public TOutputSink {
      public:
        void Write(const char*, std::size_t) override {}
    } sink;
    TDxfWriter writer(sink, 0, TPlanned<TFixed4>());  // copying a template needs no scale
    if (grid)
        *gridVariables = writer.CopyTemplate(templateText, templateName, "");
    else
        writer.CopyTemplate(templateText, templateName);
    templateText.clear();
    templateText.seekg(0);
    if (!templateText)
        throw TFileError("Cannot read the template '" + templateName + "'");
    return writer.BytesWritten();
}

}  // namespace

std::int64_t MeasureTemplateCopy(std::istream& templateText, const std::string& templateName) {
    return MeasureCopy(templateText, templateName, false);
}

TTemplateCopySize MeasureTemplate(std::istream& templateText, const std::string& templateName) {
    TTemplateCopySize size;
    size.plain = MeasureCopy(templateText, templateName, false);
    size.grid = MeasureCopy(templateText, templateName, true, &size.gridVariables);
    return size;
}

void TDxfWriter::WritePoints(const TPointRun& run, std::size_t count) {
    if (count == 0)
        return;
    const std::size_t size = count * dxf_records::kPointSize;
    // A long run goes to the sink as it lies rather than through the block.
    if (size < kBlockSize / 4) {
        Append(run.Data(), size);
    } else {
        Flush();
        sink_.Write(run.Data(), size);
        handedOver_ += static_cast<std::int64_t>(size);
    }
    lineOpen_ = true;
    entities_ += static_cast<std::int64_t>(count);
}

void TDxfWriter::WritePolylineStart() {
    Append(dxf_records::kPolylineRecord);
    ++entities_;
}

void TDxfWriter::WritePolylineEnd() {
    Append(dxf_records::kSeqEndRecord);
}

void TDxfWriter::WriteTrailer() {
    Append(dxf_records::kTrailer);
}

}  // namespace relief
