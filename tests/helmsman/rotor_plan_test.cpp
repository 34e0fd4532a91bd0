// SPDX-License-Identifier: GPL-3.0-or-later
// The rotor's plan for a pass: through north without a swing where the
// range allows, flipped over where the elevation reaches 180, and said as
// a stop crossing where neither can help.
#include <corvan/helmsman/rotor_plan.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace corvan::helmsman;

namespace {

// A pass from azimuth `from` to `to` the short way, low at both ends.
std::vector<SkyPosition> track(double from, double to) {
  std::vector<SkyPosition> t;
  const double turn = std::remainder(to - from, 360.0);
  for (int i = 0; i <= 30; ++i) {
    double az = std::fmod(from + turn * i / 30.0 + 360.0, 360.0);
    t.push_back({az, 40.0 * std::sin(3.14159265 * i / 30.0)});
  }
  return t;
}

}  // namespace

TEST(RotorPlanTest, APassChoosesTheWayThatCrossesNoStop) {
  const struct {
    double from, to;
    RotorRange range;
    bool flip, crosses;
    double aos, los;
  } cases[] = {
      {3, 357, {0, 360, 90}, false, true, 3, 357},        // a plain rotor must turn round once
      {3, 357, {-180, 540, 90}, false, false, 3, -3},     // overlap: on past north
      {3, 357, {0, 450, 90}, false, false, 363, 357},     // 450 degrees: from the far side
      {3, 357, {0, 360, 180}, true, false, 183, 177},     // flip: the stop stays behind
      {26, 149, {0, 360, 90}, false, false, 26, 149},     // nothing in the way: as it stands
      {170, 190, {-180, 180, 90}, false, true, 170, -170},  // a south stop on a -180..180 rotor
      {170, 190, {-180, 180, 180}, true, false, -10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " on " +
                 std::to_string(c.range.azimuthMin) + ".." + std::to_string(c.range.azimuthMax));
    const RotorPlan plan = planPass(track(c.from, c.to), c.range, 0);
    EXPECT_EQ(plan.flip, c.flip);
    EXPECT_EQ(plan.crossesStop, c.crosses);
    EXPECT_NEAR(plan.aosAzimuth, c.aos, 1e-6);
    EXPECT_NEAR(plan.losAzimuth, c.los, 1e-6);
  }
}

TEST(RotorPlanTest, PositionsFollowThePlanWithoutAJump) {
  const RotorRange overlap{-180, 540, 90};
  const auto t = track(3, 357);
  const RotorPlan plan = planPass(t, overlap, 0);
  double previous = plan.aosAzimuth;
  for (const auto& sky : t) {
    const auto [az, el] = planPosition(sky, plan, overlap, previous);
    EXPECT_LT(std::fabs(az - previous), 2.0);
    EXPECT_DOUBLE_EQ(el, sky.elevation);
    previous = az;
  }
  EXPECT_NEAR(previous, -3, 1e-6);

  const RotorRange flipping{0, 360, 180};
  const RotorPlan flipped = planPass(t, flipping, 0);
  const auto [az, el] = planPosition({1.0, 30.0}, flipped, flipping, 183);
  EXPECT_DOUBLE_EQ(az, 181.0);
  EXPECT_DOUBLE_EQ(el, 150.0);
  EXPECT_EQ(describePlan(flipped), "flipped over, azimuth 183 to 177");
  EXPECT_EQ(describePlan(planPass(t, RotorRange{}, 0)), "azimuth 3 to 357, turning round at the stop");
}
