// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/list_layout.h"

#include <gtest/gtest.h>

namespace corvan::browser {
namespace {

// Checks the list's text and pixel rules without opening a window. The tests turn a client size
// and font into a ListGeometry, a directory entry into one fixed-width line with a colour, and a
// line into the part left after sideways scrolling. They compare exact positions, so a changed
// margin or column width shifts several expected numbers at once.
TEST(BrowserListGeometry, FromClientSizeAndFont) {
  // 8 x 12 font in a 572 x 250 client area.
  const auto g = ListGeometry::compute(572, 250, 8, 12);
  EXPECT_EQ(g.top, 60);
  EXPECT_EQ(g.left, 6);
  EXPECT_EQ(g.right, 549);
  EXPECT_EQ(g.bottom, (187 / 12) * 12 + 24);  // 204
  EXPECT_EQ(g.visibleRows, 12);
  EXPECT_EQ(g.visibleColumns, 67);
  EXPECT_EQ(g.verticalBar, (PixelRect{550, 59, 17, 146}));
  EXPECT_EQ(g.horizontalBar, (PixelRect{5, 205, 546, 17}));
  EXPECT_EQ(g.toolbar, (PixelRect{0, 0, 572, 36}));
  EXPECT_EQ(g.textLeft(), 77);
  EXPECT_EQ(g.rowAt(10, 60), 1);
  // Rows count from 1, and 0 means no row. With 12-pixel rows from y 60, row 2 covers 72 to 83,
  // while y 59 is above the list and x 3 is left of its edge.
  EXPECT_EQ(g.rowAt(10, 83), 2);
  EXPECT_EQ(g.rowAt(10, 59), 0);
  EXPECT_EQ(g.rowAt(3, 70), 0);
}

TEST(BrowserLineText, Columns) {
  DirectoryEntry e;
  e.fileNumber = 0x1A2B;
  e.destination = "G4KLXXXXX";
  e.source = "G0ABC";
  e.uploadTime = 1000000000u;  // 2001-09-09 01:46:40 UTC
  e.fileSize = 4321;
  e.title = std::string(40, 't');
  e.keywords = "KEPS";
  const std::string line = lineText(e, 0x99);
  // The columns add up to the full width: 2 + 8 + 8 + 13 + 7 + 4 + 30 + 29 = 101.
  ASSERT_EQ(line.size(), 101u);
  // The high bits of the status do not change the letter: 0x99 gives P, the letter for 9.
  EXPECT_EQ(line.substr(0, 2), "P ");
  EXPECT_EQ(line.substr(2, 8), "G4KLXXX ");
  EXPECT_EQ(line.substr(10, 8), "G0ABC   ");
  EXPECT_EQ(line.substr(18, 13), "0146 09Sep01 ");
  EXPECT_EQ(line.substr(31, 7), "  4321 ");
  EXPECT_EQ(line.substr(38, 4), "    ");
  EXPECT_EQ(line.substr(42, 30), std::string(29, 't') + " ");
  EXPECT_EQ(line.substr(72), "KEPS" + std::string(25, ' '));
  EXPECT_EQ(fileNumberText(0x1A2B), "1A2B    ");
}

TEST(BrowserLineText, PercentColumnAndTitleFallback) {
  struct Case {
    std::uint8_t diskMark, percent;
    const char* shown;
  };
  // A disk mark wins over the percentage, and a zero percentage leaves the column blank.
  const Case cases[] = {{1, 55, "MSG"}, {2, 0, "PIC"}, {0, 55, " 55"}, {0, 100, "100"}, {0, 0, "   "}};
  for (const auto& c : cases) {
    DirectoryEntry e;
    e.diskMark = c.diskMark;
    e.percent = c.percent;
    EXPECT_EQ(lineText(e, 4).substr(38, 3), c.shown);
  }
  DirectoryEntry e;
  e.fileName = "BUL123.TXT";
  EXPECT_EQ(lineText(e, 4).substr(42, 11), "BUL123.TXT ");
  EXPECT_EQ(lineText(e, 4)[0], 'g');
}

TEST(BrowserLineText, StatusLettersAndWords) {
  EXPECT_EQ(std::string("ENEDg321APM"),
            [] {
              std::string s;
              for (unsigned c = 0; c < 11; ++c) s += statusLetter(c);
              return s;
            }());
  EXPECT_EQ(statusWord(4), "GRAB");
  EXPECT_EQ(statusWord(10), "MINE");
  EXPECT_EQ(statusWord(11), "");
}

TEST(BrowserLineColour, ForThisStationAndItsOwnSends) {
  struct Case {
    std::optional<std::string> destination, source;
    LineColour colour;
  };
  // A destination that is this station, with or without a suffix, wins over its being the sender.
  // Without a destination the line stays black even for an own send.
  const Case cases[] = {
      {"G4KLX", "G0ABC", LineColour::Red},
      {"G4KLX-5", "G4KLX", LineColour::Red},
      {"G0ABC", "G4KLX", LineColour::Blue},
      {std::nullopt, "G4KLX", LineColour::Black},
      {"ALL", "G0ABC", LineColour::Black},
      {"ALL", std::nullopt, LineColour::Black},
  };
  for (const auto& c : cases) {
    DirectoryEntry e;
    e.destination = c.destination;
    e.source = c.source;
    EXPECT_EQ(lineColour(e, "G4KLX"), c.colour) << c.destination.value_or("-") << " " << c.source.value_or("-");
  }
}

TEST(BrowserVisiblePart, ShiftAndWidth) {
  EXPECT_EQ(visiblePart("abcdef", 2, 3), "cde");
  EXPECT_EQ(visiblePart("abcdef", 4, 10), "ef");
  // A shift past the end or a negative width gives an empty string.
  EXPECT_EQ(visiblePart("abcdef", 9, 3), "");
  EXPECT_EQ(visiblePart("abcdef", 0, -2), "");
  EXPECT_EQ(visiblePart(kColumnHeader, 0, 8), "S To    ");
}

}  // namespace
}  // namespace corvan::browser
