// SPDX-License-Identifier: GPL-3.0-or-later
// A whole pass on a virtual clock, second by second, with an in-memory
// rotor, radio and engine: the rotor follows the track within the dead band,
// the frequencies follow the range rate for the channel the messages chose,
// the antenna parks at LOS, and the engine hears of the pass ahead of AOS.
#include <corvan/helmsman/controller.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "test_station.h"

using namespace corvan::helmsman;
using corvan::helmsman::fixture::TestStation;

namespace {

// Stands where it was last sent at once, unless frozen (then where it stood).
struct RecordingRotor final : Rotor {
  bool open() override { return ++opens, openOk; }
  bool setPosition(int az, int el) override {
    if (down) return false;
    commands.push_back({az, el});
    if (!frozen) at = {az, el};
    return true;
  }
  bool position(int& az, int& el) override {
    if (down) return false;
    az = at.first, el = at.second;
    return true;
  }
  void close() override { ++closes; }
  std::string where() override { return "test:4533"; }
  std::string why() override { return "refused"; }
  bool openOk = true, down = false, frozen = false;
  int opens = 0, closes = 0;
  std::pair<int, int> at;
  std::vector<std::pair<int, int>> commands;
};

struct RecordingRadio final : Radio {
  bool open(std::uint32_t b) override { return bands = b, ++opens, true; }
  bool setFrequency(std::uint32_t rx, std::uint32_t tx) override {
    if (down) return false;
    tunes.push_back({rx, tx});
    return true;
  }
  void close() override { ++closes; }
  std::string where() override { return "test:4532"; }
  std::string why() override { return "gone"; }
  bool down = false;
  std::uint32_t bands = 0;
  int opens = 0, closes = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tunes;
};

struct RecordingEngine final : EngineLink {
  int currentSatellite() override { return current; }
  bool changeSatellite(int n) override {
    changes.push_back({n, now});
    return current >= 0;
  }
  int current = 0;
  double now = 0;
  std::vector<std::pair<int, double>> changes;
};

struct RecordingLog final : LogSink {
  void log(LogLevel, std::string_view text) override { lines.emplace_back(text); }
  bool has(std::string_view s) const { return count(s) > 0; }
  int count(std::string_view s) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(s) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
};

// WO-18's first pass of the reference list.
constexpr double kAos = 786759131.5;
constexpr double kLos = 786759877.4;

int azimuthDistance(int a, int b) {
  const int d = std::abs(a - b) % 360;
  return std::min(d, 360 - d);
}

}  // namespace

TEST(DopplerTest, ReceiveFallsAndTransmitRisesWhileTheSatelliteRecedes) {
  const struct {
    std::uint32_t hz;
    double rate;
    std::uint32_t rx, tx;
  } cases[] = {
      {437026000, 0.0, 437026000, 437026000},
      {437026000, 7.0, 437015796, 437036205},  // receding at 7 km/s: 10.2 kHz
      {437026000, -7.0, 437036204, 437015796},
      {145900000, 5.5, 145897323, 145902677},
      {0, 6.0, 0, 0},  // no channel stays none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(receiveFrequency(c.hz, c.rate), c.rx);
    EXPECT_EQ(transmitFrequency(c.hz, c.rate), c.tx);
  }
}

