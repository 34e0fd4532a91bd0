// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_size_scan.h>
#include <corvan/shared/pfh_writer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace corvan::shared;
using Bytes = std::vector<std::uint8_t>;

// A typical header: mandatory items, an extended one, title and a gateway index.
std::vector<PfhItem> sampleItems() {
  // Size, checksums and body offset are placeholders that writePfhFile fills in. Their widths
  // matter: it refuses a size that is not four bytes, or a header checksum or offset that is not
  // two.
  return {
      PfhItem::number(pfh_id::kFileNumber, 0x1234, 4),
      PfhItem::paddedText(pfh_id::kFileName, "REPORT", 8),
      PfhItem::paddedText(pfh_id::kFileExt, "TXT", 3),
      PfhItem::number(pfh_id::kFileSize, 0, 4),
      PfhItem::number(pfh_id::kCreateTime, 700000000, 4),
      PfhItem::number(pfh_id::kModifiedTime, 700000001, 4),
      PfhItem::number(pfh_id::kSeuFlag, 0, 1),
      PfhItem::number(pfh_id::kFileType, 0, 1),
      PfhItem::number(pfh_id::kBodyChecksum, 0, 2),
      PfhItem::number(pfh_id::kHeaderChecksum, 0, 2),
      PfhItem::number(pfh_id::kBodyOffset, 0, 2),
      PfhItem::text(pfh_id::kSource, "g0abc"),
      PfhItem::text(pfh_id::kDestination, "ALL"),
      PfhItem::text(pfh_id::kTitle, "Weekly report"),
  };
}

TEST(PfhScan, SmallHeadersAndDamage) {
  struct Case {
    const char* what;
    Bytes data;
    PfhScanStatus status;
    std::size_t items;
    // Where the scan stopped: behind the terminator if complete, otherwise behind the last whole
    // item. In the first case that is 2 magic bytes, 3 for id and length, 4 of value and 3 of
    // terminator, so 12.
    std::size_t end;
  } cases[] = {
      {"file number only", {0xAA, 0x55, 0x01, 0x00, 0x04, 0x2A, 0, 0, 0, 0, 0, 0}, PfhScanStatus::Complete, 1, 12},
      {"empty item", {0xAA, 0x55, 0x10, 0x00, 0x00, 0, 0, 0}, PfhScanStatus::Complete, 1, 8},
      {"second magic byte wrong", {0xAA, 0x56, 0, 0, 0}, PfhScanStatus::NotPfh, 0, 0},
      {"only one byte", {0xAA}, PfhScanStatus::NotPfh, 0, 0},
      {"length past the end", {0xAA, 0x55, 0x22, 0x00, 0x05, 'a', 'b'}, PfhScanStatus::Damaged, 0, 2},
      {"length one past the end", {0xAA, 0x55, 0x22, 0x00, 0x03, 'a', 'b'}, PfhScanStatus::Damaged, 0, 2},
      {"length up to the end", {0xAA, 0x55, 0x22, 0x00, 0x02, 'a', 'b'}, PfhScanStatus::Unfinished, 1, 7},
      {"length past the end after a good item",
       {0xAA, 0x55, 0x01, 0x00, 0x01, 0x07, 0x22, 0x00, 0xFF, 0, 0, 0},
       PfhScanStatus::Damaged,
       1,
       6},
      {"no terminator", {0xAA, 0x55, 0x01, 0x00, 0x01, 0x07, 0x00, 0x00}, PfhScanStatus::Unfinished, 1, 6},
      {"magic only", {0xAA, 0x55}, PfhScanStatus::Unfinished, 0, 2},
  };
  for (const auto& c : cases) {
    std::size_t seen = 0;
    // Damaged means that a length claims more bytes than there are. Unfinished means that the data
    // ran out between items or within the terminator, so more bytes could still complete it.
    auto r = scanPfhItems(c.data, [&](std::uint16_t, std::span<const std::uint8_t>) {
      ++seen;
      return true;
    });
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.items, c.items) << c.what;
    // The visitor must be called once for each item counted, and not for the one whose length is
    // wrong.
    EXPECT_EQ(seen, c.items) << c.what;
    EXPECT_EQ(r.end, c.end) << c.what;
  }
}

