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

// The two ends of a session's own state, inside EnterSatellite and
// LeaveSatellite: openPassState clears the pass bookkeeping, loads the
// directory and the slots and obtains the request table (false, with a red
// line, when no table could be had); closePassState stops the link and its
// timers, writes the pass log and saves reception's state. Neither touches
// the settings, the folder, the port or the TNC.
bool openPassState(Engine& engine);
void closePassState(Engine& engine);

}  // namespace corvan::engine
