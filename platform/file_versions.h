#pragma once

namespace relief::platform {

/// From now on a picture is known to have changed while it was read also by the identity and
/// the change time the system keeps for every file, which no copying tool gives back. Call at
/// start-up, before any picture is loaded.
void UseSystemFileVersions();

}  // namespace relief::platform
