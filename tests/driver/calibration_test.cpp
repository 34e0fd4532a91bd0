// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/calibration.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvan::kestrel {
namespace {

// Checks the conversions between raw A/D readings and degrees of azimuth and elevation, in both
// directions. deriveCalibration works out sense, low end and spans from the settings, and the
// conversions take its result together with those settings, so a changed Calibration needs a new
// derivation first. Tables fix known positions, a sweep sends each target back through the
// reading, and the last tests cover axes without a span and extreme settings.
struct ReadCase {
  const char* what;
  Calibration cal;
  AxisSkews skew;
  int raw;
  int azimuth;
  int elevation;
};

Calibration reversed() {
  Calibration c;  // A/D falls towards the right and upwards
  c.azimDecLf = 255;
  c.azimDecRt = 0;
  c.elevDecDn = 255;
  c.elevDecUp = 0;
  return c;
}

TEST(KestrelCalibrationTest, ReadingsToDegrees) {
  // Readings are cut down, not rounded: raw 191 gives 191 * 180 / 255 = 134.8, so elevation 134.
  // The skew is added in degrees, and azimuth then wraps into 0 to 359.
  const ReadCase cases[] = {
      {"left end stop reads 180", {}, {}, 0, 180, 0},
      {"mid scale reads north", {}, {}, 128, 0, 90},
      {"right end stop", {}, {}, 255, 179, 180},
      {"truncating arithmetic", {}, {}, 191, 89, 134},
      {"skew wraps past 360", {}, {10, 0}, 125, 5, 88},
      {"negative skew wraps below 0", {}, {-10, 5}, 128, 350, 95},
      {"reversed sense", reversed(), {}, 0, 180, 180},
      {"reversed sense mid scale", reversed(), {}, 128, 0, 90},
  };
  for (const auto& c : cases) {
    DerivedCalibration d = deriveCalibration(c.cal);
    EXPECT_EQ(azimuthDegrees(c.raw, c.cal, d, c.skew), c.azimuth) << c.what;
    EXPECT_EQ(elevationDegrees(c.raw, c.cal, d, c.skew), c.elevation) << c.what;
  }
}

TEST(KestrelCalibrationTest, DerivedValues) {
  DerivedCalibration d = deriveCalibration(reversed());
  EXPECT_FALSE(d.azimSense);
  // The low value is the smaller of the two ends whatever the sense, so the span stays positive:
  // 255 down to 0 gives low 0 and span 255.
  EXPECT_EQ(d.azimLow, 0);
  EXPECT_EQ(d.azimSpan, 255);
  EXPECT_FALSE(d.elevSense);
  EXPECT_EQ(d.elevDegSpan, 180);

  Calibration c;
  c.azimDecLf = 20;
  c.azimDecRt = 240;
  c.elevDegDn = -10;
  c.elevDegUp = 90;
  d = deriveCalibration(c);
  EXPECT_TRUE(d.azimSense);
  EXPECT_EQ(d.azimLow, 20);
  EXPECT_EQ(d.azimSpan, 220);
  EXPECT_EQ(d.elevDegSpan, 100);
}

// The target conversion must land where the reading conversion gives the
// commanded degrees back (within the one step the loop stops at).
TEST(KestrelCalibrationTest, TargetsReadBackAsCommanded) {
  Calibration partial;
  partial.azimDecLf = 10;
  partial.azimDecRt = 250;
  // This axis starts at 200 degrees instead of 180, so its passage through north lies elsewhere in
  // the A/D range.
  partial.azimDegLf = 200;
  partial.azimDegRt = 199;
  partial.elevDegUp = 90;
  const Calibration cals[] = {Calibration{}, reversed(), partial};
  const AxisSkews skews[] = {{0, 0}, {10, -3}};
  for (const auto& cal : cals) {
    for (auto skew : skews) {
      DerivedCalibration d = deriveCalibration(cal);
      for (int deg = 0; deg < 360; ++deg) {
        int raw = azimuthTarget(deg, cal, d, skew);
        int back = azimuthDegrees(raw, cal, d, skew);
        int err = std::abs(back - deg);
        // The error is taken the short way round: 359 read back for 0 differs by 359, but is only
        // 1 degree off.
        EXPECT_LE(std::min(err, 360 - err), 2) << "azimuth " << deg << " raw " << raw;
      }
      for (int deg = 0; deg <= cal.elevDegUp - cal.elevDegDn; ++deg) {
        // The target takes degrees with the skew included, so skew and lower end are added here
        // and taken off again after reading back.
        int raw = elevationTarget(deg + skew.elev + cal.elevDegDn, cal, d, skew);
        int back = elevationDegrees(raw, cal, d, skew) - skew.elev - cal.elevDegDn;
        EXPECT_LE(std::abs(back - deg), 2) << "elevation " << deg << " raw " << raw;
      }
    }
  }
}

TEST(KestrelCalibrationTest, TargetsOfKnownPositions) {
  Calibration c;
  DerivedCalibration d = deriveCalibration(c);
  // Targets are rounded to the nearest step: north is 180 degrees from the left end, 180 * 255 /
  // 360 = 127.5, which gives 128. In the same way elevation 30 gives 42.5 and so 43.
  EXPECT_EQ(azimuthTarget(0, c, d, {}), 128);
  EXPECT_EQ(azimuthTarget(90, c, d, {}), 191);
  EXPECT_EQ(azimuthTarget(180, c, d, {}), 0);
  EXPECT_EQ(azimuthTarget(450, c, d, {}), 191);  // degrees beyond a turn wrap
  EXPECT_EQ(elevationTarget(0, c, d, {}), 0);
  EXPECT_EQ(elevationTarget(30, c, d, {}), 43);
  EXPECT_EQ(elevationTarget(180, c, d, {}), 255);
}

// Equal A/D values at both ends (or equal elevation degrees) must not
// divide by zero; such an axis reads its first end and aims at its low value.
TEST(KestrelCalibrationTest, ZeroSpanIsUncalibrated) {
  Calibration c;
  c.azimDecLf = c.azimDecRt = 100;
  c.elevDecDn = c.elevDecUp = 50;
  DerivedCalibration d = deriveCalibration(c);
  EXPECT_FALSE(d.azimCalibrated());
  EXPECT_FALSE(d.elevCalibrated());
  EXPECT_EQ(azimuthDegrees(200, c, d, {7, 0}), 187);  // AzimDegRt 180 - 0 + 7
  // The raw value plays no part without a span: the result is 180 plus the skew of 3.
  EXPECT_EQ(elevationDegrees(200, c, d, {0, 3}), 183);
  EXPECT_EQ(azimuthTarget(90, c, d, {}), 100);
  EXPECT_EQ(elevationTarget(30, c, d, {}), 50);

  Calibration flat;
  flat.elevDegUp = flat.elevDegDn = 45;  // degrees span 0, A/D span fine
  d = deriveCalibration(flat);
  EXPECT_FALSE(d.elevCalibrated());
  EXPECT_EQ(elevationTarget(30, flat, d, {}), 0);
  EXPECT_EQ(elevationDegrees(200, flat, d, {}), 45);
}

TEST(KestrelCalibrationTest, ExtremeSettingsStayDefined) {
  Calibration c;
  // These ends give spans of 65535, and the product of two such spans no longer fits in 32 bits.
  c.azimDecLf = -32768;
  c.azimDecRt = 32767;
  c.elevDegDn = -32768;
  c.elevDegUp = 32767;
  c.elevDecDn = -32768;
  c.elevDecUp = 32767;
  DerivedCalibration d = deriveCalibration(c);
  AxisSkews skew{32767, -32768};
  // Only that they are computed without overflow (UBSan watches) and wrap.
  int az = azimuthDegrees(32767, c, d, skew);
  EXPECT_GE(az, 0);
  EXPECT_LT(az, 360);
  (void)elevationDegrees(-32768, c, d, skew);
  (void)azimuthTarget(-32768, c, d, skew);
  (void)elevationTarget(32767, c, d, skew);
}

}  // namespace
}  // namespace corvan::kestrel