TEST(TrackerTest, FollowsAPassAndParksAtLos) {
  TestStation station;
  auto ini = station.ini();
  ini.writeString("General", "Satellites", "1");
  ini.writeString("Satellite 1", "Name", "WO-18");
  ini.writeString("Satellite 1", "Uplink 1", "145900000");
  ini.writeString("Satellite 1", "Uplink 2", "145920000");
  ini.writeString("Satellite 1", "Downlink 1", "437102500");
  ini.writeString("Satellite 1", "Downlink 2", "437075000");
  ini.writeString("Helmsman", "Dead Band", "3");
  ini.writeString("Helmsman", "Lead", "4");
  ini.writeString("Helmsman", "Park Azimuth", "270");
  ini.writeString("Helmsman", "Park Elevation", "5");
  ini.writeString("Helmsman", "Switching", "1");
  ini.writeString("Helmsman", "Radio Bands", "0201");
  const HelmsmanSettings settings = readSettings(ini);

  RecordingRotor rotor;
  RecordingRadio radio;
  RecordingEngine engine;
  engine.current = -1;  // the engine starts only a little later
  RecordingLog log;
  Controller c(settings, log, &rotor, &radio, &engine);
  const double start = kAos - 120;
  c.reloadKeps(start);
  ASSERT_FALSE(c.passes().empty());
  EXPECT_NEAR(c.passes().front().pass.aos, kAos, 1.0);

  const auto& model = *c.satellites().front().model;
  const Station& st = *settings.station;
  std::size_t tunesAtChange = 0;
  int steps = 0;
  for (double t = start; t <= kLos + 60; t += 1.0) {
    engine.now = t;
    if (t == kAos - 40) engine.current = 0;
    // The engine changes the channel half-way through the pass.
    if (t == kAos + 300) {
      EXPECT_EQ(c.handleMessage(kSelectUplink, '2', t), 1);
      EXPECT_EQ(c.handleMessage(kSelectDownlink, '2', t), 1);
      EXPECT_EQ(c.handleMessage(kDownlinkOffset, static_cast<std::uint16_t>(-250), t), 1);
      tunesAtChange = radio.tunes.size();
    }
    c.tick(t);
    // Before AOS the rotor waits where the pass begins, low on the horizon.
    if (t == kAos - 60) {
      ASSERT_EQ(rotor.commands.size(), 1u);
      EXPECT_EQ(rotor.commands.back(), std::make_pair(220, 0));
    }
    const bool up = t > kAos + 1 && t < kLos - 1;
    if (!up) continue;
    ++steps;
    ASSERT_EQ(c.tracker().tracking(), "WO-18") << t;
    // The rotor's last command lies within the dead band of the aim.
    const auto aim = rotorPosition(*lookAnglesAt(model, st, t + 4));
    ASSERT_FALSE(rotor.commands.empty());
    EXPECT_LE(azimuthDistance(rotor.commands.back().first, aim.first), 3) << t;
    EXPECT_LE(std::abs(rotor.commands.back().second - aim.second), 3) << t;
    // The radio is within one retune step of the Doppler-shifted channel.
    const double rate = lookAnglesAt(model, st, t)->rangeRate;
    const bool second = t >= kAos + 300;
    const double rx = receiveFrequency(second ? 437075000 : 437102500, rate) + (second ? -250 : 0);
    const double tx = transmitFrequency(second ? 145920000 : 145900000, rate);
    ASSERT_FALSE(radio.tunes.empty());
    EXPECT_LT(std::fabs(radio.tunes.back().first - rx), 10.0) << t;
    EXPECT_LT(std::fabs(radio.tunes.back().second - tx), 10.0) << t;
  }
  EXPECT_GT(steps, 700);
  EXPECT_EQ(rotor.opens, 1);
  EXPECT_EQ(radio.opens, 1);
  EXPECT_EQ(radio.bands, 0x0201u);
  // The dead band spares the rotor most steps; the radio follows the
  // changing Doppler shift nearly every second.
  EXPECT_LT(rotor.commands.size(), static_cast<std::size_t>(steps / 4));
  EXPECT_GT(radio.tunes.size(), static_cast<std::size_t>(steps / 2));
  EXPECT_GT(radio.tunes.size(), tunesAtChange);
  // After LOS: parked, and nothing more.
  EXPECT_EQ(rotor.commands.back(), std::make_pair(270, 5));
  EXPECT_TRUE(c.tracker().tracking().empty());
  // The plan, said before AOS and followed at AOS.
  EXPECT_TRUE(log.has("Next WO-18 at 00:12:12 UTC, the rotor azimuth 220 to 331: antenna to 220/0"));
  EXPECT_TRUE(log.has("AOS WO-18: tracking, the rotor azimuth 220 to 331"));
  EXPECT_TRUE(log.has("LOS WO-18: antenna to its park position 270/5"));
  EXPECT_TRUE(log.has("Antenna parked at 270/5"));
  // The engine heard once, as soon as it ran within a minute of AOS.
  ASSERT_EQ(engine.changes.size(), 1u);
  EXPECT_EQ(engine.changes[0].first, 1);
  EXPECT_NEAR(engine.changes[0].second, kAos - 40, 1.0);
  int missing = 0;
  for (const auto& l : log.lines) missing += l == "No engine to work WO-18";
  EXPECT_EQ(missing, 1);
  EXPECT_TRUE(c.tracker().rotorReadBack());  // read back during the pass

  c.stop();
  EXPECT_EQ(rotor.closes, 1);
  EXPECT_EQ(radio.closes, 1);
}

TEST(TrackerTest, MessagesOutsideTheirRangeChangeNothing) {
  TestStation station;
  RecordingLog log;
  Controller c(readSettings(station.ini()), log, nullptr, nullptr, nullptr);
  EXPECT_EQ(c.handleMessage(kSelectUplink, '5', 0), 0);
  EXPECT_EQ(c.handleMessage(kSelectUplink, 4, 0), 0);  // a number, not a digit
  EXPECT_EQ(c.handleMessage(kSelectDownlink, '3', 0), 0);
  EXPECT_EQ(c.handleMessage(2038, 0, 0), 0);
  EXPECT_EQ(c.channel().uplink, 1);
  EXPECT_EQ(c.channel().downlink, 1);
  EXPECT_EQ(c.handleMessage(kDownlinkOffset, 0x12345678, 0), 1);  // the low word, signed
  EXPECT_EQ(c.channel().downlinkOffset, 0x5678);
}

