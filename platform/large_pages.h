#pragma once

namespace relief::platform {

/// From now on pictures and write buffers of a mebibyte and more take memory in large pages,
/// put in place at once, where the system offers them (Linux); elsewhere nothing changes.
/// Call at start-up, before any picture is loaded.
void UseLargePagesForBlocks();

}  // namespace relief::platform
