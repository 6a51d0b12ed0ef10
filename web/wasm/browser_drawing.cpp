/*
 * Passes an export's drawing and its progress from C++ to JavaScript objects supplied by the page.
 * A drawing sends its blocks in order and ends with Commit; if it is destroyed before a Commit
 * succeeds, the page is told to discard it. A non-empty text returned by the page becomes a
 * TFileError.
 */
#include "browser_drawing.h"

#include <string>

#include "errors.h"

namespace relief::web {
namespace {

class TBrowserDrawing : public TPendingDrawing {
  public:
    TBrowserDrawing(emscripten::val sink, std::string name)
        : sink_(std::move(sink)), name_(std::move(name)) {}
    // Also runs after a failed Write or Commit, because committed_ is set only once the page has
    // accepted the commit.
    ~TBrowserDrawing() override {
        if (!committed_)
            sink_.call<void>("discard");
    }
    // A copy would call discard on the same page object a second time.
    TBrowserDrawing(const TBrowserDrawing&) = delete;
    TBrowserDrawing& operator=(const TBrowserDrawing&) = delete;

    void Write(const char* data, std::size_t size) override {
        const auto bytes = reinterpret_cast<const unsigned char*>(data);
        // The page copies the bytes before it returns: the view is only valid until then.
        const std::string reason = sink_.call<std::string>(
            "write", emscripten::val(emscripten::typed_memory_view(size, bytes)));
        if (!reason.empty())
            throw TFileError("Cannot write '" + name_ + "': " + reason, TFileRole::frOutput, name_,
                             reason);
    }
    void Commit() override {
        const std::string reason = sink_.call<std::string>("commit");
        if (!reason.empty())
            throw TFileError("Cannot write '" + name_ + "': " + reason, TFileRole::frOutput, name_,
                             reason);
        committed_ = true;
    }

  private:
    emscripten::val sink_;
    std::string name_;
    bool committed_ = false;
};

}  // namespace

std::unique_ptr<TPendingDrawing> TBrowserDrawings::Create(const TOutputTarget& output,
                                                          std::int64_t) {
    // Copying a val copies a handle, so the drawing writes to the same page object.
    return std::make_unique<TBrowserDrawing>(sink_, output.name);
}

void TBrowserProgress::Expect(std::int64_t drawingBytes) {
    // A double arrives as a plain JavaScript number, exact for whole byte counts up to 2^53.
    report_.call<void>("expect", static_cast<double>(drawingBytes));
}

void TBrowserProgress::Advance(double fraction, std::int64_t bytesWritten) {
    report_.call<void>("advance", fraction, static_cast<double>(bytesWritten));
}

}  // namespace relief::web
