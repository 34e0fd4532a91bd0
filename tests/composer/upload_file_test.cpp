// SPDX-License-Identifier: GPL-3.0-or-later
// The upload file as the satellite sees it: read back with the suite's own
// header reader and checker.
#include <gtest/gtest.h>

#include <corvan/shared/pfh.h>

#include "composer_fixture.h"
#include "core/upload_file.h"

namespace corvan::composer {
namespace {

namespace id = shared::pfh_id;

// Builds upload files in memory and reads them back as raw items, as decoded fields and through
// the checksum test, so writer and reader have to agree. sample() supplies a full set of values
// that the tests use as it is or alter, and itemsOf() gives the items where order and exact bytes
// matter. Two further tests take single items built from templates, and the writing of a finished
// file to disk.
struct Item {
  std::uint16_t id;
  std::vector<std::uint8_t> value;
};

// Collects the items in file order, copying each value out of the span. The callback returns true
// to keep the scan going. A scan that does not complete fails the test, yet the items found so far
// are still returned.
std::vector<Item> itemsOf(const std::vector<std::uint8_t>& file) {
  std::vector<Item> items;
  auto r = shared::scanPfhItems(file, [&](std::uint16_t i, std::span<const std::uint8_t> v) {
    items.push_back({i, {v.begin(), v.end()}});
    return true;
  });
  EXPECT_EQ(r.status, shared::PfhScanStatus::Complete);
  return items;
}

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Every text is filled in, so no optional item is left out. The expiry lies four days after
// creation: 1000000000 + 345600 = 1000345600.
UploadValues sample() {
  UploadValues v;
  v.createTime = 1000000000;
  v.expireTime = 1000000000 + 4 * 86400;
  v.fileType = 12;
  v.compressionType = 2;
  v.source = "N0CALL";
  v.destination = "N1CALL";
  v.title = "Re: pictures";
  v.keywords = "gif";
  v.userFileName = "N0CALL07.ZIP";
  return v;
}

TEST(ComposerUploadFile, ItemsInOrderWithTheirEncodings) {
  const auto body = bytes("To  : N1CALL\nhello\n");
  auto file = buildUploadFile(sample(), body);
  ASSERT_TRUE(file);
  auto items = itemsOf(*file);
  std::vector<std::uint16_t> order;
  for (const Item& i : items) order.push_back(i.id);
  // Ids rise throughout but have gaps. Title, keywords and user file name come last, and are
  // written here because sample() fills them.
  EXPECT_EQ(order, (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21, 22, 23,
                                               24, 25, 34, 35, 38}));
  auto value = [&](std::uint16_t want) {
    for (const Item& i : items)
      if (i.id == want) return i.value;
    // Stands for a missing item. An empty vector would look like an item of length 0, while this
    // byte matches none of the values expected below.
    return std::vector<std::uint8_t>{0xEE};
  };
  using V = std::vector<std::uint8_t>;
  EXPECT_EQ(value(id::kFileNumber), (V{0, 0, 0, 0}));
  // Items without a value keep their full width: blanks for texts, zero bytes for numbers and
  // times.
  EXPECT_EQ(value(id::kFileName), bytes("        "));
  EXPECT_EQ(value(id::kFileExt), bytes("   "));
  EXPECT_EQ(value(id::kCreateTime), (V{0x00, 0xCA, 0x9A, 0x3B}));  // 1000000000 little-endian
  EXPECT_EQ(value(id::kModifiedTime), (V{0, 0, 0, 0}));
  EXPECT_EQ(value(id::kSeuFlag), (V{0}));
  EXPECT_EQ(value(id::kFileType), (V{12}));
  EXPECT_EQ(value(id::kSource), bytes("N0CALL"));
  EXPECT_EQ(value(id::kUploader), bytes("      "));
  EXPECT_EQ(value(id::kUploadTime), (V{0, 0, 0, 0}));
  EXPECT_EQ(value(id::kDownloadCount), (V{0}));
  EXPECT_EQ(value(id::kDestination), bytes("N1CALL"));
  EXPECT_EQ(value(id::kDownloader), bytes("      "));
  EXPECT_EQ(value(id::kDownloadTime), (V{0, 0, 0, 0}));
  EXPECT_EQ(value(id::kPriority), (V{0}));
  EXPECT_EQ(value(id::kCompressionType), (V{2}));
  EXPECT_EQ(value(id::kTitle), bytes("Re: pictures"));
  EXPECT_EQ(value(id::kKeywords), bytes("gif"));
  EXPECT_EQ(value(id::kUserFileName), bytes("N0CALL07.ZIP"));

  auto fields = shared::readPfhFields(*file);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->expireTime, 1000000000u + 4 * 86400);
  // The size covers header and body together, and the body starts directly where the header ends.
  EXPECT_EQ(fields->fileSize, file->size());
  EXPECT_EQ(fields->bodyOffset, fields->headerEnd);
  EXPECT_EQ(std::vector<std::uint8_t>(file->begin() + *fields->bodyOffset, file->end()), body);

  auto check = shared::checkPfhFile(*file);
  EXPECT_TRUE(check.isPfh);
  EXPECT_TRUE(check.hasHeaderChecksum && check.headerChecksumOk);
  EXPECT_TRUE(check.hasBodyChecksum && check.bodyChecksumOk);
  EXPECT_TRUE(check.bodyOffsetOk && check.fileSizeOk);
  // The stored checksum is the sum over the body's bytes alone; the header has its own.
  EXPECT_EQ(fields->bodyChecksum, shared::pfhByteSum(body));
}

