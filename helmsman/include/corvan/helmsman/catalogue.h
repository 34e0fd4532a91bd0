// SPDX-License-Identifier: GPL-3.0-or-later
// The satellites Helmsman follows, each with its orbit model from the newest
// element set found for it in the keps store and the two-line file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/helmsman/settings.h>
#include <corvan/shared/sgp4.h>

namespace corvan::helmsman {

struct TrackedSatellite {
  SatelliteConfig config;             // number 0 for a satellite not in the configuration
  std::optional<shared::Sgp4> model;  // nullopt: no usable keps
};

// Names compare without case and without blanks, '-' and '_', so "AO-16",
// "ao16" and "AO 16" are one satellite.
bool sameSatelliteName(std::string_view a, std::string_view b);

// Every element set of the keps store and the two-line file; a file that
// cannot be read gives none, and a line on problems (when given) with its path.
std::vector<shared::OrbitalElements> readAllElements(const HelmsmanSettings& settings,
                                                     std::vector<std::string>* problems = nullptr);

// What a station should hear of its catalogue: the configured satellites
// without keps, and the followed ones without frequencies (not retuned).
std::vector<std::string> catalogueGaps(const std::vector<TrackedSatellite>& satellites);

// The satellites of the configuration, each with the newest matching set;
// with no satellite configured, every satellite the keps hold.
std::vector<TrackedSatellite> buildCatalogue(const HelmsmanSettings& settings,
                                             const std::vector<shared::OrbitalElements>& sets);

}  // namespace corvan::helmsman
