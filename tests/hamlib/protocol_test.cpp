// SPDX-License-Identifier: GPL-3.0-or-later
// The daemon protocol's pieces: answers read strictly, commands written
// as the daemons take them, the suite's modes and the daemons' names.
#include <corvan/hamlib/protocol.h>
#include <corvan/hamlib/stall_watch.h>

#include <gtest/gtest.h>

namespace corvan::hamlib {
namespace {

TEST(HamlibProtocol, AnswersAreReadStrictly) {
  EXPECT_EQ(parseReport("RPRT 0"), 0);
  EXPECT_EQ(parseReport("RPRT -11\r"), -11);
  for (const char* bad : {"", "RPRT", "RPRT x", "RPRT 1 2", "rprt 0", "0"}) EXPECT_FALSE(parseReport(bad)) << bad;

  const std::pair<const char*, std::optional<double>> numbers[] = {
      {"1.81", 1.81}, {"-180.00", -180.0}, {" 90 ", 90.0}, {"+2.5", 2.5}, {"1e2", 100.0},
      {"", std::nullopt}, {"12abc", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
      {"1 2", std::nullopt}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(parseNumber(text), value) << text;

  EXPECT_EQ(parseFrequency("145800000"), 145800000u);
  EXPECT_EQ(parseFrequency("435100000.4"), 435100000u);
  EXPECT_EQ(parseFrequency("4294967295"), 4294967295u);
  EXPECT_FALSE(parseFrequency("4294967296"));
  EXPECT_FALSE(parseFrequency("-5"));
}

TEST(HamlibProtocol, PositionsInWholeDegrees) {
  const std::pair<double, std::uint16_t> azimuths[] = {
      {0.0, 0}, {1.81, 2}, {359.6, 0}, {-90.0, 270}, {-0.4, 0}, {720.0, 0}, {-180.0, 180}};
  for (const auto& [deg, whole] : azimuths) EXPECT_EQ(wholeAzimuth(deg), whole) << deg;
  EXPECT_EQ(wholeElevation(-5.6), -6);
  EXPECT_EQ(wholeElevation(1e9), 32767);

  const struct {
    int az, el, from;
    const char* command;
  } commands[] = {{90, 30, 0, "P 90 30"},     {270, 10, -180, "P -90 10"}, {179, 0, -180, "P 179 0"},
                  {180, 0, -180, "P -180 0"},
                  // Outside 0..359: a place on an overlap rotor, as the caller planned it; flipped elevations.
                  {400, 0, 0, "P 400 0"},     {-10, -2, 0, "P -10 -2"},   {-10, 5, -180, "P -10 5"},
                  {200, 170, 0, "P 200 170"}};
  for (const auto& c : commands) EXPECT_EQ(setPositionCommand(c.az, c.el, c.from), c.command);
}

TEST(HamlibProtocol, ModesBothWays) {
  const std::pair<std::uint32_t, const char*> sent[] = {
      {0x0001, "FM"}, {0x1001, "FMN"}, {0x0002, "USB"}, {0x0004, "LSB"}, {0x0008, "CW"}, {0x1008, "CW"}};
  for (const auto& [code, name] : sent) EXPECT_EQ(modeName(code), name) << code;
  for (std::uint32_t none : {0u, 3u, 0x10001u, 0x2001u}) EXPECT_FALSE(modeName(none)) << none;

  const std::pair<const char*, std::uint32_t> read[] = {
      {"FM", 1}, {"FMN", 0x1001}, {"WFM", 1}, {"USB", 2}, {"PKTUSB", 2}, {"LSB", 4},
      {"CW", 8}, {"CWR", 8}, {"AM", 0}, {"", 0}, {"fm", 0}};
  for (const auto& [name, code] : read) EXPECT_EQ(modeCode(name), code) << name;
}

TEST(HamlibStallWatch, AnAxisThatDoesNotMoveTowardsItsTargetStalls) {
  StallWatch w(false, 3000);
  w.command(30, 0);
  EXPECT_FALSE(w.sample(0, 0));
  EXPECT_FALSE(w.sample(0.3, 2900));  // within the stillness band: not a change
  EXPECT_TRUE(w.sample(0.3, 3000));
  EXPECT_TRUE(w.sample(0.2, 4000));
  EXPECT_FALSE(w.sample(5, 4500));  // moves again
  EXPECT_FALSE(w.sample(29, 9000));  // within the tolerance of the target: no move commanded
  EXPECT_FALSE(w.sample(29, 20000));

  // The time counts from the command, not from a reading long before it.
  StallWatch idle(false, 3000);
  idle.sample(0, 0);
  idle.command(40, 100000);
  EXPECT_FALSE(idle.sample(0, 100500));
  EXPECT_TRUE(idle.sample(0, 103000));
  idle.stop();
  EXPECT_FALSE(idle.stalled());
  EXPECT_FALSE(idle.sample(0, 200000));
}

TEST(HamlibStallWatch, AzimuthDistancesGoTheShortWayRound) {
  StallWatch w(true, 1000);
  w.command(1, 0);
  EXPECT_FALSE(w.sample(359.5, 0));
  EXPECT_FALSE(w.sample(359.5, 5000));  // 1.5 degrees from the target: arrived
  w.command(90, 6000);
  EXPECT_FALSE(w.sample(359.5, 6000));
  EXPECT_FALSE(w.sample(0.5, 6900));  // one degree on through north: moving
  EXPECT_TRUE(w.sample(0.6, 7900));
}

}  // namespace
}  // namespace corvan::hamlib
