// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dialog_texts.h"

#include <gtest/gtest.h>

#include <corvan/shared/request_table.h>

namespace corvan::browser {
namespace {

// Checks the texts that the browser's dialogs and directory printout show, working from plain
// entries and counters with no window open. The dialog functions return pairs of control id and
// text, which the tests look up by id through text() and strip of padding through trimmed(). The
// search and print tests instead fill a DirectoryList, pass it through a filter into a DisplayList
// and read that back by position, so the order of the entries is checked along with the choice.
// Where a text depends on the current time, the test passes that time in.
std::string text(const ControlTexts& t, int id) {
  for (const auto& [i, s] : t)
    if (i == id) return s;
  // This failure does not stop the test, so a missing control is reported by id and the comparison
  // that follows fails or passes on an empty string.
  ADD_FAILURE() << "no control " << id;
  return {};
}

// Takes spaces off the end only. Leading spaces stay in the comparison, as in " 14 Picture File",
// where the space right-aligns the number.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Seconds since 1 January 1970 UTC: 8829 whole days reach 5 March 1994, and the remaining 50829
// seconds are 14:07:09.
constexpr std::uint32_t k19940305140709 = 762876429u;

// Each text must be exactly 45 characters: the 60-character title is cut to 45, and the
// destination, which is not set, becomes 45 spaces. The extra bits 0x90 in the status must not
// change the word "Priority". The current time is 60 seconds past the expiry time, which selects
// the "expired" wording.
TEST(BrowserInformation, TextsOfOneEntry) {
  DirectoryEntry e;
  e.fileNumber = 0x1A2B;
  e.source = "G0ABC";
  e.title = std::string(60, 'T');
  e.fileName = "PIC1.GIF";
  e.fileSize = 123456;
  e.fileType = 14;
  e.compression = 2;
  e.uploader = "G0ABCD";
  e.uploadTime = k19940305140709;
  e.expireTime = k19940305140709;
  const auto t = messageInformationTexts(e, shared::request_status::kPriority | 0x90, k19940305140709 + 60);
  for (const auto& [id, s] : t) EXPECT_EQ(s.size(), 45u) << id;
  EXPECT_EQ(trimmed(text(t, 101)), "1a2b");
  EXPECT_EQ(trimmed(text(t, 2)), "G0ABC");
  EXPECT_EQ(text(t, 3), std::string(45, ' '));  // no destination
  EXPECT_EQ(text(t, 4), std::string(45, 'T'));
  EXPECT_EQ(trimmed(text(t, 6)), "140709 05 Mar 1994");
  EXPECT_EQ(trimmed(text(t, 7)), " 14 Picture File - GIF Format");
  EXPECT_EQ(trimmed(text(t, 8)), "PIC1.GIF");
  EXPECT_EQ(trimmed(text(t, 9)), "123456");
  EXPECT_EQ(trimmed(text(t, 10)), "Priority");
  EXPECT_EQ(trimmed(text(t, 11)), "--");
  EXPECT_EQ(trimmed(text(t, 12)), "PKZIP");
  EXPECT_EQ(trimmed(text(t, 15)), "G0ABCD");
  EXPECT_EQ(trimmed(text(t, 102)), "This file expired on 1407 05 Mar 1994");
  // Until here percent was left unset and control 11 showed "--". A set value is right-aligned, so
  // 7 keeps a leading space.
  e.percent = 7;
  EXPECT_EQ(trimmed(text(messageInformationTexts(e, 4, 0), 11)), " 7");
}

// Codes without a word of their own, such as 0, 2 and 15 for a status or 9 for a compression
// method, must give "Unknown".
TEST(BrowserInformation, WordsAndNames) {
  const std::pair<int, const char*> statuses[] = {{0, "Unknown"}, {1, "Never"},  {2, "Unknown"},  {3, "Downloaded"},
                                                  {4, "Grab"},    {5, "Auto3"},  {6, "Auto2"},    {7, "Auto1"},
                                                  {8, "Auto"},    {9, "Priority"}, {10, "Mine"}, {15, "Unknown"}};
  for (const auto& [code, word] : statuses) EXPECT_EQ(statusName(static_cast<std::uint8_t>(code)), word) << code;
  const std::pair<int, const char*> methods[] = {{0, "Uncompressed"}, {1, "PKPAK"}, {2, "PKZIP"}, {3, "LHArc"}, {9, "Unknown"}};
  for (const auto& [c, name] : methods) EXPECT_EQ(compressionName(static_cast<std::uint8_t>(c)), name);
  // The moment of expiry itself already counts as expired; one second earlier still gives "will
  // expire".
  EXPECT_EQ(expiryText(k19940305140709, k19940305140709), "This file expired on 1407 05 Mar 1994");
  EXPECT_EQ(expiryText(k19940305140709, k19940305140709 - 1), "This file will expire on 1407 05 Mar 1994");
  // The number is right-aligned in three columns and followed by a space. Type 5 has no
  // description, so the line ends there.
  EXPECT_EQ(fileTypeLine(5), "  5 ");
}

// Percentages are cut, not rounded: 269 of 300 is 89.67 and shows 89%, and 1 of 300 shows 0%. The
// bbs, user and log counts are shares of loaded, while pkzip and lha are shares of compressed, so
// 2 of 3 gives 66%. A tab separates the count from the share.
TEST(BrowserStatistics, SharesAndEmptyTotals) {
  DirectoryStatistics s;
  s.loaded = 300;
  s.bbs = 30;
  s.user = 269;
  s.log = 1;
  s.compressed = 3;
  s.pkzip = 2;
  s.lha = 1;
  s.markedForDownload = 4;
  const auto t = statisticsTexts(s, 17);
  EXPECT_EQ(text(t, 101), "300");
  EXPECT_EQ(text(t, 3), "30\t 10%");
  EXPECT_EQ(text(t, 2), "269\t 89%");
  EXPECT_EQ(text(t, 4), "1\t  0%");
  EXPECT_EQ(text(t, 5), "3");
  EXPECT_EQ(text(t, 7), "2\t 66%");
  EXPECT_EQ(text(t, 8), "1\t 33%");
  EXPECT_EQ(text(t, 6), "0\t  0%");
  EXPECT_EQ(text(t, 10), "4");
  EXPECT_EQ(text(t, 102), "17");
  // With all counters at zero the totals are zero too, and the share must come out as 0% instead
  // of dividing by zero.
  const auto none = statisticsTexts(DirectoryStatistics{}, 0);
  EXPECT_EQ(text(none, 2), "0\t  0%");
  EXPECT_EQ(text(none, 9), "0\t  0%");
}

TEST(BrowserSearch, EachFieldNarrowsTheList) {
  DirectoryList list;
  // A null pointer leaves the field unset, which is not the same as an empty text. Building a
  // std::string from null would be undefined, hence the tests before each assignment.
  auto add = [&](std::uint32_t n, std::uint8_t type, const char* to, const char* from, const char* title,
                 const char* keywords) {
    DirectoryEntry e;
    e.fileNumber = n;
    e.fileType = type;
    if (to) e.destination = to;
    if (from) e.source = from;
    if (title) e.title = title;
    if (keywords) e.keywords = keywords;
    list.insert(e);
  };
  add(1, 0, "ALL", "G0ABC", "New keps today", "keps,amsat");
  add(2, 8, "ALL", "G0ABC", "KEPS", nullptr);
  add(3, 0, "G4KLX", "W1AW", "hello", nullptr);
  add(4, 12, nullptr, nullptr, nullptr, nullptr);
  add(5, 0, "KEPS", "G4KLX", "Re: hello", "Keps");
  struct Case {
    SearchFields fields;
    std::vector<std::uint32_t> expected;
  };
  // The fields stand in the order to, from, title, keywords, file type, and the expected numbers
  // run from the highest down. An empty or blank field does not filter, leading spaces are
  // skipped, and letter case is ignored. Filled fields must all match: "KEPS" is in the titles of
  // files 1 and 2, and type 0 leaves file 1. File 4 has no texts, so a text filter drops it.
  const Case cases[] = {
      {{}, {5, 4, 3, 2, 1}},
      {{"", "", "", "", "   "}, {5, 4, 3, 2, 1}},
      {{"", "", "KEPS", "", "0"}, {1}},
      {{"", "", "KEPS", "", " 8"}, {2}},
      {{"  G4KLX", "", "", "", ""}, {3}},
      {{"", "G4", "", "", ""}, {5}},
      {{"", "G0", "", "", ""}, {2, 1}},
      {{"", "", "HELLO", "", ""}, {5, 3}},
      {{"", "", "", "KEPS", ""}, {5, 1}},
      {{"", "", "", "", "12"}, {4}},
      // Only nine characters of a field count.
      {{"", "", "NEW KEPS TODAY", "", ""}, {1}},
      {{"", "", "NEW KEPX", "", ""}, {}},
  };
  for (const auto& c : cases) {
    DisplayList shown;
    fillSearch(list, c.fields, shown);
    std::vector<std::uint32_t> got;
    for (int i = 0; i < shown.count(); ++i) got.push_back(shown.at(i)->fileNumber);
    EXPECT_EQ(got, c.expected) << c.fields.to << "|" << c.fields.from << "|" << c.fields.title << "|"
                               << c.fields.keywords << "|" << c.fields.fileType;
  }
}

// The display list holds 1000 entries at most. Filling starts at the highest number, so of 1200
// files the 200 lowest are left out.
TEST(BrowserSearch, AllFieldsEmptyStopsAtThousand) {
  DirectoryList list;
  for (std::uint32_t n = 1; n <= 1200; ++n) {
    DirectoryEntry e;
    e.fileNumber = n;
    list.insert(e);
  }
  DisplayList shown;
  fillSearch(list, {}, shown);
  EXPECT_EQ(shown.count(), 1000);
  EXPECT_EQ(shown.at(0)->fileNumber, 1200u);
}

// The text is read as hexadecimal, up to the full 32 bits. Zero counts as no number, like empty or
// unreadable text.
TEST(BrowserFind, NumberText) {
  EXPECT_EQ(findNumber("1A2B"), 0x1A2Bu);
  EXPECT_EQ(findNumber("FFFFFFFF"), 0xFFFFFFFFu);
  EXPECT_EQ(findNumber("0"), std::nullopt);
  EXPECT_EQ(findNumber(""), std::nullopt);
  EXPECT_EQ(findNumber("XYZ"), std::nullopt);
}

TEST(BrowserDirectoryPrint, PagesOfEntryLines) {
  // A page of 50 lines holds the header, a blank line and 48 entries.
  EXPECT_EQ(entryLinesPerPage(10, 500), 48);
  // Only whole lines: a 49th would end below the page.
  EXPECT_EQ(entryLinesPerPage(10, 509), 48);
  // 510 / 10 gives 51 lines, less 2 for the header and the blank line. A height of 20 is used up
  // by those two, which leaves 0.
  EXPECT_EQ(entryLinesPerPage(10, 510), 49);
  EXPECT_EQ(entryLinesPerPage(10, 20), 0);
  DirectoryList list;
  for (std::uint32_t n = 1; n <= 120; ++n) {
    DirectoryEntry e;
    e.fileNumber = n;
    e.title = "T" + std::to_string(n);
    list.insert(e);
  }
  DisplayList shown;
  shown.fill(list, [](const DirectoryEntry&) { return true; });
  // 120 entries at 48 a page give 48, 48 and 24. File 120 comes first and prints as hexadecimal
  // 78, padded to eight columns. The callback supplies the status byte for each file; 4 makes the
  // text open with "g ".
  const auto pages = directoryPrintPages(shown, [](std::uint32_t) { return std::uint8_t{4}; }, 48);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size(), 48u);
  EXPECT_EQ(pages[1].size(), 48u);
  EXPECT_EQ(pages[2].size(), 24u);
  EXPECT_EQ(pages[0][0].fileNumber, "78      ");
  EXPECT_EQ(pages[2][23].fileNumber, "1       ");
  EXPECT_EQ(pages[0][0].text.substr(0, 2), "g ");
  // An empty list still gives one page.
  EXPECT_EQ(directoryPrintPages(DisplayList{}, [](std::uint32_t) { return std::uint8_t{4}; }, 48).size(), 1u);
}

}  // namespace
}  // namespace corvan::browser
