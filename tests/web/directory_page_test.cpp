// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <corvan/shared/request_table.h>

#include "core/directory_page.h"
#include "core/http.h"

namespace corvan::web {
namespace {

// Builds a directory of 120 entries and checks the JSON that directoryJson makes of it for the
// directory page. The tests share the list because its values make each expected count easy to
// derive: the 12 numbers divisible by 10 go to N0WEB, the others go to ALL, and 42 alone has a
// title of its own. A query is either filled in by hand or built by directoryQuery from request
// parameters, then passed to directoryJson with the statuses by file number. A change to the list
// changes the totals below.
shared::DirectoryList sampleList() {
  shared::DirectoryList list;
  for (std::uint32_t n = 1; n <= 120; ++n) {
    shared::DirectoryEntry e;
    e.fileNumber = n;
    e.source = n == 7 ? "N0WEB" : "G0ABC";
    e.destination = n % 10 == 0 ? std::optional<std::string>("N0WEB") : std::optional<std::string>("ALL");
    e.title = n == 42 ? "Keps for today" : "Title " + std::to_string(n);
    e.fileSize = 100 * n;
    e.uploadTime = 1000000000 + n;
    list.insert(e);
  }
  return list;
}

TEST(WebDirectoryPage, PagesHighestNumberFirst) {
  const auto list = sampleList();
  DirectoryQuery q;
  // Pages count from 0, highest file number first: page 0 holds 120 to 71, page 1 holds 70 to 21,
  // and page 2 the remaining 20 to 1.
  q.page = 2;
  q.pageSize = 50;
  const std::string json = directoryJson(list, {}, {}, q, "N0WEB");
  EXPECT_NE(json.find(R"("total":120,"directory":120,"page":2,"pageSize":50)"), std::string::npos);
  // The third page starts at file 20 (0x14) and holds 20 entries.
  EXPECT_NE(json.find(R"("entries":[{"number":"14")"), std::string::npos);
  // File 21 (0x15) is the last one of the page before.
  EXPECT_EQ(json.find(R"("number":"15")"), std::string::npos);
  // The closing quote and comma matter: without them the text would also match 10 to 14.
  EXPECT_NE(json.find(R"("number":"1",)"), std::string::npos);
}

TEST(WebDirectoryPage, ViewsAndSearchUseTheBrowserRules) {
  const auto list = sampleList();
  namespace rs = shared::request_status;
  const std::unordered_map<std::uint32_t, std::uint8_t> statuses = {{5, rs::kDownloaded | rs::kChangedFlag},
                                                                    {6, rs::kPriority | rs::kRequestedFlag}};
  // Reads the total after filtering, so the page size has no effect on the count. The key with its
  // quotes and colon is 8 characters long, and stoi stops at the comma after the number.
  const auto count = [&](const Params& p) {
    const std::string json = directoryJson(list, statuses, {}, directoryQuery(p), "N0WEB");
    const auto at = json.find("\"total\":");
    return std::stoi(json.substr(at + 8));
  };
  EXPECT_EQ(count({{"view", "Newest downloaded files"}}), 1);
  EXPECT_EQ(count({{"view", "Changes to the directory"}}), 1);
  EXPECT_EQ(count({{"view", "No such view"}}), 120);  // any other name: all files
  EXPECT_EQ(count({{"title", "keps"}}), 1);           // upper-cased as the dialog does
  EXPECT_EQ(count({{"to", "N0WEB"}}), 12);
  EXPECT_EQ(count({{"to", "N0WEB"}, {"title", "TITLE 1"}}), 4);  // 10, 100, 110, 120
  // Out-of-range numbers are brought into range, never trusted.
  const auto q = directoryQuery({{"size", "100000"}, {"page", "-3"}});
  EXPECT_EQ(q.pageSize, kMaxPageSize);
  EXPECT_EQ(q.page, 0u);
}

TEST(WebDirectoryPage, StatusLetterAndColourPerEntry) {
  const auto list = sampleList();
  const std::unordered_map<std::uint32_t, std::uint8_t> statuses = {{10, shared::request_status::kNever}};
  DirectoryQuery q;
  // Set directly, the title does not pass through directoryQuery, so it is written in upper case
  // here.
  q.search.title = "TITLE 10";  // 10, 100..109
  const std::string json = directoryJson(list, statuses, {}, q, "N0WEB");
  EXPECT_NE(json.find(R"("number":"A","to":"N0WEB")"), std::string::npos);
  EXPECT_NE(json.find(R"("status":"NEVER","letter":"N","colour":"red")"), std::string::npos);
  // Without a record a file is GRAB.
  EXPECT_NE(json.find(R"("status":"GRAB","letter":"g","colour":"black")"), std::string::npos);
}

}  // namespace
}  // namespace corvan::web
