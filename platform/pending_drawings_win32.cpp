#include "pending_drawings.h"

namespace relief::platform {

// Windows cannot name a file after writing it: drawings go to named temporary files.
std::unique_ptr<TPendingDrawing> TSystemPendingDrawings::CreateUnnamed(const TOutputTarget&) {
    return nullptr;
}

}  // namespace relief::platform