TEST(PfhScan, VisitorSeesIdsAndValues) {
  // Three items: a four-byte number, an id of 0x1234 with two bytes of text, and one with length
  // 0, which must be visited as well.
  Bytes data{0xAA, 0x55, 0x01, 0x00, 0x04, 0x2A, 0, 0, 0, 0x34, 0x12, 0x02, 'h', 'i', 0x10, 0x00, 0x00, 0, 0, 0};
  std::vector<std::pair<std::uint16_t, std::string>> seen;
  auto r = scanPfhItems(data, [&](std::uint16_t id, std::span<const std::uint8_t> v) {
    seen.emplace_back(id, std::string(v.begin(), v.end()));
    return true;
  });
  EXPECT_EQ(r.status, PfhScanStatus::Complete);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, 1);
  EXPECT_EQ(seen[1].first, 0x1234);  // unknown ids are visited, little-endian
  EXPECT_EQ(seen[1].second, "hi");
  EXPECT_EQ(seen[2].first, 0x10);
  EXPECT_EQ(seen[2].second, "");

  // Returning false ends the scan, but the item just visited is still counted.
  auto stopped = scanPfhItems(data, [](std::uint16_t, std::span<const std::uint8_t>) { return false; });
  EXPECT_EQ(stopped.status, PfhScanStatus::Stopped);
  EXPECT_EQ(stopped.items, 1u);
}

TEST(PfhFields, NumbersUseAtMostFourBytes) {
  EXPECT_EQ(pfhNumber(Bytes{}), 0u);
  EXPECT_EQ(pfhNumber(Bytes{0x01, 0x02}), 0x0201u);
  // Bytes are read low byte first, and those after the fourth are ignored.
  EXPECT_EQ(pfhNumber(Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}), 0x04030201u);
}

TEST(PfhFields, ReadsCommonItems) {
  auto items = sampleItems();
  items.push_back(PfhItem::number(pfh_id::kUploadTime, 800000000, 4));
  items.push_back(PfhItem::number(pfh_id::kCompressionType, 2, 1));
  items.push_back(PfhItem::text(pfh_id::kUserFileName, "report.txt"));
  items.push_back(PfhItem::text(pfh_id::kUploader, "G0ABC "));
  items.push_back(PfhItem::number(pfh_id::kFileNumber, 0x9999, 4));  // a repeat: the first counts
  // Two ten-byte records, each a six-character callsign and a four-byte offset, plus one stray
  // byte.
  Bytes gw{'G', '0', 'A', 'B', 'C', ' ', 0x10, 0x00, 0x00, 0x00, 'W', '1', 'X', 'Y', ' ', ' ', 0x00, 0x01, 0x00, 0x00, 0xEE};
  items.push_back(PfhItem{pfh_id::kGatewayIndex, gw});
  Bytes body{'h', 'e', 'l', 'l', 'o'};
  auto file = writePfhFile(items, body).value();

  auto f = readPfhFields(file).value();
  EXPECT_EQ(f.fileNumber, 0x1234u);
  // The padding blanks are part of the value and are not trimmed here.
  EXPECT_EQ(f.fileName, "REPORT  ");
  EXPECT_EQ(f.fileExt, "TXT");
  // Passed in as 0, so this value shows the writer's patch: header and body together.
  EXPECT_EQ(f.fileSize, file.size());
  EXPECT_EQ(f.createTime, 700000000u);
  EXPECT_EQ(f.source, "g0abc");  // no case change here: readers decide
  EXPECT_EQ(f.destination, "ALL");
  EXPECT_EQ(f.title, "Weekly report");
  EXPECT_EQ(f.uploadTime, 800000000u);
  EXPECT_EQ(f.compressionType, 2u);
  EXPECT_EQ(f.userFileName, "report.txt");
  EXPECT_EQ(f.uploader, "G0ABC ");
  // Items that are not in the header stay unset, so callers can tell a missing one from an empty
  // one.
  EXPECT_FALSE(f.keywords);
  EXPECT_FALSE(f.expireTime);
  EXPECT_EQ(f.bodyOffset, f.headerEnd);
  EXPECT_EQ(f.headerEnd + body.size(), file.size());
  auto records = f.gatewayRecords();  // the stray 21st byte is no record
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].callsign, "G0ABC ");
  EXPECT_EQ(records[0].offset, 0x10u);
  EXPECT_EQ(records[1].callsign, "W1XY  ");
  EXPECT_EQ(records[1].offset, 0x100u);

  // A header cut short or damaged gives nothing.
  EXPECT_FALSE(readPfhFields(std::span(file).first(f.headerEnd - 1)));
  Bytes notPfh = file;
  notPfh[1] = 0x54;
  EXPECT_FALSE(readPfhFields(notPfh));
}

