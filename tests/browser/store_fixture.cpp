// SPDX-License-Identifier: GPL-3.0-or-later
#include "store_fixture.h"

#include <cstdio>
#include <fstream>
#include <random>

#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_writer.h>

namespace corvan::browser::fixture {

namespace fs = std::filesystem;
using shared::PfhItem;
namespace id = shared::pfh_id;

// Makes the files that the loader reads: directory stores, hole lists and plain byte files, in
// fresh temporary folders. An entry becomes one header through the suite's writer, with its size
// item overwritten afterwards; a store file is then just such records end to end. Everything
// written to disk here goes through writeBytes. Multi-byte numbers that are laid out by hand are
// stored low byte first.
std::vector<std::uint8_t> storeRecord(const FixtureEntry& e) {
  std::vector<PfhItem> items{
      PfhItem::number(id::kFileNumber, e.fileNumber, 4),
      PfhItem::paddedText(id::kFileName, e.name, 8),
      PfhItem::paddedText(id::kFileExt, e.ext, 3),
      PfhItem::number(id::kFileSize, 0, 4),
      PfhItem::number(id::kFileType, e.fileType, 1),
      PfhItem::text(id::kUploader, e.uploader),
      PfhItem::number(id::kUploadTime, e.uploadTime, 4),
      PfhItem::number(id::kExpireTime, e.expireTime, 4),
      PfhItem::number(id::kCompressionType, e.compression, 1),
  };
  // Optional items are added when they have a value, so a test can tell a missing item from an
  // empty one.
  if (e.source) items.push_back(PfhItem::text(id::kSource, *e.source));
  if (e.destination) items.push_back(PfhItem::text(id::kDestination, *e.destination));
  if (e.title) items.push_back(PfhItem::text(id::kTitle, *e.title));
  if (e.keywords) items.push_back(PfhItem::text(id::kKeywords, *e.keywords));
  if (e.userFileName) items.push_back(PfhItem::text(id::kUserFileName, *e.userFileName));
  auto bytes = shared::writePfhFile(std::move(items), {});
  // If the writer fails, the record is empty, and a store file built from it simply lacks that
  // entry.
  if (!bytes) return {};
  // A directory entry describes the whole file, not the header: put the
  // entry's size into item 4, which the writer set to the header length.
  auto& out = *bytes;
  shared::scanPfhItems(out, [&](std::uint16_t itemId, std::span<const std::uint8_t> value) {
    if (itemId == id::kFileSize) {
      // The value is a view into out itself, so the pointer difference is the item's offset. This
      // holds as long as out is not resized during the scan.
      const auto at = static_cast<std::size_t>(value.data() - out.data());
      // Overwrites the four bytes in place, low byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
      // The item was created four bytes wide above, so the record keeps its length.
      for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(e.fileSize >> (8 * i));
    }
    return true;
  });
  return out;
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  // Binary mode keeps a 0x0A byte from being changed on platforms that translate line ends, and
  // trunc replaces an earlier file. An empty vector leaves a file of length 0.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

fs::path writeStoreFile(const fs::path& folder, std::uint32_t number,
                        const std::vector<std::vector<std::uint8_t>>& records) {
  char name[32];
  // The number is padded to four decimal digits, so 7 gives TAVO0007.PFH.
  std::snprintf(name, sizeof name, "TAVO%04u.PFH", static_cast<unsigned>(number));
  std::vector<std::uint8_t> all;
  // Records follow each other without count or separator. Tests can therefore pass damaged bytes
  // as a record, and they land exactly after the one before.
  for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
  const auto path = folder / name;
  writeBytes(path, all);
  return path;
}

fs::path writeStoreFile(const fs::path& folder, std::uint32_t number, const std::vector<FixtureEntry>& entries) {
  std::vector<std::vector<std::uint8_t>> records;
  for (const auto& e : entries) records.push_back(storeRecord(e));
  return writeStoreFile(folder, number, records);
}

void writeHoleList(const fs::path& folder, std::uint32_t fileNumber, std::uint32_t fileSize,
                   const std::vector<std::pair<std::uint32_t, std::uint32_t>>& holes) {
  std::vector<std::uint8_t> b{1, 0};
  // Appends a 32-bit number low byte first, for the size and for both ends of each hole.
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put32(fileSize);
  // The count takes two bytes, low byte first. With 8 bytes before the holes and 8 per hole, one
  // hole makes a file of 16 bytes.
  b.push_back(static_cast<std::uint8_t>(holes.size()));
  b.push_back(static_cast<std::uint8_t>(holes.size() >> 8));
  // A hole is written as start and end, not start and length: {500, 1000} covers 500 bytes.
  for (const auto& [s, e] : holes) {
    put32(s);
    put32(e);
  }
  char name[32];
  // Upper-case hex without leading zeros, so file number 0x1A gives 1A.HOL.
  std::snprintf(name, sizeof name, "%X.HOL", static_cast<unsigned>(fileNumber));
  writeBytes(folder / name, b);
}

fs::path freshFolder(const std::string& tag) {
  std::random_device rd;
  // The random part keeps test runs that overlap from sharing a folder. Removing it again is left
  // to the caller.
  const auto dir = fs::temp_directory_path() / ("corvan-browser-" + tag + "-" + std::to_string(rd()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace corvan::browser::fixture
