// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/broadcast_frames.h>

#include <corvan/shared/crc16.h>

#include "bytes.h"

namespace corvan::satsim {

// Lays out the information fields of directory and file broadcasts. Both builders write their
// numbers low byte first and finish with appendBroadcastCrc, which must come last because it
// covers the bytes already there. The CRC itself goes out high byte first.
void appendBroadcastCrc(std::vector<std::uint8_t>& info) {
  const std::uint16_t crc = shared::crc16Xmodem(info);
  info.push_back(static_cast<std::uint8_t>(crc >> 8));
  info.push_back(static_cast<std::uint8_t>(crc & 0xFF));
}

std::vector<std::uint8_t> buildDirectoryInfo(const DirectoryFragment& fragment) {
  std::vector<std::uint8_t> out;
  // One flag byte and four 32-bit fields make 17; the CRC adds 2.
  out.reserve(17 + fragment.data.size() + 2);
  out.push_back(fragment.flags);
  putLe32(out, fragment.fileNumber);
  putLe32(out, fragment.offset);
  putLe32(out, fragment.tOld);
  putLe32(out, fragment.tNew);
  out.insert(out.end(), fragment.data.begin(), fragment.data.end());
  appendBroadcastCrc(out);
  return out;
}

std::vector<std::uint8_t> buildFileInfo(const FilePiece& piece) {
  std::vector<std::uint8_t> out;
  out.reserve(11 + piece.data.size() + 2);
  std::uint8_t flags = kFileHasOffset;
  if (piece.lengthField) flags |= kFileLengthField;
  if (piece.lastByte) flags |= kFileLastByte;
  out.push_back(flags);
  putLe32(out, piece.fileNumber);
  out.push_back(piece.fileType);
  // The offset takes 24 bits, so 0x012345 is sent as 45 23 01.
  putLe16(out, static_cast<std::uint16_t>(piece.offset & 0xFFFF));
  out.push_back(static_cast<std::uint8_t>((piece.offset >> 16) & 0xFF));
  // The size sits above three zero bits: 244 becomes 0x07A0. Above 8191 bytes it would no longer
  // fit.
  if (piece.lengthField) putLe16(out, static_cast<std::uint16_t>(piece.data.size() << 3));
  out.insert(out.end(), piece.data.begin(), piece.data.end());
  appendBroadcastCrc(out);
  return out;
}

}  // namespace corvan::satsim
