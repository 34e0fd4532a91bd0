// SPDX-License-Identifier: GPL-3.0-or-later
// Made-up satellites for the pass search's benchmark and its check: low
// orbits like the store-and-forward satellites' (sun-synchronous, 14.2 to
// 15.2 revolutions a day) spread over the sky, and two in twenty on a 12-hour
// eccentric orbit (the deep-space branch of the model).
#pragma once

#include <corvan/helmsman/catalogue.h>

#include <string>
#include <vector>

namespace corvan::helmsman::fixture {

inline std::vector<TrackedSatellite> constellation(int count) {
  std::vector<TrackedSatellite> sats;
  for (int i = 0; i < count; ++i) {
    const bool high = i % 20 >= 18;
    const int k = i % 20;
    shared::OrbitalElements e;
    e.name = "SAT" + std::to_string(i + 1);
    e.catalogNumber = 40000 + i;
    e.epochYear = 2026;
    e.epochDay = 364.5;
    e.inclination = high ? 63.4 : 97.5 + 0.1 * k + 0.01 * (i / 20);
    e.raan = 18.0 * k + 7.3 * (i / 20);
    e.eccentricity = high ? 0.7 : 0.001 + 0.0001 * k;
    e.argPerigee = 270.0;
    e.meanAnomaly = 37.0 * (i % 19) + 0.7 * (i / 19);
    e.meanMotion = high ? 2.006 : 14.2 + 0.055 * k;
    e.bstar = 1e-4;
    TrackedSatellite t;
    t.config.name = e.name;
    t.model = shared::Sgp4::create(e);
    sats.push_back(std::move(t));
  }
  return sats;
}

// 2027-01-01 00:00 UTC.
inline constexpr double kConstellationEpoch = 1798761600.0;

}  // namespace corvan::helmsman::fixture
