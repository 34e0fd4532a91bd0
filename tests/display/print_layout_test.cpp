// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/print_layout.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace corvan::display {
namespace {

namespace pc = print_choice;

// A 300 dpi page whose body (no margins, no header) holds 60 lines of 50 dots,
// 3000 dots high, with 10-dot characters.
PageMetrics page300() {
  PageMetrics m;
  m.width = 2400;
  m.height = 3000;
  m.dpiX = m.dpiY = 300;
  m.lineHeight = 50;
  m.charWidth = 10;
  return m;
}

PrintSettings settings(int headers, int pageNumbers) {
  PrintSettings s;
  s.headers = headers;
  s.pageNumbers = pageNumbers;
  return s;
}

std::u32string lines(int count) {
  std::u32string t;
  for (int i = 1; i <= count; ++i) {
    for (char c : "line " + std::to_string(i)) t.push_back(static_cast<char32_t>(c));
    t += U"\r\n";
  }
  return t;
}

std::vector<std::u32string> texts(const PrintedPage& p) {
  std::vector<std::u32string> out;
  for (const auto& i : p.items) out.push_back(i.text);
  return out;
}

TEST(LecternPrint, MarginsBecomeDotsPerMillimetre) {
  PrintSettings s = settings(pc::kHeaderNone, pc::kPageNone);
  s.left = s.right = s.top = s.bottom = "2.5";
  PageEdges e = pageEdges(page300(), s);
  EXPECT_EQ(e.left, 300);  // 12 dots per mm x 25 mm
  EXPECT_EQ(e.top, 300);
  EXPECT_EQ(e.right, 2400 - 50 - 300);
  EXPECT_EQ(e.bottom, 3000 - 300);
  // Page numbers at the bottom keep two line heights free: the number line
  // one line below the edge is whole on the page.
  s.pageNumbers = pc::kPageBottom;
  EXPECT_EQ(pageEdges(page300(), s).bottom, 3000 - 300 - 2 * 50);
  // 600 dpi: 24 dots per mm; 96 dpi: 3 (integer division).
  PageMetrics m = page300();
  m.dpiX = 600;
  m.dpiY = 96;
  s.left = "1.0";
  s.top = "1.0";
  e = pageEdges(m, s);
  EXPECT_EQ(e.left, 240);
  EXPECT_EQ(e.top, 30);
}

TEST(LecternPrint, MarginTextsInMillimetres) {
  const struct {
    const char* text;
    int mm;
  } cases[] = {{"0.0", 0}, {"2.5", 25}, {"10", 100}, {"1.25", 12}, {" 3.7", 37},
               {"2,5", 20}, {"abc", 0}, {"", 0},     {"-1", 0},    {".5", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(marginMillimetres(c.text), c.mm);
  }
}

TEST(LecternPrint, TwoHundredLinesFillFourPagesWithNumbersAtTheBottom) {
  // 58 body lines per page: 3000 - 2 x 50 dots for the number leave 2900;
  // whole lines start at 0, 50, ... 2850; the number at 2950 ends at 3000.
  const auto pages = layoutPages(lines(200), page300(), settings(pc::kHeaderNone, pc::kPageBottom), {});
  ASSERT_EQ(pages.size(), 4u);
  const int expected[] = {58, 58, 58, 26};
  const PageEdges e = pageEdges(page300(), settings(pc::kHeaderNone, pc::kPageBottom));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i].bodyLines, expected[i]);
    const PrintItem& number = pages[i].items.back();
    EXPECT_EQ(number.text, pageNumberText(i + 1));
    EXPECT_EQ(number.y, e.bottom + 50);
    EXPECT_LE(number.y + 50, 3000);
    // Centred: left + (right - left) / 2 - (8 / 2) x cw.
    EXPECT_EQ(number.x, (2400 - 50) / 2 - 4 * 10);
    EXPECT_EQ(pages[i].items.front().y, 0);
  }
  EXPECT_EQ(pages[1].items.front().text, U"line 59");
  EXPECT_EQ(pages[3].items[25].text, U"line 200");
}

