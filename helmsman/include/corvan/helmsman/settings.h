// SPDX-License-Identifier: GPL-3.0-or-later
// Helmsman's settings: the station's position from [Station] of CORVAN.INI,
// the satellites of the configuration with their frequencies from
// [Satellite n], and the program's own section [Helmsman].
//
// [Station]      "Latitude", "Longitude" (degrees, north and east positive,
//                decimal fractions), "Height" (metres above the ellipsoid)
// [Satellite n]  "Uplink 1" .. "Uplink 4", "Downlink 1", "Downlink 2": Hz
// [Helmsman]     "Min Elevation" (degrees, 0), "Dead Band" (degrees, 2),
//                "Lead" (seconds, 2), "Park Azimuth" (0), "Park Elevation" (0),
//                "Park Time" (seconds the rotor is given to reach the park
//                position at the end, 60), "Azimuth Min" (0), "Azimuth Max"
//                (360): the rotor's azimuth range, e.g. -180 and 540 for an
//                overlap rotor; "Elevation Max" (90, or 180 for a rotor that
//                flips over: it then points at azimuth + 180, 180 - elevation),
//                "Rotor" (1), "Radio" (1), "Radio Bands" (hex band mask, 0 =
//                the driver's default), "Retune Step" (Hz, 10), "Switching" (0),
//                "TLE File" (a two-line element file; a bare name is read
//                beside CORVAN.KEP)
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <corvan/helmsman/look_angles.h>
#include <corvan/platform/profile.h>

namespace corvan::helmsman {

inline constexpr std::string_view kSection = "Helmsman";

struct SatelliteConfig {
  int number = 0;             // n of [Satellite n]
  std::string name;           // "Name", at most 11 characters
  std::array<std::uint32_t, 4> uplinks{};    // Hz, 0 = none
  std::array<std::uint32_t, 2> downlinks{};  // Hz, 0 = none
};

// What the rotor can reach, degrees.
struct RotorRange {
  int azimuthMin = 0;
  int azimuthMax = 360;
  int elevationMax = 90;  // 180: the rotor flips over
};

struct HelmsmanSettings {
  std::optional<Station> station;  // nullopt until latitude and longitude are set
  double minElevation = 0.0;
  double deadBand = 2.0;
  double lead = 2.0;
  int parkAzimuth = 0;
  int parkElevation = 0;
  double parkTime = 60.0;  // seconds
  RotorRange rotorRange;
  bool useRotor = true;
  bool useRadio = true;
  std::uint32_t radioBands = 0;
  std::uint32_t retuneStep = 10;
  bool switching = false;
  std::filesystem::path kepsStore;  // CORVAN.KEP in "Corvan Directory"
  std::filesystem::path tleFile;    // empty = none
  std::vector<SatelliteConfig> satellites;
  // What the configuration holds that is not used, and why (said at start).
  std::vector<std::string> problems;
};

HelmsmanSettings readSettings(const platform::Profile& ini);

// A decimal real as a profile value holds it ("52.3675", "-4.9"); nullopt for
// an empty or malformed text.
std::optional<double> profileReal(const platform::Profile& ini, std::string_view section, std::string_view key);

}  // namespace corvan::helmsman
