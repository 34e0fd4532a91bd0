// SPDX-License-Identifier: GPL-3.0-or-later
// Where a satellite stands in the sky of the station: azimuth, elevation,
// range and range rate from the model's TEME state.
#pragma once

#include <array>

#include <corvan/shared/sgp4.h>

namespace corvan::helmsman {

// The station on the WGS-84 ellipsoid.
struct Station {
  double latitude = 0.0;   // degrees, north positive
  double longitude = 0.0;  // degrees, east positive
  double height = 0.0;     // metres above the ellipsoid
};

struct LookAngles {
  double azimuth = 0.0;    // degrees from north through east, 0 <= az < 360
  double elevation = 0.0;  // degrees above the horizon (negative below)
  double range = 0.0;      // km
  double rangeRate = 0.0;  // km/s, positive while the distance grows
};

// The station's place in the TEME frame at unixSeconds, km.
std::array<double, 3> stationPosition(const Station& station, double unixSeconds);

// Look angles of a TEME state at unixSeconds (UTC, taken as UT1): the station
// turns with the earth at the mean sidereal time of that moment; polar motion
// and the equation of the equinoxes are left out (well under 0.01 degree).
LookAngles lookAngles(const Station& station, const shared::StateVector& state, double unixSeconds);

// The model's look angles at unixSeconds; nullopt where the model has no state.
std::optional<LookAngles> lookAnglesAt(const shared::Sgp4& model, const Station& station, double unixSeconds);

}  // namespace corvan::helmsman
