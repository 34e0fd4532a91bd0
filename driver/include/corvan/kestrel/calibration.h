// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between A/D steps and degrees with the stored calibration, in
// the driver's integer arithmetic (truncating division).
//
// An axis whose calibration has no span (the same A/D value at both ends,
// or for elevation the same degrees at both ends) is uncalibrated: its
// reading converts to the degrees of its first end (plus skew), its target
// is its low A/D value, and the rotor loop never starts its motor.
#pragma once

#include <corvan/kestrel/config.h>

#include <cstdint>
#include <string>

namespace corvan::kestrel {

// Values derived from the calibration when the driver is enabled.
struct DerivedCalibration {
  bool azimSense = true;  // the A/D value rises towards the right
  int azimLow = 0;        // the smaller A/D value of the two ends
  int azimSpan = 255;     // their difference
  bool elevSense = true;  // the A/D value rises upwards
  int elevLow = 0;
  int elevSpan = 255;
  int elevDegSpan = 180;  // ElevDegUp - ElevDegDn
  bool azimCalibrated() const { return azimSpan != 0; }
  bool elevCalibrated() const { return elevSpan != 0 && elevDegSpan != 0; }
};

struct AxisSkews {
  std::int16_t azim = 0;
  std::int16_t elev = 0;
};

DerivedCalibration deriveCalibration(const Calibration& c);

// A calibration whose ends lie fewer A/D steps apart than this was taken
// with a rotor that did not move (or a voltage that does not reach the
// card): the wizard does not keep it.
inline constexpr int kMinimumCalibrationSpan = 16;

// Why a calibration from the wizard cannot be used: empty when both axes
// span at least kMinimumCalibrationSpan steps, else the sentence to show.
std::string calibrationSpanProblem(const Calibration& c);

// A/D steps to degrees; azimuth brought into 0..359, elevation not wrapped.
std::int16_t azimuthDegrees(int raw, const Calibration& c, const DerivedCalibration& d,
                            AxisSkews skew);
std::int16_t elevationDegrees(int raw, const Calibration& c, const DerivedCalibration& d,
                              AxisSkews skew);

// Degrees to the A/D value to aim for.
std::int16_t azimuthTarget(int degrees, const Calibration& c, const DerivedCalibration& d,
                           AxisSkews skew);
std::int16_t elevationTarget(int degrees, const Calibration& c, const DerivedCalibration& d,
                             AxisSkews skew);

}  // namespace corvan::kestrel
