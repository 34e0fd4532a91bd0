// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/command_line.h>

#include <gtest/gtest.h>

using namespace corvan::helmsman;

// Each accepted form must give its mode, satellite and hours, and each refused one must return
// nothing and say why. A lone word after --passes is read as hours if it is a number, else as a
// satellite: "12" leaves the satellite empty, "AO-16" leaves the hours at 24.
TEST(CommandLineTest, Forms) {
  struct Case {
    std::vector<std::string> args;
    RunMode mode;
    std::string satellite;
    double hours;
  } cases[] = {
      {{}, RunMode::Window, "", 24},
      {{"--headless"}, RunMode::Headless, "", 24},
      {{"--passes"}, RunMode::Passes, "", 24},
      {{"--passes", "AO-16"}, RunMode::Passes, "AO-16", 24},
      {{"--passes", "12"}, RunMode::Passes, "", 12},
      {{"--passes", "AO-16", "6"}, RunMode::Passes, "AO-16", 6},
      {{"--passes", "AO-16", "--from", "0"}, RunMode::Passes, "AO-16", 24},
      {{"--headless", "--speed", "10"}, RunMode::Headless, "", 24},
  };
  for (const auto& c : cases) {
    // back() on an empty list is undefined, so the case without arguments gets its own label.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    std::string error;
    const auto cl = parseCommandLine(c.args, &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->mode, c.mode);
    EXPECT_EQ(cl->satellite, c.satellite);
    EXPECT_EQ(cl->hours, c.hours);
  }
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--passes", "AO-16", "soon"}, {"--passes", "0"}, {"--headless", "--passes"}, {"--from"},
           {"--from", "yesterday"}, {"--speed", "0"}, {"--speed", "500"}, {"--speed"}, {"--bogus"}}) {
    std::string error;
    EXPECT_FALSE(parseCommandLine(bad, &error)) << bad.back();
    // The string is new for each case, so the text can only come from this refusal.
    EXPECT_FALSE(error.empty());
  }
}

TEST(CommandLineTest, UtcTimes) {
  // Bare digits are Unix seconds, and 786758400 is 9106 whole days, midnight UTC.
  EXPECT_EQ(parseUtcTime("786758400"), 786758400.0);
  EXPECT_EQ(parseUtcTime("1994-12-07 00:00:00"), 786758400.0);
  EXPECT_EQ(parseUtcTime("1994-12-07T00:00:01"), 786758401.0);
  EXPECT_EQ(parseUtcTime("1994-12-07"), 786758400.0);
  EXPECT_FALSE(parseUtcTime("1994-13-07 00:00:00"));
  EXPECT_FALSE(parseUtcTime("1994-12-07 00:00:00x"));
}
