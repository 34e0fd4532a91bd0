// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/emulated_card.h>
#include <corvan/kestrel/rotor.h>
#include <corvan/kestrel/tick_source.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvan::kestrel {
namespace {

constexpr std::uint16_t kBase = 0x3E0;
constexpr std::uint8_t kAzimBits = kLatchAzimRight | kLatchAzimLeft | kLatchAzimEnable;
constexpr std::uint8_t kElevBits = kLatchElevUp | kLatchElevDown;

// A rotor on the emulated card, ticked by hand in virtual time.
struct Rig {
  explicit Rig(EmulatedCardOptions options = fast(), Calibration cal = {}, AxisSkews skew = {})
      : card([this] { return ticks.nowMs(); }, options), rotor(card, ticks) {
    ticks.setCallback([this](std::uint32_t id, std::uint32_t user) { rotor.onTimer(id, user); });
    std::string error;
    card.open(kBase, error);
    rotor.enable(RotorSettings{kBase, cal, skew});
  }
  static EmulatedCardOptions fast() {
    EmulatedCardOptions o;
    o.azimStepsPerSecond = 20;  // 5 steps per tracking tick
    o.elevStepsPerSecond = 20;
    return o;
  }
  void run(std::uint64_t ms) { ticks.advance(ms); }
  AxisPair position(std::uint16_t* status = nullptr) {
    AxisPair p;
    std::uint16_t s = rotor.position(p);
    if (status) *status = s;
    return p;
  }
  std::vector<std::uint32_t> periods() const {
    std::vector<std::uint32_t> out;
    for (const auto& t : ticks.running()) out.push_back(t.period);
    return out;
  }

