// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/look_angles.h>

#include <algorithm>
#include <cmath>

namespace corvan::helmsman {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kEarthRotation = 7.292115146706979e-5;  // rad/s
constexpr double kWgs84A = 6378.137;                     // km
constexpr double kWgs84F = 1.0 / 298.257223563;

// The IAU-82 mean sidereal time the orbit model's frame is defined with.
double siderealTime(double unixSeconds) {
  // 2440587.5 is the Julian date of the unix epoch. The next line counts Julian centuries from
  // J2000, with UTC standing in for UT1, from which it differs by less than a second.
  const double jd = unixSeconds / 86400.0 + 2440587.5;
  const double tut1 = (jd - 2451545.0) / 36525.0;
  double s = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
             (876600.0 * 3600.0 + 8640184.812866) * tut1 + 67310.54841;
  // s is in seconds of time, 240 to the degree. At J2000 itself it is 67310.54841, or about 280.46
  // degrees. fmod keeps the sign, so a negative angle is turned up by a full circle below.
  double g = std::fmod(s * kDeg / 240.0, 2.0 * kPi);
  return g < 0 ? g + 2.0 * kPi : g;
}

// The station in the earth-fixed frame, turned into TEME by the local sidereal angle.
struct StationFrame {
  double sinLat, cosLat, cosT, sinT;
  std::array<double, 3> position;
};

StationFrame stationFrame(const Station& station, double unixSeconds) {
  const double lat = station.latitude * kDeg;
  const double e2 = kWgs84F * (2.0 - kWgs84F);
  StationFrame f;
  f.sinLat = std::sin(lat);
  f.cosLat = std::cos(lat);
  // The ellipsoid's radius of curvature in the prime vertical, in km. The factor 1 - e2 in the z
  // coordinate below accounts for the flattening: at sea level the station is 6378.137 km from the
  // centre on the equator and about 6356.75 km at a pole.
  const double n = kWgs84A / std::sqrt(1.0 - e2 * f.sinLat * f.sinLat);
  // Station heights are in metres, everything else here in kilometres.
  const double h = station.height / 1000.0;
  const double rxy = (n + h) * f.cosLat;
  const double theta = siderealTime(unixSeconds) + station.longitude * kDeg;
  f.cosT = std::cos(theta);
  f.sinT = std::sin(theta);
  f.position = {rxy * f.cosT, rxy * f.sinT, (n * (1.0 - e2) + h) * f.sinLat};
  return f;
}

}  // namespace

std::array<double, 3> stationPosition(const Station& station, double unixSeconds) {
  return stationFrame(station, unixSeconds).position;
}

LookAngles lookAngles(const Station& station, const shared::StateVector& sv, double unixSeconds) {
  const StationFrame f = stationFrame(station, unixSeconds);
  const double sinLat = f.sinLat, cosLat = f.cosLat, cosT = f.cosT, sinT = f.sinT;
  const double sx = f.position[0], sy = f.position[1], sz = f.position[2];
  // The station's own velocity as the earth turns, with no z part. Left out, the range rate would
  // be wrong by up to about 0.46 km/s at the equator, and the Doppler correction with it.
  const double svx = -kEarthRotation * sy;
  const double svy = kEarthRotation * sx;

  const double rx = sv.position[0] - sx;
  const double ry = sv.position[1] - sy;
  const double rz = sv.position[2] - sz;
  const double vx = sv.velocity[0] - svx;
  const double vy = sv.velocity[1] - svy;
  const double vz = sv.velocity[2];
  const double range = std::sqrt(rx * rx + ry * ry + rz * rz);

  // South, east, zenith components at the station.
  const double south = sinLat * cosT * rx + sinLat * sinT * ry - cosLat * rz;
  const double east = -sinT * rx + cosT * ry;
  const double zenith = cosLat * cosT * rx + cosLat * sinT * ry + sinLat * rz;

  LookAngles la;
  la.range = range;
  // The relative velocity projected on the line of sight, positive when the satellite recedes. The
  // test avoids dividing by a zero range.
  la.rangeRate = range > 0 ? (rx * vx + ry * vy + rz * vz) / range : 0.0;
  // Rounding can push the ratio just past 1 for a satellite overhead, where asin would give NaN.
  la.elevation = range > 0 ? std::asin(std::clamp(zenith / range, -1.0, 1.0)) / kDeg : 90.0;
  // Measured from north through east: due east gives 90, due west gives -90 and so 270.
  double az = std::atan2(east, -south) / kDeg;
  if (az < 0) az += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to keep the
  // azimuth below 360.
  if (az >= 360.0) az -= 360.0;
  la.azimuth = az;
  return la;
}

std::optional<LookAngles> lookAnglesAt(const shared::Sgp4& model, const Station& station, double unixSeconds) {
  const auto sv = model.at(unixSeconds);
  if (!sv) return std::nullopt;
  return lookAngles(station, *sv, unixSeconds);
}

}  // namespace corvan::helmsman
