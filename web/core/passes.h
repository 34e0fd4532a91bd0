// SPDX-License-Identifier: GPL-3.0-or-later
// The coming passes as the ground-station controller lists them
// (`helmsman --passes`), read back from its table, and the polar plot of a
// pass drawn as SVG.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::web {

struct PassRow {
  std::string satellite;
  double aos = 0, maxTime = 0, los = 0;  // unix seconds
  double aosAzimuth = 0, maxElevation = 0, losAzimuth = 0;  // degrees
  bool startsBefore = false, endsAfter = false;
  bool operator==(const PassRow&) const = default;
};

// The rows of the controller's table; the heading, the column line, "No
// passes." and lines that do not read as a row are passed over.
std::vector<PassRow> parsePassList(std::string_view text);

// The pass of that satellite (any when empty) under way at now, else the
// next one; nullptr when the list has none.
const PassRow* currentOrNextPass(const std::vector<PassRow>& rows, double now, std::string_view satellite = {});

// {"now":..., "passes":[{satellite, aos, los, max, maxElevation, aosAzimuth, losAzimuth}]}
std::string passesJson(const std::vector<PassRow>& rows, double now);

// Where the satellite is seen: azimuth and elevation in degrees.
struct LookSample {
  double time = 0, azimuth = 0, elevation = 0;
};

// A sample from the table of a window of a second or so at the sample's
// time: the one row's starting azimuth and its highest elevation.
std::optional<LookSample> sampleFromPassList(std::string_view text, double time);

// The polar plot: the horizon and the 30 and 60 degree rings, the compass
// points, the pass's track and (when given) where the satellite is now.
std::string polarSvg(const std::vector<LookSample>& track, std::optional<LookSample> now, std::string_view title);

}  // namespace corvan::web