  VirtualTickSource ticks;
  EmulatedCard card;
  Rotor rotor;
};

TEST(KestrelRotorTest, TickPeriodsFollowTheState) {
  Rig rig;
  EXPECT_EQ(rig.periods(), std::vector<std::uint32_t>{1000});
  rig.rotor.open();
  EXPECT_EQ(rig.periods(), std::vector<std::uint32_t>{250});
  rig.rotor.close();
  auto timers = rig.ticks.running();
  ASSERT_EQ(timers.size(), 2u);
  EXPECT_TRUE(timers[0].periodic);
  EXPECT_EQ(timers[0].period, 1000u);
  EXPECT_FALSE(timers[1].periodic);
  EXPECT_EQ(timers[1].period, 30000u);  // ParkTime 30 s
  EXPECT_EQ(timers[1].user, kParkUser);
  rig.rotor.disable();
  EXPECT_TRUE(rig.ticks.running().empty());
}

TEST(KestrelRotorTest, ParkTimeIsCutTo65Seconds) {
  struct Case {
    int parkTime;
    std::uint32_t ms;
  };
  for (auto c : {Case{65, 65000}, Case{66, 65000}, Case{32767, 65000}, Case{-5, 0}, Case{1, 1000}}) {
    Calibration cal;
    cal.parkTime = static_cast<std::int16_t>(c.parkTime);
    Rig rig(Rig::fast(), cal);
    rig.rotor.close();
    EXPECT_EQ(rig.ticks.running().back().period, c.ms) << c.parkTime;
  }
}

// The strobe-and-poll sequence of one tick: elevation first, then azimuth,
// each strobed with three writes of the latch.
TEST(KestrelRotorTest, ConverterSequence) {
  Rig rig;
  auto before = rig.card.latchWrites().size();
  rig.run(1000);
  auto writes = rig.card.latchWrites();
  std::vector<std::uint8_t> tick(writes.begin() + static_cast<long>(before), writes.end());
  // The first six writes are the conversions; then the idle axes are stopped.
  ASSERT_GE(tick.size(), 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(tick.begin(), tick.begin() + 6),
            (std::vector<std::uint8_t>{0x00, 0x30, 0x00, 0x40, 0x70, 0x40}));
  for (std::size_t i = 6; i < tick.size(); ++i) EXPECT_EQ(tick[i], 0x00);
  EXPECT_EQ(rig.card.conversions(Axis::Elevation), 1);
  EXPECT_EQ(rig.card.conversions(Axis::Azimuth), 1);
}

TEST(KestrelRotorTest, ConverterThatNeverFinishesIsReadAnyway) {
  EmulatedCardOptions o = Rig::fast();
  o.conversionPolls = -1;
  o.azimStart = 0;
  Rig rig(o);
  int polls = rig.card.statusPolls();
  rig.run(1000);
  EXPECT_EQ(rig.card.statusPolls() - polls, 2 * kConverterPolls);
  EXPECT_EQ(rig.position().azim, 180);  // the value is still taken

  rig.card.setConversionPolls(3);
  polls = rig.card.statusPolls();
  rig.run(1000);
  EXPECT_EQ(rig.card.statusPolls() - polls, 2 * 4);  // three busy reads, then done
}

TEST(KestrelRotorTest, DefaultCalibrationReadings) {
  struct Case {
    double azRaw, elRaw;
    AxisPair degrees;
  };
  for (auto c : {Case{0, 0, {180, 0}}, Case{128, 255, {0, 180}}, Case{191, 43, {89, 30}}}) {
    EmulatedCardOptions o = Rig::fast();
    o.azimStart = c.azRaw;
    o.elevStart = c.elRaw;
    Rig rig(o);
    rig.run(1000);
    EXPECT_EQ(rig.position(), c.degrees) << c.azRaw << " " << c.elRaw;
  }
}

TEST(KestrelRotorTest, SkewApplies) {
  EmulatedCardOptions o = Rig::fast();
  o.azimStart = 125;  // reads 355 without skew
  o.elevStart = 128;
  Rig rig(o, Calibration{}, AxisSkews{10, -4});
  rig.run(1000);
  EXPECT_EQ(rig.position(), (AxisPair{5, 86}));
}

TEST(KestrelRotorTest, DeadBand) {
  // The rotor sits at raw 128 / 100; a target beyond the dead band (3
  // azimuth, 2 elevation steps) starts the motor, one within it does not.
  struct Case {
    int azTargetRaw, elTargetRaw;
    std::uint8_t azBits, elBits;
  };
  const Case cases[] = {
      {128, 100, 0, 0},
      {131, 102, 0, 0},  // exactly the dead band away
      {125, 98, 0, 0},
      {132, 103, kLatchAzimRight | kLatchAzimEnable, kLatchElevUp},
      {124, 97, kLatchAzimLeft | kLatchAzimEnable, kLatchElevDown},
  };
  Calibration cal;
  cal.azimDegLf = 0;  // degrees = raw * 360 / 255 from the left end
  cal.azimDegRt = 359;
  cal.elevDegUp = 255;  // one degree per step
  for (const auto& c : cases) {
    EmulatedCardOptions o = Rig::fast();
    o.azimStart = 128;
    o.elevStart = 100;
    Rig rig(o, cal);
    rig.run(1000);
    // Degrees whose target is exactly the raw value wanted.
    int az = -1;
    for (int d = 0; d < 360 && az < 0; ++d)
      if (azimuthTarget(d, cal, rig.rotor.derived(), {}) == c.azTargetRaw) az = d;
    ASSERT_GE(az, 0);
    rig.rotor.setPosition(static_cast<std::int16_t>(az), static_cast<std::int16_t>(c.elTargetRaw));
    EXPECT_EQ(rig.rotor.target().azim, c.azTargetRaw);
    EXPECT_EQ(rig.card.latch() & kAzimBits, c.azBits) << c.azTargetRaw;
    EXPECT_EQ(rig.card.latch() & kElevBits, c.elBits) << c.elTargetRaw;
  }
}

TEST(KestrelRotorTest, TracksToTheCommandedPosition) {
  Rig rig;
  rig.run(1000);
  rig.rotor.open();
  rig.rotor.setPosition(90, 30);
  EXPECT_EQ(rig.card.latch() & kAzimBits, kLatchAzimRight | kLatchAzimEnable);
  EXPECT_EQ(rig.card.latch() & kElevBits, kLatchElevUp);

  std::vector<int> seen;
  for (int i = 0; i < 80 && (rig.card.latch() & (kAzimBits | kElevBits)); ++i) {
    rig.run(250);
    seen.push_back(rig.position().azim);
  }
  EXPECT_EQ(rig.card.latch() & (kAzimBits | kElevBits), 0) << "still running";
  // Stopped within a step or two of the target (the motor coasts one tick).
  EXPECT_LE(std::abs(static_cast<int>(rig.card.rotorRaw(Axis::Azimuth)) - 191), 6);
  EXPECT_LE(std::abs(static_cast<int>(rig.card.rotorRaw(Axis::Elevation)) - 43), 6);
  // On the way the true reading was reported, rising towards 90.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_GT(seen[seen.size() / 2], seen.front());
  EXPECT_LT(seen[seen.size() / 2], 90);
  // While tracking with the motors stopped the commanded position is reported.
  rig.run(250);
  EXPECT_EQ(rig.position(), (AxisPair{90, 30}));
  EXPECT_EQ(rig.rotor.status(), 0);
}

TEST(KestrelRotorTest, ReversedWiringStillConverges) {
  // A/D falling to the right and upwards, told by the calibration.
  EmulatedCardOptions o = Rig::fast();
  o.azimRisesRight = false;
  o.elevRisesUp = false;
  o.azimStart = 128;  // north
  o.elevStart = 255;  // horizon
  Calibration cal;
  cal.azimDecLf = 255;
  cal.azimDecRt = 0;
  cal.elevDecDn = 255;
  cal.elevDecUp = 0;
  Rig rig(o, cal);
  rig.run(1000);
  EXPECT_EQ(rig.position(), (AxisPair{0, 0}));
  rig.rotor.open();
  rig.rotor.setPosition(90, 30);
  EXPECT_EQ(rig.card.latch() & kAzimBits, kLatchAzimRight | kLatchAzimEnable);
  EXPECT_EQ(rig.card.latch() & kElevBits, kLatchElevUp);
  rig.run(20000);
  EXPECT_EQ(rig.card.latch() & (kAzimBits | kElevBits), 0);
  EXPECT_LE(std::abs(rig.card.rotorRaw(Axis::Azimuth) - 64), 6);
  EXPECT_LE(std::abs(rig.card.rotorRaw(Axis::Elevation) - 212), 6);
  rig.rotor.close();
  rig.run(1000);
  AxisPair p = rig.position();
  EXPECT_LE(std::abs(p.azim - 90), 3);
  EXPECT_LE(std::abs(p.elev - 30), 3);
}

TEST(KestrelRotorTest, StallAfterNineUnchangedTicks) {
  Rig rig;
  rig.run(1000);
  rig.rotor.open();
  rig.rotor.setPosition(90, 0);  // azimuth only
  rig.run(250);                  // moving: the reading changes by 5 steps a tick
  rig.run(250);
  rig.card.setStalled(Axis::Azimuth, true);
  for (int i = 1; i <= 8; ++i) {
    rig.run(250);
    std::uint16_t status = 0;
    rig.position(&status);
    ASSERT_EQ(status, 0) << "tick " << i;
    ASSERT_TRUE(rig.card.latch() & kLatchAzimRight) << "tick " << i;
  }
  rig.run(250);
  std::uint16_t status = 0;
  rig.position(&status);
  EXPECT_EQ(status, kAzimStalled);
  EXPECT_EQ(rig.card.latch() & kAzimBits, 0);  // the stalled motor is off

  // A stalled axis ignores commands until more than 60 further ticks have passed.
  rig.card.setStalled(Axis::Azimuth, false);
  for (int i = 0; i < 59; ++i) rig.run(250);
  EXPECT_EQ(rig.rotor.setPosition(120, 0), kAzimStalled);
  EXPECT_EQ(rig.card.latch() & kAzimBits, 0);
  rig.run(500);
  EXPECT_EQ(rig.rotor.setPosition(120, 0), kAzimStalled);
  EXPECT_EQ(rig.card.latch() & kAzimBits, kLatchAzimRight | kLatchAzimEnable);
  // Once it moves again the stall bit clears.
  rig.run(250);
  rig.run(250);
  EXPECT_EQ(rig.rotor.status(), 0);
}

TEST(KestrelRotorTest, CloseClearsTheStallAndStopsBoth) {
  Rig rig;
  rig.run(1000);
  rig.rotor.open();
  rig.card.setStalled(Axis::Elevation, true);
  rig.rotor.setPosition(90, 45);
  for (int i = 0; i < 12; ++i) rig.run(250);
  EXPECT_EQ(rig.rotor.status(), kElevStalled);
  EXPECT_TRUE(rig.card.latch() & kLatchAzimRight);
  rig.rotor.close();
  EXPECT_EQ(rig.rotor.status(), 0);
  EXPECT_EQ(rig.card.latch() & (kAzimBits | kElevBits), 0);
  // The counters went with the bit: a new command moves the elevation at once.
  rig.card.setStalled(Axis::Elevation, false);
  rig.rotor.open();
  rig.rotor.setPosition(90, 45);
  EXPECT_TRUE(rig.card.latch() & kLatchElevUp);
}

TEST(KestrelRotorTest, ParksAfterParkTime) {
  Rig rig;
  rig.run(1000);
  rig.rotor.open();
  rig.rotor.close();
  rig.run(29000);
  EXPECT_EQ(rig.card.latch() & kAzimBits, 0);
  rig.run(1000);  // the park tick: ParkAzim 270, ParkElev 0
  EXPECT_EQ(rig.rotor.target().azim, azimuthTarget(270, Calibration{}, rig.rotor.derived(), {}));
  EXPECT_EQ(rig.card.latch() & kAzimBits, kLatchAzimLeft | kLatchAzimEnable);
  EXPECT_EQ(rig.ticks.running().size(), 1u);  // the park timer is gone
  rig.run(60000);
  // At 1 s ticks the motor runs on for up to one tick (20 steps here).
  EXPECT_LE(std::abs(rig.card.rotorRaw(Axis::Azimuth) - 64), 20);
  EXPECT_EQ(rig.card.latch() & kAzimBits, 0);
}

TEST(KestrelRotorTest, ReopeningWithinParkTimeCancelsThePark) {
  Rig rig;
  rig.run(1000);
  rig.rotor.open();
  rig.rotor.close();
  rig.run(20000);
  rig.rotor.open();
  rig.run(60000);
  EXPECT_EQ(rig.card.latch() & kAzimBits, 0);
  EXPECT_NEAR(rig.card.rotorRaw(Axis::Azimuth), 128, 0.5);
  EXPECT_EQ(rig.periods(), std::vector<std::uint32_t>{250});
}

TEST(KestrelRotorTest, UncalibratedAxisNeverMoves) {
  Calibration cal;
  cal.azimDecLf = cal.azimDecRt = 128;
  cal.elevDegUp = cal.elevDegDn = 0;
  Rig rig(Rig::fast(), cal);
  rig.run(1000);
  rig.rotor.open();
  rig.rotor.setPosition(90, 30);
  rig.run(5000);
  EXPECT_EQ(rig.card.latch() & (kAzimBits | kElevBits), 0);
}

TEST(KestrelRotorTest, KilledTimerExpiryIsIgnored) {
  Rig rig;
  auto stale = rig.ticks.running().front().id;
  rig.rotor.open();  // replaces the 1 s timer
  int conversions = rig.card.conversions(Axis::Azimuth);
  EXPECT_FALSE(rig.rotor.onTimer(stale, 0));
  EXPECT_FALSE(rig.rotor.onTimer(0, 0));
  EXPECT_EQ(rig.card.conversions(Axis::Azimuth), conversions);
}

}  // namespace
}  // namespace corvan::kestrel
