// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display_list.h"

#include <gtest/gtest.h>

namespace corvan::browser {
namespace {

// Checks how the browser's list view moves and fills, apart from any window. The cursor tests set
// a ListCursor to a known position, apply one action and compare the resulting Pos and, for the
// moves, the Redraw value that says how much must be painted again. In a Pos, selected and
// firstShown count from 0 but selectedRow counts from 1, so selected equals firstShown +
// selectedRow - 1 in each case. The later tests check which status bytes the fixed views accept
// and how a DisplayList takes entries from a DirectoryList.
struct Pos {
  int selected, firstShown, selectedRow;
  bool operator==(const Pos&) const = default;
};
// Lets a failed EXPECT_EQ print the position in readable form. It must stay in the same namespace
// as Pos to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Pos& p) {
  return os << "{sel " << p.selected << ", first " << p.firstShown << ", row " << p.selectedRow << "}";
}

// The position is written after the count and the size, so the action starts from exactly this
// position whatever the two setters do to it.
ListCursor cursorAt(int count, int rows, Pos p) {
  ListCursor c;
  c.setCount(count);
  c.setVisible(rows, 80);
  c.selected = p.selected;
  c.firstShown = p.firstShown;
  c.selectedRow = p.selectedRow;
  return c;
}

TEST(BrowserListCursor, Moves) {
  using Move = Redraw (ListCursor::*)();
  struct Case {
    const char* what;
    int count, rows;
    Pos before;
    Move move;
    Pos after;
    Redraw redraw;
  };
  // Down and up turn a whole page at its edge: up from firstShown 15 goes back ten to 5 and puts
  // entry 14 on row 10, while from 4 it stops at 0. The arrow moves shift the view by one line
  // instead. Paging keeps the row, so 25 becomes 15, but a page that would pass either end becomes
  // home or end. End shows the last full page, 25 - 10 = 15. A move that changes nothing must
  // return None.
  const Case cases[] = {
      // 25 entries, 10 rows: Down on row 10 turns the page to entries 11-20.
      {"down turns the page", 25, 10, {9, 0, 10}, &ListCursor::down, {10, 10, 1}, Redraw::Full},
      {"down inside the page", 25, 10, {3, 0, 4}, &ListCursor::down, {4, 0, 5}, Redraw::Lines},
      {"down at the last entry", 25, 10, {24, 20, 5}, &ListCursor::down, {24, 20, 5}, Redraw::None},
      // Up on the top row with firstShown 10 shows entries 1-10, entry 10 on row 10.
      {"up from first shown 10", 25, 10, {10, 10, 1}, &ListCursor::up, {9, 0, 10}, Redraw::Full},
      {"up from first shown 15", 25, 10, {15, 15, 1}, &ListCursor::up, {14, 5, 10}, Redraw::Full},
      {"up from first shown 4", 25, 10, {4, 4, 1}, &ListCursor::up, {3, 0, 4}, Redraw::Full},
      {"up inside the page", 25, 10, {5, 0, 6}, &ListCursor::up, {4, 0, 5}, Redraw::Lines},
      {"up at the top", 25, 10, {0, 0, 1}, &ListCursor::up, {0, 0, 1}, Redraw::None},
      {"arrow down scrolls one line", 25, 10, {9, 0, 10}, &ListCursor::lineDown, {10, 1, 10}, Redraw::ScrollUp},
      {"arrow up scrolls one line", 25, 10, {10, 10, 1}, &ListCursor::lineUp, {9, 9, 1}, Redraw::ScrollDown},
      {"page up", 50, 10, {25, 20, 6}, &ListCursor::pageUp, {15, 10, 6}, Redraw::Full},
      {"page up near the top is home", 50, 10, {12, 10, 3}, &ListCursor::pageUp, {0, 0, 1}, Redraw::Full},
      {"page down", 50, 10, {3, 0, 4}, &ListCursor::pageDown, {13, 10, 4}, Redraw::Full},
      {"page down past the end is end", 25, 10, {18, 10, 9}, &ListCursor::pageDown, {24, 15, 10}, Redraw::Full},
      {"page down on the last page is end", 25, 10, {17, 16, 2}, &ListCursor::pageDown, {24, 15, 10}, Redraw::Full},
      {"home", 25, 10, {17, 16, 2}, &ListCursor::home, {0, 0, 1}, Redraw::Full},
      {"end", 25, 10, {0, 0, 1}, &ListCursor::end, {24, 15, 10}, Redraw::Full},
      {"end with fewer entries than rows", 5, 10, {0, 0, 1}, &ListCursor::end, {4, 0, 5}, Redraw::Full},
      {"empty list", 0, 10, {0, 0, 1}, &ListCursor::end, {0, 0, 1}, Redraw::None},
  };
  for (const auto& c : cases) {
    auto cur = cursorAt(c.count, c.rows, c.before);
    const Redraw r = (cur.*c.move)();
    // The outer parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((Pos{cur.selected, cur.firstShown, cur.selectedRow}), c.after) << c.what;
    EXPECT_EQ(r, c.redraw) << c.what;
  }
}

TEST(BrowserListCursor, DragClickAndResize) {
  struct Case {
    const char* what;
    int count;
    std::function<void(ListCursor&)> act;
    Pos after;
  };
  // A drag puts the target on the top row unless that would leave rows empty below the last entry:
  // 22 of 25 stops at firstShown 15, which is row 8. A click below the last entry returns false
  // and leaves the position alone.
  const Case cases[] = {
      {"drag", 25, [](ListCursor& c) { c.dragTo(7); }, {7, 7, 1}},
      {"drag near the end", 25, [](ListCursor& c) { c.dragTo(22); }, {22, 15, 8}},
      {"drag with fewer entries than rows", 5, [](ListCursor& c) { c.dragTo(3); }, {3, 0, 4}},
      {"click row 4", 25, [](ListCursor& c) { EXPECT_TRUE(c.clickRow(4)); }, {3, 0, 4}},
      {"click below the last entry", 2, [](ListCursor& c) { EXPECT_FALSE(c.clickRow(4)); }, {0, 0, 1}},
      {"shrink below the selected row", 25,
       [](ListCursor& c) {
         c.down(); c.down(); c.down(); c.down(); c.down();  // row 6
         // With only four rows left, entry 5 would be out of sight on row 6. The view moves to
         // firstShown 2, so the entry stays selected on row 4.
         c.resized(4, 80);
       },
       {5, 2, 4}},
  };
  for (const auto& c : cases) {
    auto cur = cursorAt(c.count, 10, {0, 0, 1});
    c.act(cur);
    EXPECT_EQ((Pos{cur.selected, cur.firstShown, cur.selectedRow}), c.after) << c.what;
  }
}

// shiftBy returns whether the shift changed, and a step that is too large is cut to the range 0 to
// maxShift. That is why -1 at the left edge and 1 at the right edge both return false.
TEST(BrowserListCursor, HorizontalShiftStaysInRange) {
  ListCursor c;
  c.setCount(3);
  c.setVisible(10, 60);
  EXPECT_EQ(c.maxShift(), 45);
  EXPECT_FALSE(c.shiftBy(-1));
  EXPECT_TRUE(c.shiftBy(c.pageColumns()));
  EXPECT_EQ(c.shift, 51 > 45 ? 45 : 51);
  EXPECT_FALSE(c.shiftBy(1));
  c.shiftBy(-100);
  EXPECT_EQ(c.shift, 0);
  c.setVisible(10, 120);  // wider than the text: no shift at all
  EXPECT_EQ(c.maxShift(), 0);
}

TEST(BrowserFixedViews, StatusTests) {
  struct Case {
    std::uint8_t status;
    bool newest, changes, all, requested;
  };
  // The low four bits hold the status, 0x80 marks a change and 0x10 a request. NewestDownloaded
  // needs status 3 with the change bit, so 0x13 fails. RequestedDownloads needs status 3 with the
  // request bit, so 0x99 fails although it is requested.
  const Case cases[] = {
      {0x83, true, true, true, false},   // DOWNLOADED, changed
      {0x93, true, true, true, true},    // DOWNLOADED, requested and changed
      {0x13, false, false, true, true},  // DOWNLOADED and requested, saved since
      {0x03, false, false, true, false},
      {0x04, false, false, true, false},  // no record: GRAB
      {0x99, false, true, true, false},   // PRIORITY, requested, changed
  };
  for (const auto& c : cases) {
    // The cast makes a failure print the status as a number; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(fixedViewShows(FixedView::NewestDownloaded, c.status), c.newest) << int(c.status);
    EXPECT_EQ(fixedViewShows(FixedView::Changes, c.status), c.changes) << int(c.status);
    EXPECT_EQ(fixedViewShows(FixedView::All, c.status), c.all) << int(c.status);
    EXPECT_EQ(fixedViewShows(FixedView::RequestedDownloads, c.status), c.requested) << int(c.status);
  }
  EXPECT_EQ(fixedViewNamed("Requested Downloads"), FixedView::RequestedDownloads);
  EXPECT_EQ(fixedViewNamed("all files"), std::nullopt);
}

TEST(BrowserDisplayList, FillsInDirectoryOrderUpToTheCapacity) {
  DirectoryList dir;
  for (std::uint32_t n = 1; n <= 1500; ++n) {
    DirectoryEntry e;
    e.fileNumber = n;
    dir.insert(e);
  }
  DisplayList shown;
  // Even numbers run from 1500 down, so position 749 holds 1500 - 2 * 749 = 2.
  shown.fill(dir, [](const DirectoryEntry& e) { return e.fileNumber % 2 == 0; });
  EXPECT_EQ(shown.count(), 750);
  EXPECT_EQ(shown.at(0)->fileNumber, 1500u);
  EXPECT_EQ(shown.at(749)->fileNumber, 2u);
  // A second fill replaces the earlier content. Now 1500 entries match and the capacity of 1000
  // cuts the list after file 501, so file 3 is not found.
  shown.fill(dir, [](const DirectoryEntry&) { return true; });
  EXPECT_EQ(shown.count(), 1000);
  EXPECT_EQ(shown.at(999)->fileNumber, 501u);
  EXPECT_EQ(shown.indexOf(1499), 1);
  EXPECT_EQ(shown.indexOf(3), -1);
}

}  // namespace
}  // namespace corvan::browser