TEST(PfhWriter, PatchesSizeChecksumsAndOffset) {
  Bytes body;
  // The body is long enough to overflow 16 bits. Stepping by 7 visits all 256 byte values in each
  // run of 256, so the first 512 bytes already sum to 65280 and the remaining 188 push the total
  // past 65535.
  for (int i = 0; i < 700; ++i) body.push_back(static_cast<std::uint8_t>(i * 7));
  // Stale values in the patched items must not leak into the result.
  auto items = sampleItems();
  for (auto& item : items)
    if (item.id == pfh_id::kHeaderChecksum || item.id == pfh_id::kBodyChecksum || item.id == pfh_id::kBodyOffset ||
        item.id == pfh_id::kFileSize)
      std::fill(item.value.begin(), item.value.end(), 0xFF);
  auto file = writePfhFile(items, body).value();
  auto f = readPfhFields(file).value();
  ASSERT_TRUE(f.headerChecksum && f.bodyChecksum && f.bodyOffset && f.fileSize);

  // Header checksum: the sum of the header bytes with the checksum field zeroed.
  Bytes zeroed(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(*f.bodyOffset));
  std::size_t at = 0;
  scanPfhItems(zeroed, [&](std::uint16_t id, std::span<const std::uint8_t> v) {
    // The visitor's span points into the scanned buffer, so the pointer difference is the value's
    // offset in the header.
    if (id == pfh_id::kHeaderChecksum) at = static_cast<std::size_t>(v.data() - zeroed.data());
    return true;
  });
  // Zero stands for not found. It cannot be a real offset, as the magic bytes and the item's id
  // and length come first.
  ASSERT_NE(at, 0u);
  zeroed[at] = zeroed[at + 1] = 0;
  std::uint32_t sum = 0;
  // The sum takes in the final size, body checksum and offset. The writer must therefore settle
  // those before it computes the header checksum, or the two would disagree.
  for (auto b : zeroed) sum += b;
  EXPECT_EQ(*f.headerChecksum, sum & 0xFFFF);

  std::uint32_t bodySum = 0;
  for (auto b : body) bodySum += b;
  EXPECT_EQ(*f.bodyChecksum, bodySum & 0xFFFF);

  auto check = checkPfhFile(file);
  EXPECT_TRUE(check.isPfh && check.headerChecksumOk && check.bodyChecksumOk && check.bodyOffsetOk && check.fileSizeOk);

  Bytes badBody = file;
  // A change in the body must show in the body checksum alone, as the header checksum covers only
  // the bytes before the body.
  badBody.back() ^= 1;
  auto c1 = checkPfhFile(badBody);
  EXPECT_TRUE(c1.headerChecksumOk);
  EXPECT_FALSE(c1.bodyChecksumOk);

  Bytes badHeader = file;
  // The file number sorts first: id and length fill bytes 2 to 4 and the value bytes 5 to 8. Only
  // the value changes, so the items can still be found and the checksum alone reports it.
  badHeader[8] ^= 1;  // inside the file number's value
  auto c2 = checkPfhFile(badHeader);
  EXPECT_FALSE(c2.headerChecksumOk);
  EXPECT_TRUE(c2.bodyChecksumOk);

  Bytes longer = file;
  // The size item counts the whole file, so even one extra byte at the end is noticed.
  longer.push_back(0);
  EXPECT_FALSE(checkPfhFile(longer).fileSizeOk);
}

