// SPDX-License-Identifier: GPL-3.0-or-later
// The satsim command line.
#include <gtest/gtest.h>

#include <corvan/satsim/options.h>

using corvan::satsim::Options;
using corvan::satsim::parseOptions;
using corvan::satsim::Transport;

// Feeds argument lists to parseOptions, which returns the filled options or nothing plus an error
// text. Good lines are checked field by field, bad ones for both the empty result and the message.
TEST(SatsimOptions, CommandLinesAndTheirMistakes) {
  std::string error;
  auto o = parseOptions({"--tcp", "8001", "--files", "/x", "--loss", "0.25", "--seed", "9", "--speed", "1200",
                         "--time-factor", "4", "--bcast", "ABC-3", "--bbs", "ABC-4", "--neighbours", "3", "--no-idle-files"},
                        &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->transport, Transport::Tcp);
  EXPECT_EQ(o->tcpPort, 8001);
  EXPECT_EQ(o->filesDir, "/x");
  EXPECT_DOUBLE_EQ(o->sim.lossRate, 0.25);
  EXPECT_EQ(o->sim.seed, 9u);
  EXPECT_EQ(o->sim.bitRate, 1200u);
  EXPECT_DOUBLE_EQ(o->timeFactor, 4.0);
  EXPECT_EQ(o->sim.broadcastCall, "ABC-3");
  EXPECT_EQ(o->sim.bbsCall, "ABC-4");
  EXPECT_EQ(o->sim.neighbours, 3u);
  EXPECT_FALSE(o->sim.idleFiles);

  o = parseOptions({"--pty", "--make-samples", "/s"}, &error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->filesDir, "/s") << "the samples are served when no folder is named";

  o = parseOptions({"--describe", "a", "--pty"}, &error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->describe, (std::vector<std::string>{"a", "--pty"})) << "everything after it is a file";

  // Several values sit just outside a limit: ports 0 and 65536 around the 16-bit range, and SSID
  // 16 where AX.25 ends at 15. "80x" begins as a number but must not be read as 80.
  const std::vector<std::vector<std::string>> bad = {
      {"--tcp"},          {"--tcp", "0"},          {"--tcp", "65536"},      {"--tcp", "80x"},
      {"--loss", "1.5"},  {"--loss", "-0.1"},      {"--speed", "100"},      {"--time-factor", "0"},
      {"--bcast", "TOOLONGCALL-1"}, {"--station", "AB-16"}, {"--neighbours", "100"}, {"--station-limit", "0"}, {"--describe"},
      {"--what"},
  };
  for (const auto& args : bad) {
    // Cleared each time, or the message from the previous line would satisfy the check below.
    error.clear();
    EXPECT_FALSE(parseOptions(args, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}
