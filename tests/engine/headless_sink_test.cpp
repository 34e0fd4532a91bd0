// SPDX-License-Identifier: GPL-3.0-or-later
// What the headless runner prints for the message and monitor logs.
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/headless.h"

namespace corvan::engine::app {
namespace {

// Returns every byte the sink wrote, read back from a temporary file that fclose removes. The
// colour flag is passed in by hand because a temporary file is no terminal. `write` is a plain
// function pointer, so the lambdas given to it cannot capture.
std::string printed(bool colour, void (*write)(HeadlessSink&)) {
  std::FILE* f = std::tmpfile();
  HeadlessSink sink(f, colour);
  write(sink);
  std::rewind(f);
  std::string out;
  for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(c));
  std::fclose(f);
  return out;
}

TEST(HeadlessSink, LogLinesAreTheirExactTextCutTo99) {
  EXPECT_EQ(printed(false, [](HeadlessSink& s) { s.log(kRed, "COM1 Initialised"); }), "COM1 Initialised\n");
  // The cut counts text only: 120 characters come out as 99, with the line feed behind them.
  EXPECT_EQ(printed(false, [](HeadlessSink& s) { s.log(kBlack, std::string(120, 'x')); }), std::string(99, 'x') + "\n");
  EXPECT_EQ(printed(false, [](HeadlessSink& s) { s.log(kBlack, ""); }), "\n");
}

TEST(HeadlessSink, ColourOnlyOnATerminalAndNoneForBlack) {
  EXPECT_EQ(printed(true, [](HeadlessSink& s) { s.log(kRed, "bad"); }), "\x1b[31mbad\x1b[0m\n");
  EXPECT_EQ(printed(true, [](HeadlessSink& s) { s.log(kBlack, "ok"); }), "ok\n");
  EXPECT_EQ(printed(true, [](HeadlessSink& s) { s.log(kGreen, "g"); }), "\x1b[32mg\x1b[0m\n");
  // The lowest byte of a colour is red: 0x102030 gives 0x30, 0x20, 0x10, printed as 48;32;16.
  EXPECT_EQ(printed(true, [](HeadlessSink& s) { s.log(0x102030, "c"); }), "\x1b[38;2;48;32;16mc\x1b[0m\n");
}

TEST(HeadlessSink, MonitorLinesAreMarkedAndSplitAtLineFeeds) {
  // Colour is on here, yet monitor lines carry no escape codes.
  EXPECT_EQ(printed(true, [](HeadlessSink& s) { s.monitor("[A to B] PID 0xF0\nsecond"); }),
            "| [A to B] PID 0xF0\n| second\n");
}

}  // namespace
}  // namespace corvan::engine::app
