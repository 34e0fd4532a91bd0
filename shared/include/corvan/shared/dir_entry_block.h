// SPDX-License-Identifier: GPL-3.0-or-later
// The 183-byte block that describes one new directory entry, posted by the
// engine to the browser. Fixed offsets, texts zero-terminated inside their
// fields, numbers little-endian:
//
//   0  24  source (at most 23 characters, upper-case)
//  24  24  destination (at most 23 characters, upper-case)
//  48   7  AX.25 uploader (6 characters, upper-case)
//  55  45  title (at most 44 characters)
// 100  45  keywords (at most 44 characters)
// 145  14  file name (at most 13 characters, upper-case)
// 159   1  download percentage (0 from the engine)
// 160   1  on-disk kind (0 from the engine)
// 161   1  file type
// 162   1  compression type
// 163   4  file size
// 167   4  file number
// 171   4  upload time
// 175   4  expire time
// 179   4  zero
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/shared/pfh.h>

namespace corvan::shared {

inline constexpr std::size_t kDirEntryBlockSize = 183;
using DirEntryBlockBytes = std::array<std::uint8_t, kDirEntryBlockSize>;

// Field offsets and widths (terminator included) of the block.
namespace dir_entry {
inline constexpr std::size_t kSource = 0, kSourceWidth = 24;
inline constexpr std::size_t kDestination = 24, kDestinationWidth = 24;
inline constexpr std::size_t kUploader = 48, kUploaderWidth = 7;
inline constexpr std::size_t kTitle = 55, kTitleWidth = 45;
inline constexpr std::size_t kKeywords = 100, kKeywordsWidth = 45;
inline constexpr std::size_t kFileName = 145, kFileNameWidth = 14;
inline constexpr std::size_t kPercent = 159;
inline constexpr std::size_t kDiskMark = 160;
inline constexpr std::size_t kFileType = 161;
inline constexpr std::size_t kCompression = 162;
inline constexpr std::size_t kFileSize = 163;
inline constexpr std::size_t kFileNumber = 167;
inline constexpr std::size_t kUploadTime = 171;
inline constexpr std::size_t kExpireTime = 175;
}  // namespace dir_entry

// The values a block carries. Texts are held already cut to the block's widths.
struct DirEntryBlock {
  std::string source;
  std::string destination;
  std::string uploader;
  std::string title;
  std::string keywords;
  std::string fileName;
  std::uint8_t percent = 0;
  std::uint8_t diskMark = 0;
  std::uint8_t fileType = 0;
  std::uint8_t compression = 0;
  std::uint32_t fileSize = 0;
  std::uint32_t fileNumber = 0;
  std::uint32_t uploadTime = 0;
  std::uint32_t expireTime = 0;
  bool operator==(const DirEntryBlock&) const = default;
};

// The file name of a directory entry: the user file name (item 38, the part
// after its last backslash) when not empty, else the name (item 2, up to 8
// characters, blanks kept) followed by "." and the extension (item 3, up to 3
// characters) unless the extension is only blanks or empty; at most 13
// characters, upper-cased.
std::string composeEntryFileName(std::optional<std::string_view> userFileName, std::optional<std::string_view> name,
                                 std::optional<std::string_view> ext);

// What the engine needs of a new entry besides the block (gateway files).
struct DirEntryExtras {
  std::uint32_t bodyOffset = 0;         // item 11
  std::vector<GatewayRecord> gateway;   // item 40, only when its length is at most 159 bytes
};

// Builds the block from a directory header as broadcast (0xAA 0x55 up to its
// terminator). nullopt when the header is shorter than 2 bytes, lacks the
// magic, has file number 0 or none, or an item's length runs past its end.
// Source, destination and uploader are upper-cased; texts are cut to their
// fields. When extras is given it receives the body offset and gateway index.
std::optional<DirEntryBlock> dirEntryFromPfh(std::span<const std::uint8_t> header, DirEntryExtras* extras = nullptr);

// The 183 bytes of the block (texts cut to their fields, bytes 179-182 zero).
DirEntryBlockBytes encodeDirEntryBlock(const DirEntryBlock& entry);

// Reads a received block; nullopt when fewer than 183 bytes are there. A text
// ends at its terminator or at the end of its field, whichever comes first.
std::optional<DirEntryBlock> decodeDirEntryBlock(std::span<const std::uint8_t> block);

}  // namespace corvan::shared