TEST(TrackerTest, EngineIsNotToldWhenSwitchingIsOffOrItWorksThatSatellite) {
  TestStation station;
  auto ini = station.ini();
  ini.writeString("General", "Satellites", "1");
  ini.writeString("Satellite 1", "Name", "WO-18");
  RecordingEngine engine;
  RecordingLog log;
  Controller c(readSettings(ini), log, nullptr, nullptr, &engine);
  c.reloadKeps(kAos - 120);
  for (double t = kAos - 120; t < kAos + 30; t += 1) c.tick(t);
  EXPECT_TRUE(engine.changes.empty());  // "Switching" is off by default

  c.setSwitching(true);
  engine.current = 1;
  for (double t = kAos + 30; t < kAos + 60; t += 1) c.tick(t);
  EXPECT_TRUE(engine.changes.empty());  // already working WO-18
}

TEST(TrackerTest, DevicesAreOpenedAtStartSaidOnceWhenLostAndUsedAtOnceWhenBack) {
  TestStation station;
  auto ini = station.ini();
  ini.writeString("General", "Satellites", "1");
  ini.writeString("Satellite 1", "Name", "WO-18");
  ini.writeString("Satellite 1", "Downlink 1", "437102500");
  RecordingRotor rotor;
  rotor.openOk = false;
  RecordingRadio radio;
  RecordingLog log;
  const HelmsmanSettings settings = readSettings(ini);
  Controller c(settings, log, &rotor, &radio, nullptr);
  c.start(kAos - 300);
  // Said at start, long before AOS, with where and why.
  EXPECT_EQ(log.count("The rotor at test:4533 cannot be opened: refused"), 1);
  EXPECT_EQ(log.count("The radio at test:4532 is ready"), 1);
  std::size_t tunesAtReturn = 0;
  for (double t = kAos - 300; t < kLos - 5; t += 1) {
    if (t == kAos + 100) rotor.openOk = true;
    if (t == kAos + 200) radio.down = true;
    if (t == kAos + 260) radio.down = false, tunesAtReturn = radio.tunes.size();
    c.tick(t);
    // The rotor that opens at last is pointed within one retry, in this pass.
    if (t == kAos + 100 + kReopenEvery) EXPECT_FALSE(rotor.commands.empty()) << t;
    if (t == kAos + 260) EXPECT_EQ(radio.tunes.size(), tunesAtReturn + 1);  // retuned at once
  }
  EXPECT_EQ(log.count("cannot be opened"), 1);  // tried again, said once
  EXPECT_GT(rotor.opens, 2);
  EXPECT_EQ(log.count("The rotor at test:4533 answers again"), 1);
  EXPECT_EQ(log.count("The radio at test:4532 stopped answering: gone"), 1);
  EXPECT_EQ(log.count("The radio at test:4532 answers again"), 1);
  const auto aim = rotorPosition(*lookAnglesAt(*c.satellites().front().model, *settings.station, kLos - 6 + 2));
  EXPECT_LE(azimuthDistance(rotor.commands.back().first, aim.first), 2);
}

TEST(TrackerTest, ParkedOnlyWhenTheRotorReadsItsParkPosition) {
  TestStation station;
  auto ini = station.ini();
  ini.writeString("Helmsman", "Radio", "0");
  ini.writeString("Helmsman", "Park Azimuth", "90");
  ini.writeString("Helmsman", "Park Time", "1");
  const struct {
    const char* rotor;
    bool frozen;
    const char* said;
    bool parked;
  } cases[] = {
      {"1", false, "Antenna parked at 90/0", true},
      {"1", true, "The rotor did not reach its park position 90/0 within 1 s (it stands at ", false},
      {"0", false, "LOS WO-18", false},  // no rotor: nothing to park
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.rotor) + (k.frozen ? " frozen" : ""));
    ini.writeString("Helmsman", "Rotor", k.rotor);
    const HelmsmanSettings settings = readSettings(ini);
    RecordingRotor rotor;
    RecordingLog log;
    Controller c(settings, log, &rotor, nullptr, nullptr);
    c.start(kAos + 10);
    for (double t = kAos + 10; t < kAos + 40; t += 1) c.tick(t);
    rotor.frozen = k.frozen;
    const auto before = std::chrono::steady_clock::now();
    c.stop();  // the program ends mid-pass: park, wait, close
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_TRUE(log.has(k.said));
    EXPECT_EQ(log.has("parked"), k.parked);
    if (k.frozen) EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 5.0);
    if (std::string(k.rotor) == "1") {
      EXPECT_EQ(rotor.commands.back(), std::make_pair(90, 0));
      EXPECT_EQ(rotor.closes, 1);  // closed (the driver's stop) only after the wait
    }
  }
}
