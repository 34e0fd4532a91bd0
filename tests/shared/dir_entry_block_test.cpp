// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_writer.h>

#include <gtest/gtest.h>

#include <vector>

namespace {
using namespace corvan::shared;
using Bytes = std::vector<std::uint8_t>;

// A directory header as broadcast: no body, so the header stands alone.
Bytes header(std::vector<PfhItem> items) { return writePfhFile(std::move(items), {}).value(); }

TEST(DirEntryBlock, FromHeaderWithCuts) {
  auto h = header({
      PfhItem::number(pfh_id::kFileNumber, 0x1A2B, 4),
      PfhItem::paddedText(pfh_id::kFileName, "NEWS", 8),
      PfhItem::paddedText(pfh_id::kFileExt, "txt", 3),
      PfhItem::number(pfh_id::kFileSize, 0, 4),
      PfhItem::number(pfh_id::kFileType, 2, 1),
      PfhItem::text(pfh_id::kSource, "g0abc@gb7xyz.#45.gbr.eu.extra"),  // 29 characters
      PfhItem::text(pfh_id::kUploader, "g0abcd7"),
      PfhItem::number(pfh_id::kUploadTime, 0x30000001, 4),
      PfhItem::text(pfh_id::kDestination, "all@world"),
      PfhItem::number(pfh_id::kExpireTime, 0x30100000, 4),
      PfhItem::number(pfh_id::kCompressionType, 3, 1),
      PfhItem::text(pfh_id::kTitle, std::string(50, 't')),
      PfhItem::text(pfh_id::kKeywords, "Keys stay as sent"),
  });
  // The texts are cut to their field widths and partly folded: source, destination, uploader and
  // file name become upper case, while title and keywords keep their case.
  auto e = dirEntryFromPfh(h).value();
  EXPECT_EQ(e.fileNumber, 0x1A2Bu);
  // The field is 24 bytes with its terminator, so 29 characters are cut to 23 and ".extra" is
  // lost.
  EXPECT_EQ(e.source, "G0ABC@GB7XYZ.#45.GBR.EU");  // 23 characters
  EXPECT_EQ(e.destination, "ALL@WORLD");
  EXPECT_EQ(e.uploader, "G0ABCD");
  EXPECT_EQ(e.title, std::string(44, 't'));
  EXPECT_EQ(e.keywords, "Keys stay as sent");
  // The blanks that pad the name to eight stay in front of the dot, giving 12 characters.
  EXPECT_EQ(e.fileName, "NEWS    .TXT");
  EXPECT_EQ(e.fileType, 2);
  EXPECT_EQ(e.compression, 3);
  // The size item was passed as 0. The writer patches in the whole length, which without a body is
  // the header's own.
  EXPECT_EQ(e.fileSize, h.size());
  EXPECT_EQ(e.uploadTime, 0x30000001u);
  EXPECT_EQ(e.expireTime, 0x30100000u);
  EXPECT_EQ(e.percent, 0);
  EXPECT_EQ(e.diskMark, 0);

  auto bytes = encodeDirEntryBlock(e);
  EXPECT_EQ(bytes[23], 0);  // source terminator
  EXPECT_EQ(bytes[24], 'A');
  EXPECT_EQ(bytes[55 + 44], 0);
  EXPECT_EQ(bytes[161], 2);
  // Numbers are stored low byte first, so 0x1A2B appears as 2B 1A.
  EXPECT_EQ(bytes[167], 0x2B);
  EXPECT_EQ(bytes[168], 0x1A);
  EXPECT_EQ(bytes[171 + 3], 0x30);
  for (std::size_t i = 179; i < 183; ++i) EXPECT_EQ(bytes[i], 0);
  // The round trip is exact only because the entry's texts were already cut to fit; longer values
  // would come back shorter.
  EXPECT_EQ(decodeDirEntryBlock(bytes), e);
}

TEST(DirEntryBlock, FileNameRules) {
  struct Case {
    const char* what;
    // nullopt stands for an item the header lacks and "" for one that is there but empty. For the
    // user file name both lead to name and extension.
    std::optional<std::string_view> user, name, ext;
    const char* want;
  } cases[] = {
      {"user file name wins", "photo.jpg", "PIC", "JPG", "PHOTO.JPG"},
      {"user file name without its folder", "c:\\msgs\\reply.txt", "X", "Y", "REPLY.TXT"},
      {"user file name cut to 13", "averylongname.text", "X", "Y", "AVERYLONGNAME"},
      {"empty user file name falls back", "", "ABC", "DEF", "ABC.DEF"},
      {"blank extension leaves no dot", std::nullopt, "README  ", "   ", "README  "},
      {"missing extension leaves no dot", std::nullopt, "README", std::nullopt, "README"},
      {"name cut to 8, extension to 3", std::nullopt, "LONGERNAME", "ABCD", "LONGERNA.ABC"},
      {"nothing at all", std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(composeEntryFileName(c.user, c.name, c.ext), c.want) << c.what;
}

TEST(DirEntryBlock, GatewayExtras) {
  Bytes index;
  for (const char* call : {"G0ABC ", "W1XY  "}) {
    // A gateway record is ten bytes: six for the blank-padded callsign, copied without the
    // literal's terminator, then a four-byte offset, low byte first.
    index.insert(index.end(), call, call + 6);
    index.insert(index.end(), {0x10, 0, 0, 0});
  }
  auto h = header({PfhItem::number(pfh_id::kFileNumber, 0x55, 4), PfhItem::number(pfh_id::kFileType, 18, 1),
                   PfhItem::number(pfh_id::kBodyOffset, 0, 2), PfhItem::text(pfh_id::kDestination, "GATEWAY"),
                   PfhItem{pfh_id::kGatewayIndex, index}});
  DirEntryExtras extras;
  ASSERT_TRUE(dirEntryFromPfh(h, &extras));
  // The offset was given as 0 and patched by the writer; with no body it equals the header length.
  EXPECT_EQ(extras.bodyOffset, h.size());
  ASSERT_EQ(extras.gateway.size(), 2u);
  EXPECT_EQ(extras.gateway[1].callsign, "W1XY  ");

  // An index longer than 159 bytes (16 records) is not used.
  Bytes longIndex(160, ' ');
  auto big = header({PfhItem::number(pfh_id::kFileNumber, 0x56, 4), PfhItem{pfh_id::kGatewayIndex, longIndex}});
  // extras still holds the two records of the first header, so the empty list below also shows
  // that old results are dropped.
  ASSERT_TRUE(dirEntryFromPfh(big, &extras));
  EXPECT_TRUE(extras.gateway.empty());
}

TEST(DirEntryBlock, RefusedHeaders) {
  Bytes noNumber = header({PfhItem::text(pfh_id::kTitle, "x")});
  Bytes zeroNumber = header({PfhItem::number(pfh_id::kFileNumber, 0, 4)});
  Bytes damaged = header({PfhItem::number(pfh_id::kFileNumber, 5, 4), PfhItem::text(pfh_id::kTitle, "abc")});
  // Counted back from the end: three terminator bytes, the three of "abc", then the length byte.
  damaged[damaged.size() - 3 - 3 - 1] = 200;  // the title's length byte now runs past the end
  Bytes wrongMagic = header({PfhItem::number(pfh_id::kFileNumber, 5, 4)});
  wrongMagic[1] = 0x56;
  for (const Bytes* h : {&noNumber, &zeroNumber, &damaged, &wrongMagic}) EXPECT_FALSE(dirEntryFromPfh(*h));
  EXPECT_FALSE(dirEntryFromPfh(Bytes{0xAA}));
  // A header that just lacks a whole terminator still gives its entry.
  Bytes open{0xAA, 0x55, 0x01, 0x00, 0x01, 0x09, 0x00};
  // The value 9 is followed by one zero byte where the terminator has three. This reader accepts
  // that, while readPfhFields refuses a header that is cut short.
  EXPECT_EQ(dirEntryFromPfh(open).value().fileNumber, 9u);
}

TEST(DirEntryBlock, DecodingUntrustedBlocks) {
  // A block is 183 bytes, so 182 is one too few and must be refused, not read in part.
  EXPECT_FALSE(decodeDirEntryBlock(Bytes(182, 0)));
  // Fields without a terminator stop at their field's end.
  Bytes b(183, 'x');
  auto e = decodeDirEntryBlock(b).value();
  // With no terminator the whole field is text, so source, title and file name each come back one
  // character longer than the encoder would write them.
  EXPECT_EQ(e.source.size(), 24u);
  EXPECT_EQ(e.uploader.size(), 6u);
  EXPECT_EQ(e.title.size(), 45u);
  EXPECT_EQ(e.fileName.size(), 14u);
  // The byte is passed on unchecked, here as 120, so a caller cannot count on a percentage of at
  // most 100.
  EXPECT_EQ(e.percent, 'x');
}

TEST(DirEntryBlock, EncodeCutsOverlongValues) {
  DirEntryBlock e;
  e.source = std::string(40, 's');
  e.fileName = std::string(20, 'f');
  // The explicit length keeps the embedded zero in the string; on reading back, the text ends
  // there.
  e.title = std::string("ab\0cd", 5);
  auto bytes = encodeDirEntryBlock(e);
  auto back = decodeDirEntryBlock(bytes).value();
  EXPECT_EQ(back.source, std::string(23, 's'));
  EXPECT_EQ(back.fileName, std::string(13, 'f'));
  EXPECT_EQ(back.title, "ab");
  // Destination starts at byte 24 and was left empty, so anything but zero here would be the tail
  // of the 40-character source.
  EXPECT_EQ(bytes[24], 0);  // the cut never spills into the next field
}

}  // namespace
