// SPDX-License-Identifier: GPL-3.0-or-later
// The logs' rings, the double-click rules and the window layout formulas.
#include <gtest/gtest.h>

#include "core/layout.h"
#include "core/log_ring.h"

namespace corvan::engine {
namespace {

TEST(LogRing, KeepsTheLast20LinesNewestLastEachWithItsColour) {
  MessageLog log;
  for (int i = 1; i <= 25; ++i) log.add(static_cast<Colour>(i), "line " + std::to_string(i));
  EXPECT_EQ(log.writeIndex(), 5u);
  for (std::size_t k = 0; k < 20; ++k) {
    EXPECT_EQ(log.newest(k).text, "line " + std::to_string(25 - k));
    EXPECT_EQ(log.newest(k).colour, 25 - k);
  }
}

// Both logs cut at 99 characters. addText also splits at line ends: three entries move the write
// index to 3. size() gives the ring's 35 places, not the three lines filled.
TEST(LogRing, LinesAreCutTo99Characters) {
  MessageLog log;
  log.add(kRed, std::string(150, 'x'));
  EXPECT_EQ(log.newest(0).text, std::string(99, 'x'));
  MonitorLog mon;
  mon.addText("first\nsecond\n" + std::string(120, 'y'));
  EXPECT_EQ(mon.writeIndex(), 3u);
  EXPECT_EQ(mon.newest(2).text, "first");
  EXPECT_EQ(mon.newest(1).text, "second");
  EXPECT_EQ(mon.newest(0).text, std::string(99, 'y'));
  EXPECT_EQ(mon.size(), 35u);
}

// Row 0 is the line written last, one before the write index, and higher rows count back round the
// ring: with index 2, row 2 is 2 - 1 - 2 = -1, which wraps to 19.
TEST(LogRing, RowFromTheBottomToRingLine) {
  MessageLog log;
  for (int i = 0; i < 22; ++i) log.add(kBlack, "x");  // write index 2
  ASSERT_EQ(log.writeIndex(), 2u);
  EXPECT_EQ(log.lineForRow(0), 1u);
  EXPECT_EQ(log.lineForRow(1), 0u);
  EXPECT_EQ(log.lineForRow(2), 19u);
  EXPECT_EQ(log.lineForRow(4), 17u);  // the fifth line from the bottom
}

// The number is hexadecimal in either case, after optional blanks. Zero counts as no file, and
// both the T and the F column must be there, so ordinary log text gives nothing.
TEST(LogRing, DirectoryLinesNameTheirFileNumber) {
  struct Case {
    std::string line;
    std::optional<std::uint32_t> number;
  } cases[] = {
      {"    1A2B   T 4:12:00    F 100   TITLE", 0x1A2B},
      {"1a2b       T            F", 0x1A2B},
      {"0          T            F", std::nullopt},
      {"1A2B       X            F", std::nullopt},
      {"1A2B       T            G", std::nullopt},
      {"1A2B       T", std::nullopt},
      {"ZZZ        T            F", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(logLineFileNumber(c.line), c.number) << c.line;
}

TEST(Layout, PanesAndLogsFollowTheFontMetrics) {
  const int W = 8, H = 12;
  const WindowLayout l = computeLayout(800, 500, W, H);
  EXPECT_EQ(l.bandHeight, 4 * H + 15);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(l.slotPanes[i].left, 4);
    EXPECT_EQ(l.slotPanes[i].right, 4 + 25 * W);
    EXPECT_EQ(l.slotPanes[i].top, 3 + i * (H + 3));
  }
  EXPECT_EQ(l.upperHeight, l.slotPanes[9].bottom + 3);
  EXPECT_EQ(l.messageLog.left, 25 * W + 4);
  EXPECT_EQ(l.messageLog.right, 800);
  EXPECT_EQ(l.messageLog.bottom, l.upperHeight - 2);
  // The remainder goes to the top, so the log's height is a multiple of H and no text row is cut.
  EXPECT_EQ(l.messageLog.top, (l.upperHeight - 2) % H);
  EXPECT_EQ(l.monitorLog.top, l.upperHeight + 3);
  EXPECT_EQ(l.monitorLog.bottom, 500 - l.bandHeight - 2);
  EXPECT_EQ(l.status[kPaneDirectory].left, 4);
  EXPECT_EQ(l.status[kPaneDirectory].right, 17 * W + 4);
  EXPECT_EQ(l.status[kPaneAuto].left, 17 * W + 8);
  EXPECT_EQ(l.status[kPaneAuto].right, 31 * W + 8);
  EXPECT_EQ(l.status[kPanePercent].right, 35 * W + 12);
  EXPECT_EQ(l.status[kPaneT].right, 45 * W + 16);
  EXPECT_EQ(l.status[kPaneD].right, 55 * W + 20);
  EXPECT_EQ(l.status[kPaneF].left, 55 * W + 24);
  EXPECT_EQ(l.status[kPaneF].right, 65 * W + 24);
  // This pane hangs on the window's right edge, here 776 to 796, while the panes before it are
  // placed from the left.
  EXPECT_EQ(l.status[kPaneUpload].left, 800 - 2 * W - 8);
  EXPECT_EQ(l.status[kPaneUpload].right, 800 - 4);
  EXPECT_EQ(l.status[kPaneUpload].bottom - l.status[kPaneUpload].top, H);
  EXPECT_EQ(l.queueText.right, 800 - 20 * W);
  EXPECT_EQ(l.bbsText.left, 800 - 20 * W + 4);
  EXPECT_EQ(l.bbsText.right, 800 - 4);
}

TEST(Layout, SmallWindowsHideWhatDoesNotFit) {
  const int W = 8, H = 12;
  // Upper area limited by the band: only the panes that fit are shown.
  const int Y = 4 * H + 15 + 3 * (H + 3) + 3;
  // Y is 63 + 45 + 3 = 111: the band, three panes at a pitch of 15, and the margin.
  const WindowLayout l = computeLayout(800, Y, W, H);
  int shown = 0;
  for (const auto& s : l.slotPanes) shown += s.empty() ? 0 : 1;
  EXPECT_EQ(shown, 3);
  EXPECT_TRUE(l.monitorLog.empty());
  // The point lies where the fourth pane would be; a hidden pane must not claim it.
  EXPECT_FALSE(l.slotPanes[3].contains(5, l.slotPanes[2].bottom + 5));
  // Too narrow for the message log.
  EXPECT_TRUE(computeLayout(25 * W, 500, W, H).messageLog.empty());
  // The log starts at 204, so a width of 210 leaves it 6 pixels and a width of 200 none.
  EXPECT_FALSE(computeLayout(25 * W + 10, 500, W, H).messageLog.empty());
}

}  // namespace
}  // namespace corvan::engine
