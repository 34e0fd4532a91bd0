// SPDX-License-Identifier: GPL-3.0-or-later
// Entering and leaving a satellite: the session that opens the port and sets
// the TNC up, and the end-of-session procedure that saves and shuts down.
#pragma once

#include <string>

namespace corvan::platform {
class Profile;
}

namespace corvan::engine {

struct Engine;

// EnterSatellite: uses engine.core.satellite; does nothing while a satellite
// is active or when none is selected. A satellite whose folder cannot be
// entered is not worked: two red lines say why, no session opens and the
// satellite number becomes 0.
void EnterSatellite(Engine& engine);

// Why satellite n's "Satellite Directory" cannot be entered (missing, not a
// folder, no access), in the system's words; "" when it can.
std::string satelliteFolderProblem(const platform::Profile& ini, int satellite);

// LeaveSatellite: with no active satellite only timer 111 (175 ms) is
// started; otherwise the session is saved and closed and the TNC shut-down
// begins (ending in timer 111). The satellite number becomes 0.
void LeaveSatellite(Engine& engine);

}  // namespace corvan::engine
