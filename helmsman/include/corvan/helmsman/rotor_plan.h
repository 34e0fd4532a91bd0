// SPDX-License-Identifier: GPL-3.0-or-later
// How the rotor follows one pass within its range: the azimuth counted on
// from the AOS so that the antenna never swings the long way round at a
// stop where the range allows (a pass through north on an overlap rotor),
// or flipped over (azimuth + 180, elevation 180 - elevation) on a rotor
// whose elevation reaches 180.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <corvan/helmsman/settings.h>

namespace corvan::helmsman {

struct SkyPosition {
  double azimuth = 0;    // degrees 0..360 from north
  double elevation = 0;  // degrees
};

struct RotorPlan {
  bool flip = false;
  bool crossesStop = false;  // no way within the range: the rotor turns round once
  double aosAzimuth = 0;     // the rotor's azimuth at AOS and at LOS, in its own count
  double losAzimuth = 0;
};

// The plan for a pass from its track (time order, AOS to LOS). from: where
// the rotor stands (its own count); of the ways that fit, the one that
// starts nearest to it. Prefers not to flip.
RotorPlan planPass(const std::vector<SkyPosition>& track, const RotorRange& range, double from);

// The rotor's place for a sky position under a plan: the azimuth continued
// from previous (the last place commanded, its own count) and kept within
// the range, the elevation within 0..elevationMax.
std::pair<double, double> planPosition(const SkyPosition& sky, const RotorPlan& plan, const RotorRange& range,
                                       double previous);

// For the log: "azimuth 3 to -3", "flipped over, azimuth 183 to 177",
// "azimuth 3 to 357, turning round at the stop".
std::string describePlan(const RotorPlan& plan);

}  // namespace corvan::helmsman