TEST(PfhWriter, OrdersItemsById) {
  std::vector<PfhItem> items{PfhItem::text(pfh_id::kTitle, "t"), PfhItem::number(pfh_id::kFileNumber, 5, 4),
                             PfhItem::text(pfh_id::kSource, "a")};
  auto file = writePfhFile(items, {}).value();
  std::vector<std::uint16_t> ids;
  scanPfhItems(file, [&](std::uint16_t id, std::span<const std::uint8_t>) {
    ids.push_back(id);
    return true;
  });
  // The items were given as 0x22, 1, 0x10 and come out ascending, so callers may build their lists
  // in any order.
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 0x10, 0x22}));
}

TEST(PfhWriter, RefusesBadItems) {
  struct Case {
    // The limits follow from the format: id 0 is how the terminator begins, and the length is a
    // single byte, so a value ends at 255. The patched items must have their exact width.
    const char* what;
    std::vector<PfhItem> items;
  } cases[] = {
      {"id 0", {PfhItem::text(0, "x")}},
      {"value too long", {PfhItem::text(pfh_id::kTitle, std::string(256, 'x'))}},
      {"file size of 2 bytes", {PfhItem::number(pfh_id::kFileSize, 0, 2)}},
      {"body offset of 4 bytes", {PfhItem::number(pfh_id::kBodyOffset, 0, 4)}},
      {"header checksum of 1 byte", {PfhItem::number(pfh_id::kHeaderChecksum, 0, 1)}},
  };
  for (const auto& c : cases) EXPECT_FALSE(writePfhFile(c.items, {})) << c.what;
  // 258 maximal items make a header past 65535 bytes.
  std::vector<PfhItem> many(258, PfhItem::text(pfh_id::kFileDescription, std::string(255, 'd')));
  EXPECT_FALSE(writePfhFile(many, {}));
}

// Feeds file in frames cut at the given offsets.
std::optional<std::uint32_t> scanInFrames(const Bytes& file, std::vector<std::size_t> cuts, FileSizeScan& scan) {
  // The cuts must be ascending. Adding the file's length makes the last frame run to the end.
  cuts.push_back(file.size());
  std::optional<std::uint32_t> found;
  std::size_t from = 0;
  for (std::size_t to : cuts) {
    auto r = feedFileSizeScan(scan, static_cast<std::uint32_t>(from), std::span(file).subspan(from, to - from));
    if (r) {
      // The scan may report the size once only; later frames must give nothing.
      EXPECT_FALSE(found) << "size yielded twice";
      found = r;
    }
    from = to;
  }
  return found;
}

TEST(PfhSizeScan, FindsSizeAtEverySplit) {
  // Put a long item before the size, so that skipping crosses frames too.
  auto items = sampleItems();
  // The writer sorts by id, so it is the item's id, not its place in this list, that puts it ahead
  // of the size.
  items.insert(items.begin(), PfhItem::text(pfh_id::kFileName, std::string(150, 'q')));
  Bytes body(300, 0x41);
  auto file = writePfhFile(items, body).value();
  const auto want = static_cast<std::uint32_t>(file.size());

  // Trying every cut splits the magic, an id, a length, a skipped value and the size itself, so
  // the scan has to keep its state between frames at each of these points.
  for (std::size_t cut = 1; cut < file.size(); ++cut) {
    FileSizeScan scan;
    EXPECT_EQ(scanInFrames(file, {cut}, scan), want) << "cut at " << cut;
    EXPECT_EQ(scan.phase, SizeScanPhase::SizeKnown);
    EXPECT_EQ(scan.nextOffset, 0u);
  }
  FileSizeScan bytewise;
  std::vector<std::size_t> cuts;
  // The header is 256 bytes and the whole file 556. The first 399 bytes arrive one by one, which
  // covers the full header, and one last frame brings the rest.
  for (std::size_t i = 1; i < 400; ++i) cuts.push_back(i);
  EXPECT_EQ(scanInFrames(file, cuts, bytewise), want);
}

