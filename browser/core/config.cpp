// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/config.h"

#include <corvan/platform/paths.h>

namespace corvan::browser {

// Gathers the browser's settings from the profile in one pass, taking the callsign and the BBS
// rule from the shared filing rules and the rest by key, with a default for each.
BrowserConfig BrowserConfig::read(const platform::Profile& ini) {
  BrowserConfig c;
  const shared::FilingRules filing = shared::FilingRules::read(ini);
  c.callsign = filing.callsign;
  c.processBbs = filing.processBbs;
  c.corvanDirectory = ini.getString("General", "Corvan Directory", ".", platform::kMaxPathChars);
  c.satellites = ini.getInt("General", "Satellites", 0);
  // Only the value 1 switches these flags on; 2 counts as off.
  c.markNever = ini.getInt("Cabinet", "Mark Never", 0) == 1;
  c.loadBbs = ini.getInt("Cabinet", "Load BBS", 0) == 1;
  c.maxPfhFiles = ini.getInt("Cabinet", "Maximum PFH Files", 3);
  c.maxMessages = ini.getInt("Cabinet", "Maximum Messages", 450);
  return c;
}

}  // namespace corvan::browser
