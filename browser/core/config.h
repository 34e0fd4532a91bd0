// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's settings from CORVAN.INI.
#pragma once

#include <string>

#include <corvan/platform/profile.h>
#include <corvan/shared/satellite_config.h>

namespace corvan::browser {

struct BrowserConfig {
  std::string callsign;               // [Station] Callsign, 10 characters
  std::string corvanDirectory = ".";  // [General] Corvan Directory, folder of CABINET.EQN
  int satellites = 0;                 // [General] Satellites
  bool markNever = false;             // [Cabinet] Mark Never
  bool loadBbs = false;               // [Cabinet] Load BBS
  int maxPfhFiles = 3;                // [Cabinet] Maximum PFH Files
  int maxMessages = 450;              // [Cabinet] Maximum Messages
  bool processBbs = false;            // [Postie] Process BBS: BBS messages for us are not filed

  static BrowserConfig read(const platform::Profile& ini);
};

// Section "Satellite %d" of one satellite: its folders, as the mail
// processor reads them too.
using shared::SatelliteConfig;
using shared::satelliteSection;

}  // namespace corvan::browser
