// SPDX-License-Identifier: GPL-3.0-or-later
// PACSAT File Header: the header in front of every file on the satellite and
// of every entry of its broadcast directory.
//
// Layout (little-endian): 0xAA 0x55, then items of id (16 bits), length
// (8 bits) and `length` value bytes, ended by the three zero bytes of id 0 and
// length 0. The body starts at the body offset (item 11), which need not be
// right behind the terminator. Every byte comes from the air or from a file
// and is treated as untrusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvan::shared {

// Item ids the suite uses.
namespace pfh_id {
inline constexpr std::uint16_t kFileNumber = 0x01;
inline constexpr std::uint16_t kFileName = 0x02;
inline constexpr std::uint16_t kFileExt = 0x03;
inline constexpr std::uint16_t kFileSize = 0x04;
inline constexpr std::uint16_t kCreateTime = 0x05;
inline constexpr std::uint16_t kModifiedTime = 0x06;
inline constexpr std::uint16_t kSeuFlag = 0x07;
inline constexpr std::uint16_t kFileType = 0x08;
inline constexpr std::uint16_t kBodyChecksum = 0x09;
inline constexpr std::uint16_t kHeaderChecksum = 0x0A;
inline constexpr std::uint16_t kBodyOffset = 0x0B;
inline constexpr std::uint16_t kSource = 0x10;
inline constexpr std::uint16_t kUploader = 0x11;
inline constexpr std::uint16_t kUploadTime = 0x12;
inline constexpr std::uint16_t kDownloadCount = 0x13;
inline constexpr std::uint16_t kDestination = 0x14;
inline constexpr std::uint16_t kDownloader = 0x15;
inline constexpr std::uint16_t kDownloadTime = 0x16;
inline constexpr std::uint16_t kExpireTime = 0x17;
inline constexpr std::uint16_t kPriority = 0x18;
inline constexpr std::uint16_t kCompressionType = 0x19;
inline constexpr std::uint16_t kBbsMessageType = 0x20;
inline constexpr std::uint16_t kBulletinId = 0x21;
inline constexpr std::uint16_t kTitle = 0x22;
inline constexpr std::uint16_t kKeywords = 0x23;
inline constexpr std::uint16_t kFileDescription = 0x24;
inline constexpr std::uint16_t kCompressionDescription = 0x25;
inline constexpr std::uint16_t kUserFileName = 0x26;
inline constexpr std::uint16_t kGatewayIndex = 0x28;
}  // namespace pfh_id

inline constexpr std::uint8_t kPfhMagic0 = 0xAA;
inline constexpr std::uint8_t kPfhMagic1 = 0x55;

// True when data begins with 0xAA 0x55.
bool isPfh(std::span<const std::uint8_t> data);

// Rule for numbers: the item's bytes, first byte lowest; only the first 4
// bytes of a longer item count; an empty item is 0.
std::uint32_t pfhNumber(std::span<const std::uint8_t> value);

// 16-bit wrapping byte sum, the checksum of both header and body.
std::uint16_t pfhByteSum(std::span<const std::uint8_t> bytes);

enum class PfhScanStatus {
  NotPfh,      // no 0xAA 0x55 at the start
  Complete,    // the terminator was reached
  Unfinished,  // fewer than 3 bytes were left before a terminator
  Damaged,     // an item's length runs past the end of the data
  Stopped,     // the visitor asked to stop
};

struct PfhScanResult {
  PfhScanStatus status = PfhScanStatus::NotPfh;
  // Offset just behind the terminator when Complete, else where the scan ended.
  std::size_t end = 0;
  std::size_t items = 0;  // items handed to the visitor
};

// Called for each item; return false to stop the scan.
using PfhVisitor = std::function<bool(std::uint16_t id, std::span<const std::uint8_t> value)>;

// Scans the items behind the magic bytes until the terminator or until fewer
// than 3 bytes remain. An item whose length runs past the end ends the scan
// as Damaged; that item is not handed to the visitor.
PfhScanResult scanPfhItems(std::span<const std::uint8_t> data, const PfhVisitor& visitor);

// One gateway index record (item 40): callsign (6 characters, space filled)
// and the offset in the file where the part for that callsign starts.
struct GatewayRecord {
  std::string callsign;
  std::uint32_t offset = 0;
};

// The items the suite's programs use, as found in one header. Texts keep their
// bytes exactly (no terminator, no case change, at most 255 bytes); readers
// cut them to their own field widths. An item missing from the header stays
// empty (nullopt). When an item occurs twice the first one counts.
struct PfhFields {
  std::optional<std::uint32_t> fileNumber;
  std::optional<std::string> fileName;
  std::optional<std::string> fileExt;
  std::optional<std::uint32_t> fileSize;
  std::optional<std::uint32_t> createTime;
  std::optional<std::uint32_t> modifiedTime;
  std::optional<std::uint32_t> fileType;
  std::optional<std::uint32_t> bodyChecksum;
  std::optional<std::uint32_t> headerChecksum;
  std::optional<std::uint32_t> bodyOffset;
  std::optional<std::string> source;
  std::optional<std::string> uploader;
  std::optional<std::uint32_t> uploadTime;
  std::optional<std::uint32_t> downloadCount;
  std::optional<std::string> destination;
  std::optional<std::uint32_t> expireTime;
  std::optional<std::uint32_t> priority;
  std::optional<std::uint32_t> compressionType;
  std::optional<std::string> title;
  std::optional<std::string> keywords;
  std::optional<std::string> fileDescription;
  std::optional<std::string> userFileName;
  // Raw bytes of item 40 and its decoded records (whole 10-byte records only).
  std::optional<std::vector<std::uint8_t>> gatewayIndex;
  std::vector<GatewayRecord> gatewayRecords() const;

  std::size_t headerEnd = 0;  // offset behind the terminator
};

// Reads the common items of a complete header. nullopt when the data is not
// a PFH, the header is damaged, or it ends before its terminator.
std::optional<PfhFields> readPfhFields(std::span<const std::uint8_t> data);

// The result of checking a whole file (header and body).
struct PfhFileCheck {
  bool isPfh = false;         // magic and a complete, undamaged header
  bool hasHeaderChecksum = false;
  bool headerChecksumOk = false;
  bool hasBodyChecksum = false;
  bool bodyChecksumOk = false;
  bool bodyOffsetOk = false;  // item 11 present and inside the file, not before the terminator
  bool fileSizeOk = false;    // item 4 present and equal to the file's length
  std::uint16_t headerSum = 0;  // recomputed, checksum bytes taken as 0
  std::uint16_t bodySum = 0;    // recomputed
};

// Recomputes both checksums of a complete file and compares them, and the
// file size and body offset, with the items.
PfhFileCheck checkPfhFile(std::span<const std::uint8_t> file);

}  // namespace corvan::shared
