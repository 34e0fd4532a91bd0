// SPDX-License-Identifier: GPL-3.0-or-later
// The passes of a satellite over the station: when it rises above the
// horizon (AOS), when it sets (LOS), and how high it climbs.
#pragma once

#include <string>
#include <vector>

#include <corvan/helmsman/look_angles.h>

namespace corvan::helmsman {

struct Pass {
  double aos = 0.0;             // unix seconds (before the window's start for a pass under way then)
  double los = 0.0;             // unix seconds (after the window's end for a pass still up then)
  double maxTime = 0.0;         // unix seconds of the highest elevation
  double maxElevation = 0.0;    // degrees
  double aosAzimuth = 0.0;      // degrees
  double losAzimuth = 0.0;      // degrees
  bool startsBefore = false;    // the satellite was already up at the window's start
  bool endsAfter = false;       // still up at the window's end
  // A pass under way at an edge of the window is followed out of it for at
  // most a day; one still up then has its AOS or LOS there.
};

struct PassSearch {
  double from = 0.0;            // unix seconds
  double hours = 24.0;
  double minElevation = 0.0;    // degrees: the horizon of the station
  double step = 30.0;           // seconds: the shortest step between samples
};

// Every pass between from and from + hours, in time order. The search steps
// over the stretches of the orbit that cannot rise above the horizon (bounds
// from the elements), samples at least `step` apart, and finds AOS and LOS
// to within 0.1 s between the samples on either side, so a pass shorter than
// one step may be missed. A model failing during the window ends the search.
std::vector<Pass> predictPasses(const shared::Sgp4& model, const Station& station, const PassSearch& search);

// A pass of one satellite, for lists of several.
struct SatellitePass {
  std::string satellite;
  Pass pass;
};

}  // namespace corvan::helmsman
