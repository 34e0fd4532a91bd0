// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/rotor_plan.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace corvan::helmsman {

namespace {

double skyAzimuth(const SkyPosition& p, bool flip) { return flip ? p.azimuth + 180.0 : p.azimuth; }

// The turn from a to b the short way, -180..180.
double turn(double a, double b) { return std::remainder(b - a, 360.0); }

// The track counted on without jumps: where it starts, and the least and
// most it reaches from there.
struct Unwrapped {
  double first = 0, last = 0, low = 0, high = 0;
};

Unwrapped unwrap(const std::vector<SkyPosition>& track, bool flip) {
  Unwrapped u;
  double az = skyAzimuth(track.front(), flip);
  u.first = u.low = u.high = az;
  for (std::size_t i = 1; i < track.size(); ++i) {
    az += turn(az, skyAzimuth(track[i], flip));
    u.low = std::min(u.low, az);
    u.high = std::max(u.high, az);
  }
  u.last = az;
  return u;
}

// The whole turns that bring the track into the range, nearest to from.
std::optional<double> fittingShift(const Unwrapped& u, const RotorRange& range, double from) {
  std::optional<double> best;
  for (int k = -3; k <= 3; ++k) {
    const double shift = 360.0 * k;
    if (u.low + shift < range.azimuthMin || u.high + shift > range.azimuthMax) continue;
    if (!best || std::fabs(u.first + shift - from) < std::fabs(u.first + *best - from)) best = shift;
  }
  return best;
}

// An azimuth brought into the range by whole turns (nearest to near when several fit).
double intoRange(double az, const RotorRange& range, double near) {
  std::optional<double> best;
  for (int k = -3; k <= 3; ++k) {
    const double a = az + 360.0 * k;
    if (a < range.azimuthMin || a > range.azimuthMax) continue;
    if (!best || std::fabs(a - near) < std::fabs(*best - near)) best = a;
  }
  return best.value_or(std::clamp(az, static_cast<double>(range.azimuthMin), static_cast<double>(range.azimuthMax)));
}

}  // namespace

RotorPlan planPass(const std::vector<SkyPosition>& track, const RotorRange& range, double from) {
  RotorPlan plan;
  if (track.empty()) return plan;
  for (bool flip : {false, true}) {
    if (flip && range.elevationMax < 180) break;
    const Unwrapped u = unwrap(track, flip);
    if (const auto shift = fittingShift(u, range, from)) {
      plan.flip = flip;
      plan.aosAzimuth = u.first + *shift;
      plan.losAzimuth = u.last + *shift;
      return plan;
    }
  }
  // No way round the stop: start where the range puts the AOS.
  plan.crossesStop = true;
  plan.aosAzimuth = intoRange(track.front().azimuth, range, from);
  plan.losAzimuth = intoRange(track.back().azimuth, range, plan.aosAzimuth);
  return plan;
}

std::pair<double, double> planPosition(const SkyPosition& sky, const RotorPlan& plan, const RotorRange& range,
                                       double previous) {
  double az = previous + turn(previous, skyAzimuth(sky, plan.flip));
  if (az < range.azimuthMin || az > range.azimuthMax) az = intoRange(az, range, previous);
  const double el = plan.flip ? 180.0 - sky.elevation : sky.elevation;
  return {az, std::clamp(el, 0.0, static_cast<double>(range.elevationMax))};
}

std::string describePlan(const RotorPlan& plan) {
  char text[120];
  std::snprintf(text, sizeof text, "%sazimuth %.0f to %.0f%s", plan.flip ? "flipped over, " : "", plan.aosAzimuth,
                plan.losAzimuth, plan.crossesStop ? ", turning round at the stop" : "");
  return text;
}

}  // namespace corvan::helmsman
