// SPDX-License-Identifier: GPL-3.0-or-later
// The information fields of the two broadcast frames (both UI frames to
// QST-1 from the broadcast callsign). Numbers are little-endian; each field
// ends with the CRC-16/XMODEM of the bytes before it, high byte first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvan::satsim {

// Directory frame flags.
inline constexpr std::uint8_t kDirLastFragment = 0x80;  // any non-zero value ends a header
inline constexpr std::uint8_t kDirNewest = 0x40;         // the newest file on the satellite

// Directory broadcast (PID 0xBD): flags, file number (4), offset of this
// fragment in the header (4), t_old (4), t_new (4), fragment, CRC (2).
struct DirectoryFragment {
  std::uint8_t flags = 0;
  std::uint32_t fileNumber = 0;
  std::uint32_t offset = 0;
  std::uint32_t tOld = 0;
  std::uint32_t tNew = 0;
  std::span<const std::uint8_t> data;
};
std::vector<std::uint8_t> buildDirectoryInfo(const DirectoryFragment& fragment);

// File frame flags.
inline constexpr std::uint8_t kFileLengthField = 0x01;
inline constexpr std::uint8_t kFileHasOffset = 0x02;
inline constexpr std::uint8_t kFileLastByte = 0x20;

// File broadcast (PID 0xBB): flags, file number (4), file type (1), offset
// (24 bits: low 16, then high 8), with kFileLengthField a 16-bit length field
// holding the data length shifted left by 3, the data, CRC (2). kFileHasOffset
// is always set. Offsets above 24 bits cannot be sent.
struct FilePiece {
  std::uint32_t fileNumber = 0;
  std::uint8_t fileType = 0;
  std::uint32_t offset = 0;
  bool lengthField = false;
  bool lastByte = false;
  std::span<const std::uint8_t> data;
};
std::vector<std::uint8_t> buildFileInfo(const FilePiece& piece);

// Appends the CRC-16/XMODEM of info, high byte first.
void appendBroadcastCrc(std::vector<std::uint8_t>& info);

}  // namespace corvan::satsim
