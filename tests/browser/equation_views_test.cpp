// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/equation_views.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <corvan/platform/memory.h>
#include <corvan/shared/request_table.h>

#include "store_fixture.h"

namespace corvan::browser {
namespace {

// Checks how view definitions written as "[name]{equation }" are read from text and then used to
// choose directory entries. The first tests pass text to readEquationViews() and compare the names
// of the accepted views in file order. The fixture tests add a small directory and a request
// table, because an equation can ask for an entry's own fields and for its status, which is kept
// in the table. FillEquationView() and fillFixedView() bring both together into a DisplayList.
std::vector<std::string> names(const EquationViewsRead& r) {
  std::vector<std::string> v;
  for (const auto& view : r.views) v.push_back(view.name);
  return v;
}

TEST(BrowserEquationViewsFile, WhichViewsAreAccepted) {
  struct Case {
    const char* text;
    std::vector<std::string> views;
  };
  // Blanks separate the parts of an equation, so "STATUS=MINE}" is rejected. Values are checked
  // too: PERCENT = 100 is accepted, but PERCENT > 100 and FILESIZE = 0 are not. A rejected view is
  // left out without stopping the reading, as [Good] after [Bad] shows, and two views may share a
  // name.
  const Case cases[] = {
      {"[Mine]{STATUS = MINE }", {"Mine"}},
      {"[Big]{FILESIZE > 50000 & FILETYPE = 0 }", {"Big"}},
      {"[X]{STATUS=MINE}", {}},
      {"[X]{PERCENT > 100 }", {}},
      {"[X]{PERCENT = 100 }", {"X"}},
      {"[X]{STATUS = DONE }", {}},
      {"[X]{ ( STATUS = AUTO }", {}},
      {"[X]{ FILESIZE > 10 ", {}},
      {"  [A b]  {FILETYPE = 0 }\n[C]\n{FILETYPE = 1 }", {"A b", "C"}},
      // A "[" inside a name or before its "{", a "]" outside one, a "{" after no name.
      {"[A[B]{FILETYPE = 0 }", {}},
      {"[A] [{FILETYPE = 0 }", {}},
      {"[A] ] {FILETYPE = 0 }", {}},
      {"{FILETYPE = 0 } [B]{FILETYPE = 0 }", {"B"}},
      {"[Same]{FILETYPE = 0 }[Same]{FILETYPE = 1 }", {"Same", "Same"}},
      {"[Bad]{FILESIZE = 0 }[Good]{FILESIZE > 10 0 }", {"Good"}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(readEquationViews(c.text)), c.views) << c.text;
}

// Names are cut to 40 characters. A ")" without its "(" drops that view and sets unmatchedClose,
// yet the next view is still read. Of 25 views the first 20 are kept, so the last is V19.
TEST(BrowserEquationViewsFile, LongNamesNoBracketsAndTheTwentySlots) {
  const std::string longName(45, 'n');
  const auto r = readEquationViews("[" + longName + "]{FILETYPE = 0 }");
  ASSERT_EQ(r.views.size(), 1u);
  EXPECT_EQ(r.views[0].name, std::string(40, 'n'));
  EXPECT_FALSE(r.unmatchedClose);

  const auto stray = readEquationViews("[S]{ FILETYPE = 0 ) }[T]{FILETYPE = 1 }");
  EXPECT_TRUE(stray.unmatchedClose);
  EXPECT_EQ(names(stray), (std::vector<std::string>{"T"}));

  std::string many;
  for (int i = 0; i < 25; ++i) many += "[V" + std::to_string(i) + "]{FILETYPE = " + std::to_string(i) + " }\n";
  const auto full = readEquationViews(many);
  ASSERT_EQ(full.views.size(), kEquationViewSlots);
  EXPECT_EQ(full.views.back().name, "V19");
}

// Files 2, 3 and 4 get a status record and file 1 deliberately gets none, which lets the tests
// cover the default. The number and text of each entry are chosen so that each equation separates
// them.
class BrowserEquationFill : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = fixture::freshFolder("eqn");
    setenv("CORVAN_RUNTIME", runtime.c_str(), 1);
    ASSERT_TRUE(table.allocateFrom(runtime / "none.inf"));
    add(1, "G0ABC", "ALL", "Weekly KEPS", std::nullopt, 60000, 0, 0);
    add(2, "ABC1", "G4KLX", "hello", "keps", 1000, 0, 100);
    add(3, "W1XYZ", std::nullopt, std::nullopt, std::nullopt, 80000, 14, 30);
    add(4, "G0ABC", "ALL", "Status", std::nullopt, 100, 0, 10);
    table.setFileStatus(2, shared::request_status::kMine, 1);
    table.setFileStatus(3, shared::request_status::kAuto, 1);
    table.setFileStatus(4, shared::request_status::kNever, 1);
  }
  void TearDown() override {
    // The table is released first, because the path it is given lies in the folder that the next
    // line deletes.
    table.release(runtime / "none.inf");
    std::filesystem::remove_all(runtime);
  }
  void add(std::uint32_t n, std::optional<std::string> src, std::optional<std::string> dst,
           std::optional<std::string> title, std::optional<std::string> kw, std::uint32_t size, std::uint8_t type,
           std::uint8_t percent) {
    DirectoryEntry e;
    e.fileNumber = n;
    e.source = src;
    e.destination = dst;
    e.title = title;
    e.keywords = kw;
    e.fileSize = size;
    e.fileType = type;
    e.percent = percent;
    dir.insert(e);
  }
  std::vector<std::uint32_t> shown(const std::string& text) {
    const auto r = readEquationViews(text);
    EXPECT_EQ(r.views.size(), 1u) << text;
    // The check above does not end the function, so this return avoids reading views[0] of an
    // empty list. No entry has number 999, so the caller's comparison fails as well.
    if (r.views.empty()) return {999};
    DisplayList list;
    EXPECT_TRUE(FillEquationView(r.views[0], dir, table, list));
    std::vector<std::uint32_t> v;
    for (int i = 0; i < list.count(); ++i) v.push_back(list.at(i)->fileNumber);
    return v;
  }

