#include "large_pages.h"

namespace relief::platform {

// The heap serves every block: large pages need a privilege that users rarely hold.
void UseLargePagesForBlocks() {}

}  // namespace relief::platform