TEST(PfhSizeScan, SizeItemLengths) {
  struct Case {
    const char* what;
    Bytes file;
    std::optional<std::uint32_t> size;
    // The phase tells an ended search from one that waits for data. NoSize is final: a size of
    // zero, an empty size item, a terminator or a wrong magic all lead there. SkipValue means that
    // the frame ended inside an item.
    SizeScanPhase phase;
  } cases[] = {
      {"two-byte size", {0xAA, 0x55, 0x04, 0x00, 0x02, 0x34, 0x12, 0, 0, 0}, 0x1234u, SizeScanPhase::SizeKnown},
      {"six-byte size", {0xAA, 0x55, 0x04, 0x00, 0x06, 1, 2, 3, 4, 5, 6}, 0x04030201u, SizeScanPhase::SizeKnown},
      {"empty size item", {0xAA, 0x55, 0x04, 0x00, 0x00, 0, 0, 0}, std::nullopt, SizeScanPhase::NoSize},
      {"size of zero", {0xAA, 0x55, 0x04, 0x00, 0x04, 0, 0, 0, 0}, std::nullopt, SizeScanPhase::NoSize},
      {"terminator first", {0xAA, 0x55, 0x01, 0x00, 0x00, 0, 0, 0, 0x04, 0x00, 0x04, 9, 9, 9, 9}, std::nullopt,
       SizeScanPhase::NoSize},
      {"not a PFH", {0xAA, 0x00, 0x04, 0x00, 0x04, 9, 9, 9, 9}, std::nullopt, SizeScanPhase::NoSize},
      {"size item id high byte set", {0xAA, 0x55, 0x04, 0x01, 0x01, 7, 0x04, 0x00, 0x01, 9}, 9u,
       SizeScanPhase::SizeKnown},
      {"header not finished yet", {0xAA, 0x55, 0x02, 0x00, 0x08, 'A'}, std::nullopt, SizeScanPhase::SkipValue},
  };
  for (const auto& c : cases) {
    FileSizeScan scan;
    // The size may be reported before the header is complete: the six-byte case ends right after
    // its value, without a terminator. An id of 0x0104 must not pass for 0x0004, so both id bytes
    // count.
    EXPECT_EQ(feedFileSizeScan(scan, 0, c.file), c.size) << c.what;
    EXPECT_EQ(scan.phase, c.phase) << c.what;
  }
}

TEST(PfhSizeScan, IgnoresFramesOutOfOrderAndAfterTheEnd) {
  Bytes file{0xAA, 0x55, 0x02, 0x00, 0x02, 'A', 'B', 0x04, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00};
  FileSizeScan scan;
  EXPECT_FALSE(feedFileSizeScan(scan, 0, std::span(file).first(6)));
  // The scan stopped between 'A' and 'B', in the middle of a value, and expects the next frame at
  // exactly this offset.
  EXPECT_EQ(scan.nextOffset, 6u);
  // A frame further on (or a repeat from the start) does not disturb the scan.
  EXPECT_FALSE(feedFileSizeScan(scan, 10, std::span(file).subspan(10)));
  EXPECT_FALSE(feedFileSizeScan(scan, 0, std::span(file).first(6)));
  // The frame that fits picks up at 'B', finishes the skip and reads 00 10 00 00 as 0x1000.
  EXPECT_EQ(feedFileSizeScan(scan, 6, std::span(file).subspan(6)), 0x1000u);
  // nextOffset returns to 0 once the size is known, so this frame would fit by offset alone. The
  // finished phase has to keep the scan from starting again.
  EXPECT_FALSE(feedFileSizeScan(scan, 0, file));
  EXPECT_EQ(scan.phase, SizeScanPhase::SizeKnown);
}

}  // namespace
