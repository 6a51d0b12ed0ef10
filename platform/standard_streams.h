#pragma once

namespace relief::platform {

/// Call first in main. From then on a write to a standard stream whose reader has gone (a
/// pipe into `head`) fails instead of ending the process, and a standard stream that was
/// closed at start-up is the null device, so that no file opened later takes its place.
void GuardStandardStreams();

}  // namespace relief::platform
