// SPDX-License-Identifier: GPL-3.0-or-later
// What a run without a window prints, by verbosity, and the journal
// priority of each line.
#include <gtest/gtest.h>

#include "core/log_filter.h"

namespace corvan::engine {
namespace {

TEST(LogFilter, FileHeardAtMostOncePerFilePerMinuteAtTheNormalLevel) {
  LogFilter normal(Verbosity::Normal);
  // Starts the minute for 1A2. At 1059 only 59 seconds have passed, at 1060 the line passes and
  // starts a new minute, so 1061 is held back again.
  EXPECT_TRUE(normal.passLog(kBlack, "File 1A2 heard", 1000));
  EXPECT_TRUE(normal.passLog(kBlack, "File 1A3 heard", 1001)) << "another file";
  EXPECT_FALSE(normal.passLog(kBlack, "File 1A2 heard", 1059));
  EXPECT_TRUE(normal.passLog(kBlack, "File 1A2 heard", 1060));
  EXPECT_FALSE(normal.passLog(kBlack, "File 1A2 heard", 1061));
  EXPECT_TRUE(normal.passLog(kBlack, "File 1A2 downloaded (checksums OK)", 1061)) << "only the heard line";
  // Many files heard at once are each printed once, however many there are.
  for (std::uint32_t n = 0; n < 1000; ++n)
    EXPECT_TRUE(normal.passLog(kBlack, "File " + std::to_string(n + 0x10000) + " heard", 2000 + n / 100));
  // 66036 is n = 500, printed at 2005 and so only five seconds old. It must still be remembered
  // after 499 more files.
  EXPECT_FALSE(normal.passLog(kBlack, "File 66036 heard", 2010));

  LogFilter verbose(Verbosity::Verbose);
  EXPECT_TRUE(verbose.passLog(kBlack, "File 1A2 heard", 1000));
  EXPECT_TRUE(verbose.passLog(kBlack, "File 1A2 heard", 1001));
  EXPECT_TRUE(verbose.passStatus(StatusPane::Directory));
  // Verbose opens the directory pane but not the byte counter.
  EXPECT_FALSE(verbose.passStatus(StatusPane::TncBytes));
  EXPECT_FALSE(normal.passStatus(StatusPane::Directory));
}

TEST(LogFilter, QuietKeepsErrorsAndWarningsOnly) {
  // The colour decides, not the text: red and dark red pass.
  LogFilter quiet(Verbosity::Quiet);
  EXPECT_TRUE(quiet.passLog(kRed, "Unable to initialise communications port.", 0));
  EXPECT_TRUE(quiet.passLog(kDarkRed, "Broadcast queue full.", 0));
  EXPECT_FALSE(quiet.passLog(kBlack, "COM1 Initialised", 0));
  EXPECT_FALSE(quiet.passLog(kGreen, "     3C1 A T:ALL", 0));
  EXPECT_FALSE(quiet.passMonitor());
}

TEST(LogFilter, FileHeardLinesAndJournalPriorities) {
  std::uint32_t n = 0;
  EXPECT_TRUE(fileHeardLine("File FFFFFFFF heard", n));
  EXPECT_EQ(n, 0xFFFFFFFFu);
  // The match is exact: one to eight upper-case hex digits and nothing after "heard". The second
  // example has nine digits and would not fit 32 bits.
  for (const char* other : {"File  heard", "File 1FFFFFFFF heard", "File 1a heard", "File 12 heard.", "Files 12 heard"})
    EXPECT_FALSE(fileHeardLine(other, n)) << other;
  // These are syslog levels: 3 is error, 4 warning and 6 informational, which the remaining
  // colours here share.
  EXPECT_EQ(journalPriority(kRed), 3);
  EXPECT_EQ(journalPriority(kDarkRed), 4);
  EXPECT_EQ(journalPriority(kBlack), 6);
  EXPECT_EQ(journalPriority(kGreen), 6);
  EXPECT_EQ(journalPriority(kBlue), 6);
}

}  // namespace
}  // namespace corvan::engine