TEST(LecternPrint, HeaderOnTheFirstPageCarriesTheTopPageNumber) {
  PrintHeader h{"AO-16", "G4KLX", "W1AW", "Hello", 0x1A2B};
  const auto pages = layoutPages(lines(100), page300(), settings(pc::kHeaderFirst, pc::kPageTop), h);
  ASSERT_EQ(pages.size(), 2u);
  const auto first = texts(pages[0]);
  ASSERT_GE(first.size(), 6u);
  EXPECT_EQ(first[0], U"[Page 1]");
  EXPECT_EQ(first[1], U"Message [AO-16:1A2B]");
  EXPECT_EQ(first[2], U"To   :  G4KLX");
  EXPECT_EQ(first[3], U"From :  W1AW");
  EXPECT_EQ(first[4], U"Title:  Hello");
  EXPECT_EQ(first[5], U"line 1");
  // Number (2 lines), four header lines, one empty line: the body starts 7 lines down.
  EXPECT_EQ(pages[0].items[5].y, 7 * 50);
  EXPECT_EQ(pages[0].bodyLines, 60 - 7);
  // The second page has neither number nor header.
  EXPECT_EQ(pages[1].items.front().text, U"line 54");
  EXPECT_EQ(pages[1].items.front().y, 0);
  EXPECT_EQ(pages[1].bodyLines, 47);
}

TEST(LecternPrint, HeaderOnEveryPageAndNoNumbers) {
  PrintHeader h{"AO-16", "", "", "", 1};
  const auto pages = layoutPages(lines(100), page300(), settings(pc::kHeaderEvery, pc::kPageNone), h);
  ASSERT_EQ(pages.size(), 2u);  // 55 body lines per page
  for (const auto& p : pages) {
    EXPECT_EQ(p.items.front().text, U"Message [AO-16:1]");
    EXPECT_EQ(p.items[1].text, U"To   :  ");
    for (const auto& i : p.items) EXPECT_NE(i.text.rfind(U"[Page", 0), 0u);
  }
  EXPECT_EQ(pages[0].bodyLines, 55);
  EXPECT_EQ(pages[1].bodyLines, 45);
}

TEST(LecternPrint, LinesEndAtLineBreaksAndAtTheRightEdge) {
  PageMetrics m = page300();
  m.width = 150;  // right edge at 100: ten 10-dot characters a line
  const auto pages = layoutPages(U"abcdefghijklmnopqrstuvwxy\r\nshort\rcr only\nlf only\r\n\r\nend",
                                 m, settings(pc::kHeaderNone, pc::kPageNone), {});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(texts(pages[0]), (std::vector<std::u32string>{U"abcdefghij", U"klmnopqrst", U"uvwxy", U"short",
                                                          U"cr only", U"lf only", U"", U"end"}));
  for (std::size_t i = 0; i < pages[0].items.size(); ++i) {
    EXPECT_EQ(pages[0].items[i].x, 0);
    EXPECT_EQ(pages[0].items[i].y, static_cast<int>(i) * 50);
  }
}

TEST(LecternPrint, EmptyTextPrintsNoPage) {
  EXPECT_TRUE(layoutPages(U"", page300(), settings(pc::kHeaderFirst, pc::kPageBottom), {}).empty());
}

// Margins wider than the paper leave no room; the job still ends, one
// character a line and one line a page.
TEST(LecternPrint, MarginsWiderThanThePaperStillEnd) {
  PrintSettings s = settings(pc::kHeaderNone, pc::kPageNone);
  s.left = s.top = "99";
  const auto pages = layoutPages(U"abc", page300(), s, {});
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& p : pages) EXPECT_EQ(p.bodyLines, 1);
  EXPECT_EQ(pages[2].items.front().text, U"c");
}

}  // namespace
}  // namespace corvan::display