// Source and destination are written even when empty, as items of length 0, while title, keywords
// and user file name are left out.
TEST(ComposerUploadFile, EmptyTextsAndEmptyBody) {
  UploadValues v;  // no callsign, no To, no title, keywords or file name
  auto file = buildUploadFile(v, {});
  ASSERT_TRUE(file);
  auto items = itemsOf(*file);
  // Both start as false, so a missing item fails the checks below just as one with content does.
  bool source = false, destination = false;
  for (const Item& i : items) {
    if (i.id == id::kSource) source = i.value.empty();
    if (i.id == id::kDestination) destination = i.value.empty();
    EXPECT_NE(i.id, id::kTitle);
    EXPECT_NE(i.id, id::kKeywords);
    EXPECT_NE(i.id, id::kUserFileName);
  }
  EXPECT_TRUE(source) << "item 16 of length 0";
  EXPECT_TRUE(destination) << "item 20 of length 0";
  auto fields = shared::readPfhFields(*file);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->bodyChecksum, 0u);
  // Without a body the offset points to the end of the file, and the sum over no bytes is 0.
  EXPECT_EQ(fields->fileSize, fields->bodyOffset);
  EXPECT_EQ(fields->fileSize, file->size());
  EXPECT_TRUE(shared::checkPfhFile(*file).headerChecksumOk);
}

TEST(ComposerUploadFile, LongTextsAreWrittenWhole) {
  UploadValues v = sample();
  v.title = std::string(49, 'T');
  v.userFileName = std::string(300, 'n');  // longer than one item can hold
  auto file = buildUploadFile(v, bytes("x"));
  ASSERT_TRUE(file);
  auto fields = shared::readPfhFields(*file);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->title, std::string(49, 'T'));
  // An item's length is a single byte, so 300 characters are cut to 255. The header checksum must
  // match the text as cut.
  EXPECT_EQ(fields->userFileName, std::string(255, 'n'));
  EXPECT_TRUE(shared::checkPfhFile(*file).headerChecksumOk);
}

// Checks one item at a time. A template gives id, encoding, flags and length, and numbers arrive
// as decimal text. Integers are stored low byte first: 513 is 2 * 256 + 1 and becomes 01 02, and
// 305419896 is 0x12345678 and becomes 78 56 34 12. A text longer than a non-zero length is cut, so
// ABCDEF with length 3 gives ABC. An empty text produces no item unless kPfhWriteEmpty is set.
TEST(ComposerUploadFile, TemplateRules) {
  struct Case {
    PfhTemplate t;
    // nullopt means no value was supplied, so the template alone decides: blanks, zero bytes or no
    // item at all. An empty string is a supplied value.
    std::optional<std::string> value;
    std::optional<std::vector<std::uint8_t>> expected;  // nullopt: no item
  };
  using V = std::vector<std::uint8_t>;
  const Case cases[] = {
      {{2, PfhEncoding::Text, kPfhBlankFill, 8}, std::nullopt, V(8, ' ')},
      {{6, PfhEncoding::Time, 0, 4}, std::nullopt, V(4, 0)},
      {{32, PfhEncoding::Text, 0, 0}, std::nullopt, std::nullopt},
      {{34, PfhEncoding::Text, kPfhSupplied, 0}, std::string(), std::nullopt},
      {{16, PfhEncoding::Text, kPfhSupplied | kPfhWriteEmpty, 0}, std::string(), V{}},
      {{2, PfhEncoding::Text, kPfhSupplied, 3}, std::string("ABCDEF"), V{'A', 'B', 'C'}},
      {{9, PfhEncoding::Int2, kPfhSupplied, 2}, std::string("513"), V{0x01, 0x02}},
      {{1, PfhEncoding::Int4, kPfhSupplied, 4}, std::string("305419896"), V{0x78, 0x56, 0x34, 0x12}},
      {{8, PfhEncoding::Byte, kPfhSupplied, 1}, std::string("16"), V{16}},
      {{7, PfhEncoding::Int1, kPfhSupplied, 1}, std::string("7"), V{7}},
  };
  for (const Case& c : cases) {
    auto item = buildPfhItem(c.t, c.value);
    // Presence is compared first, and a mismatch ends the test; the expected value is therefore
    // only dereferenced when there is one.
    ASSERT_EQ(item.has_value(), c.expected.has_value()) << "id " << c.t.id;
    if (item) {
      EXPECT_EQ(item->id, c.t.id);
      EXPECT_EQ(item->value, *c.expected) << "id " << c.t.id;
    }
  }
}

TEST(ComposerUploadFile, AddHeaderResults) {
  testing::Station st;
  const auto body = st.corvan / "body.txt";
  st.write(body, "hello");
  const auto out = st.sat / "N0CALL07.OUT";
  // A missing input and a folder given as input are reported alike.
  EXPECT_EQ(addHeader(st.corvan / "missing", out, sample()), AddHeaderResult::NoInput);
  EXPECT_EQ(addHeader(st.corvan, out, sample()), AddHeaderResult::NoInput);
  // The output's folder is not created on the way: a path into a folder that does not exist gives
  // NoOutput.
  EXPECT_EQ(addHeader(body, st.root / "nowhere" / "X.OUT", sample()), AddHeaderResult::NoOutput);
  // The two calls without a usable input must leave nothing under the output name, where it could
  // pass for a finished upload.
  EXPECT_FALSE(std::filesystem::exists(out));
  ASSERT_EQ(addHeader(body, out, sample()), AddHeaderResult::Ok);
  auto file = shared::readWholeFile(out);
  ASSERT_TRUE(file);
  EXPECT_TRUE(shared::checkPfhFile(*file).bodyChecksumOk);
  // Only the upload file is left in the folder (no temporary beside it).
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(st.sat)) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace corvan::composer
