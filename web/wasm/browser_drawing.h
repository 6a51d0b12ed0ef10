#pragma once

#include <emscripten/val.h>

#include <memory>

#include "export_files.h"
#include "export_progress.h"

namespace relief::web {

/// Pending drawings written through the page's own object: `write(bytes)` takes each block
/// and returns an empty text or the reason it could not, `commit()` ends a complete drawing,
/// `discard()` drops an incomplete one. The page has checked the room for it before the export
/// started: only the browser knows how much its storage may still take.
class TBrowserDrawings : public TPendingDrawings {
  public:
    explicit TBrowserDrawings(emscripten::val sink) : sink_(std::move(sink)) {}
    std::unique_ptr<TPendingDrawing> Create(const TOutputTarget& output,
                                            std::int64_t bytes) override;

  private:
    emscripten::val sink_;
};

/// An export's progress told to the page's object: `expect(bytes)` once, then
/// `advance(fraction, bytes)`. Nothing reaches a running export from the page: it stops one by
/// ending its worker.
class TBrowserProgress : public TExportProgress {
  public:
    explicit TBrowserProgress(emscripten::val report) : report_(std::move(report)) {}
    void Expect(std::int64_t drawingBytes) override;
    void Advance(double fraction, std::int64_t bytesWritten) override;

  private:
    emscripten::val report_;
};

}  // namespace relief::web
