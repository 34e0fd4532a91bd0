// Entering and leaving a satellite: the session that opens the port and sets
// the TNC up, and the end-of-session procedure that saves and shuts down.
#pragma once

namespace corvan::engine {

struct Engine;

// EnterSatellite: uses engine.core.satellite; does nothing while a satellite
// is active or when none is selected.
void EnterSatellite(Engine& engine);

// LeaveSatellite: with no active satellite only timer 111 (175 ms) is
// started; otherwise the session is saved and closed and the TNC shut-down
// begins (ending in timer 111). The satellite number becomes 0.
void LeaveSatellite(Engine& engine);

}  // namespace corvan::engine
