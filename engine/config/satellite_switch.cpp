// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/satellite_switch.h"

#include <string>

#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>

#include "config/session.h"
#include "config/settings.h"
#include "core/engine.h"

namespace corvan::engine {

// Moves the session to another satellite, either on request or because its callsign was heard. The
// heard path looks the callsign up, applies the switching setting, checks the target's folder and
// may ask the operator, all while the running session is still untouched. Both paths then close
// that session and leave the new number for the timer to enter.
void ChangeToSatellite(Engine& engine, int satellite) {
  engine.core.exitAfterPortClose = false;
  LeaveSatellite(engine);
  // LeaveSatellite clears the number; timer 111 enters the one set here.
  engine.core.satellite = satellite;
}

SwitchOutcome SwitchToHeardSatellite(Engine& engine, std::string_view callsign) {
  const int n = FindSatelliteByCallsign(engine.ini, callsign);
  if (n <= 0) return SwitchOutcome::NotConfigured;
  const std::string name = engine.ini.getString(satelliteSection(n), "Name", "", 11);
  // Settled before the folder check, so a satellite that is to be ignored puts no red lines in the
  // log.
  if (engine.settings.switching != 1 && engine.settings.switching != 3) return SwitchOutcome::Ignored;
  // Leaving this satellite for one that cannot be worked would leave none.
  if (const std::string problem = satelliteFolderProblem(engine.ini, n); !problem.empty()) {
    engine.log(kRed, "Not changing to " + name + ": " + problem);
    engine.log(kRed, "Unable to change to the satellite directory " +
                         engine.ini.getString(satelliteSection(n), "Satellite Directory", ".", platform::kMaxPathChars));
    return SwitchOutcome::Refused;
  }
  switch (engine.settings.switching) {
    case 1:
      break;
    case 3:
      // The folder has passed by now, so the operator is not asked about a change that would be
      // refused.
      if (!engine.host.askOkCancel(kChangeSatelliteCaption,
                                   "TAVO has detected frames from " + name +
                                       ".\nDo you wish to change to this satellite."))
        return SwitchOutcome::Declined;
      break;
    default:
      return SwitchOutcome::Ignored;
  }
  ChangeToSatellite(engine, n);
  return SwitchOutcome::Switching;
}

}  // namespace corvan::engine
