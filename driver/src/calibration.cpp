// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/calibration.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace corvan::kestrel {

// The arithmetic is done in 64 bits so that hostile settings cannot overflow;
// for every value a 16-bit setting can hold the results equal the 32-bit
// ones, and the final value is kept to 16 bits as the driver stores it.
namespace {
// Converts between A/D steps and whole degrees on both axes by straight lines through two
// calibrated end points. deriveCalibration reduces the end points to a low end, a span and a
// direction; the converters take that result beside the Calibration it came from, so the two must
// match. Skew is added on the way to degrees and subtracted on the way to steps. Azimuth wraps at
// 360, elevation does not.
std::int64_t wrap360(std::int64_t v) { return ((v % 360) + 360) % 360; }
}  // namespace

DerivedCalibration deriveCalibration(const Calibration& c) {
  DerivedCalibration d;
  // True when the steps rise from left to right. Equal ends give false together with a span of 0.
  d.azimSense = c.azimDecLf < c.azimDecRt;
  d.azimLow = std::min<int>(c.azimDecLf, c.azimDecRt);
  d.azimSpan = std::abs(c.azimDecLf - c.azimDecRt);
  d.elevSense = c.elevDecDn < c.elevDecUp;
  d.elevLow = std::min<int>(c.elevDecDn, c.elevDecUp);
  d.elevSpan = std::abs(c.elevDecDn - c.elevDecUp);
  d.elevDegSpan = c.elevDegUp - c.elevDegDn;
  return d;
}

std::int16_t azimuthDegrees(int raw, const Calibration& c, const DerivedCalibration& d,
                            AxisSkews skew) {
  // With a span of 0, t stays 0 and the right end's angle is answered, without a division by zero.
  // With steps 0..255 and the left end at 180 degrees, raw 128 gives t = 45953 / 255 = 180, and
  // the sum 360 wraps to 0.
  std::int64_t t = 0;
  if (d.azimSpan != 0)
    t = (static_cast<std::int64_t>(raw - d.azimLow) * 360 - d.azimSpan / 2) / d.azimSpan;
  std::int64_t deg = d.azimSense ? c.azimDegLf + t : c.azimDegRt - t;
  return static_cast<std::int16_t>(wrap360(deg + skew.azim));
}

std::int16_t elevationDegrees(int raw, const Calibration& c, const DerivedCalibration& d,
                              AxisSkews skew) {
  std::int64_t t = 0;
  if (d.elevSpan != 0)
    t = static_cast<std::int64_t>(raw - d.elevLow) * d.elevDegSpan / d.elevSpan;
  std::int64_t deg = d.elevSense ? c.elevDegDn + t : c.elevDegUp - t;
  return static_cast<std::int16_t>(deg + skew.elev);
}

std::int16_t azimuthTarget(int degrees, const Calibration& c, const DerivedCalibration& d,
                           AxisSkews skew) {
  std::int64_t n = static_cast<std::int64_t>(degrees) - skew.azim;
  n = d.azimSense ? n - c.azimDegLf : c.azimDegRt - n;
  // Brings n into 0..359, so adding 180 rounds to the nearest step. With the same ends, 0 degrees
  // gives n = 180 and 46080 / 360 = step 128.
  n = wrap360(n);
  return static_cast<std::int16_t>((n * d.azimSpan + 180) / 360 + d.azimLow);
}

std::int16_t elevationTarget(int degrees, const Calibration& c, const DerivedCalibration& d,
                             AxisSkews skew) {
  // Must come before the division by elevDegSpan below.
  if (!d.elevCalibrated()) return static_cast<std::int16_t>(d.elevLow);
  std::int64_t n = static_cast<std::int64_t>(degrees) - skew.elev;
  n = d.elevSense ? n - c.elevDegDn : c.elevDegUp - n;
  return static_cast<std::int16_t>((n * d.elevSpan + d.elevDegSpan / 2) / d.elevDegSpan +
                                   d.elevLow);
}

std::string calibrationSpanProblem(const Calibration& c) {
  const int azim = std::abs(c.azimDecRt - c.azimDecLf);
  const int elev = std::abs(c.elevDecUp - c.elevDecDn);
  std::string out;
  // Appends one sentence per short axis, so a single message can name both; an empty result means
  // the calibration may be saved.
  auto say = [&out](const char* axis, int span) {
    if (span >= kMinimumCalibrationSpan) return;
    char text[200];
    std::snprintf(text, sizeof text, "The %s spans only %d A/D step%s between its two ends (at least %d are needed). ",
                  axis, span, span == 1 ? "" : "s", kMinimumCalibrationSpan);
    out += text;
  };
  say("azimuth", azim);
  say("elevation", elev);
  if (!out.empty())
    out += "The rotor did not move while it was calibrated, or its position voltage does not reach the card. "
           "The calibration was not saved.";
  return out;
}

}  // namespace corvan::kestrel
