// SPDX-License-Identifier: GPL-3.0-or-later
// Changing to another configured satellite: chosen in the Select Satellite
// dialog, or heard on the air.
#pragma once

#include <string_view>

namespace corvan::engine {

struct Engine;

inline constexpr std::string_view kChangeSatelliteCaption = "TAVO Change Satellite";

// Leaves the current satellite so that the end of the TNC shut-down
// (timer 111) enters satellite n instead of ending the program.
void ChangeToSatellite(Engine& engine, int satellite);

enum class SwitchOutcome {
  NotConfigured,  // no [Satellite n] has that broadcast callsign
  Ignored,        // "Switching" 2 (or any value but 1 and 3)
  Declined,       // "Switching" 3 and the operator chose Cancel
  Refused,        // its folder cannot be entered: logged in red, the session goes on
  Switching,      // the change has begun
};

// SwitchToHeardSatellite: by "Switching", 1 changes at once, 3 asks the
// operator first, anything else leaves the session as it is. A satellite
// whose folder cannot be entered is refused before anything changes.
SwitchOutcome SwitchToHeardSatellite(Engine& engine, std::string_view callsign);

}  // namespace corvan::engine