  std::filesystem::path runtime;
  RequestTableLink table;
  DirectoryList dir;
};

TEST_F(BrowserEquationFill, Examples) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> files;
  };
  // Text conditions look for a part of the field and ignore letter case. With SOURCE != ABC, files
  // 1, 2 and 4 contain "ABC" and fail; file 3 passes, and file 4 comes back through STATUS =
  // NEVER. A field that is not set satisfies "!=", so files 3 and 1 pass KEYWORDS != KEPS.
  // FILESIZE > 50000 fits files 1 and 3, but file 3 has type 14.
  const Case cases[] = {
      {"[Mine]{STATUS = MINE }", {2}},
      {"[G]{STATUS = GRAB }", {1}},  // no record counts as GRAB
      {"[Big]{FILESIZE > 50000 & FILETYPE = 0 }", {1}},
      {"[Q]{TITLE = \"keps\" }", {1}},
      {"[Q]{TITLE = keps }", {1}},
      {"[K]{KEYWORDS != KEPS }", {4, 3, 1}},
      {"[R]{SOURCE != ABC | STATUS = NEVER }", {4, 3}},
      {"[Y]{ ( STATUS = AUTO | STATUS = AUTO1 ) & PERCENT < 50 }", {3}},
      {"[P]{PERCENT = 100 }", {2}},
      {"[D]{DESTINATION = g4klx }", {2}},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.files) << c.text;
}

TEST_F(BrowserEquationFill, FixedViewsUseTheTable) {
  DisplayList list;
  // Setting a status also marks the file as changed, so the three files set in SetUp show here and
  // file 1 does not.
  fillFixedView(FixedView::Changes, dir, table, list);
  EXPECT_EQ(list.count(), 3);
  fillFixedView(FixedView::All, dir, table, list);
  EXPECT_EQ(list.count(), 4);
  // File 1 now has a record that is both downloaded and changed, which makes it the one entry in
  // the newest downloads.
  table.setFileStatus(1, shared::request_status::kDownloaded, 1);
  fillFixedView(FixedView::NewestDownloaded, dir, table, list);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0)->fileNumber, 1u);
  // Without a table every file is GRAB: only "All files" shows anything.
  RequestTableLink none;
  fillFixedView(FixedView::Changes, dir, none, list);
  EXPECT_EQ(list.count(), 0);
}

}  // namespace
}  // namespace corvan::browser
