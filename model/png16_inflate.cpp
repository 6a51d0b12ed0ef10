/*
 * Turns the compressed ranges of a 16-bit PNG into a picture piece by piece. InflatePng16 reads
 * each range in turn and feeds it to a single TInflater, which hands its output straight to
 * TPng16Pixels. The ranges are parts of one zlib stream, so they must be fed in the layout's
 * order.
 */
#include "png16_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace relief {
namespace {

constexpr std::size_t kPieceBytes = 1 << 16;

/// A zlib stream inflating, ended however the decoding ends.
class TInflater {
  public:
    TInflater() {
        // The zeroed stream_ selects zlib's default allocator. After a throw here the destructor
        // does not run, so inflateEnd is called only for a started stream.
        if (inflateInit(&stream_) != Z_OK)
            throw TPngFault("zlib cannot start inflating its image data",
                            "zlib не может начать распаковку данных рисунка");
    }
    ~TInflater() { inflateEnd(&stream_); }
    // A copy would share zlib's internal state, and both destructors would free it.
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    /// Inflates the next compressed bytes into `pixels`.
    void Feed(std::string& compressed, TPng16Pixels& pixels) {
        stream_.next_in = reinterpret_cast<Bytef*>(compressed.data());
        stream_.avail_in = static_cast<uInt>(compressed.size());
        while (stream_.avail_in > 0) {
            // Bytes after the stream's end are refused, as the browsers' inflaters refuse them.
            if (ended_)
                Corrupt();
            stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
            stream_.avail_out = static_cast<uInt>(out_.size());
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                Corrupt();
            ended_ = status == Z_STREAM_END;
            // out_ is overwritten in the next round, so the view holds only during this call.
            // Take's result is ignored: inflating goes on to the stream's check sum even once
            // every row is in.
            pixels.Take(std::string_view(out_.data(), out_.size() - stream_.avail_out));
        }
    }
    /// Refuses a stream that the image data left unfinished.
    void CheckEnded() const {
        if (!ended_)
            Corrupt();
    }

  private:
    [[noreturn]] static void Corrupt() {
        throw TPngFault(kPng16CorruptData, kPng16CorruptDataRussian);
    }

    z_stream stream_{};
    std::string out_ = std::string(kPieceBytes, '\0');
    bool ended_ = false;
};

}  // namespace

TPicture8 InflatePng16(TByteSource& file, const TPng16Layout& layout) {
    TPng16Pixels pixels(layout);
    TInflater inflater;
    for (const TByteRange& range : layout.imageData) {
        // A range of 150000 bytes is read as 65536, 65536 and 18928; an empty one is skipped.
        for (std::int64_t at = range.at; at < range.at + range.size;) {
            const auto size = static_cast<std::size_t>(
                std::min<std::int64_t>(kPieceBytes, range.at + range.size - at));
            std::string compressed = ReadAt(file, at, size);
            if (compressed.size() != size)
                throw TPngFault("the file ends inside its image data",
                                "файл обрезан: он кончается внутри данных рисунка");
            inflater.Feed(compressed, pixels);
            at += static_cast<std::int64_t>(size);
        }
    }
    // Checked before Picture, so an unfinished stream is reported as corrupt data rather than as
    // missing rows.
    inflater.CheckEnded();
    return pixels.Picture();
}

}  // namespace relief
