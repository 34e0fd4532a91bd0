// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/modern_dialect.h>

#include <algorithm>
#include <cstdlib>

#include "bytes.h"

namespace corvan::satsim::modern {

// Builds the texts and binary fields of the modern dialect from the simulator's own data. The
// functions keep no state: callers pass in the queue, files or offsets and get finished bytes
// back. Status and answer texts end in a NUL that is part of the string's length.
std::string nulEnded(std::string_view text) {
  std::string out(text);
  out += '\0';
  return out;
}

std::string queueText(const std::vector<std::pair<std::string, bool>>& queue) {
  // The NUL takes the place of the period.
  if (queue.empty()) return std::string("PB Empty") + '\0';
  std::string text = "PB";
  for (const auto& [call, directory] : queue) {
    text += ' ';
    text += call;
    if (directory) text += "/D";
  }
  return nulEnded(text);
}

// A full BBS does not list its stations.
std::string bbstatText(bool open, const std::vector<std::string>& connected) {
  std::string text = open ? "Open: A" : "Full: A";
  if (open)
    for (const auto& call : connected) text += " " + call;
  return nulEnded(text);
}

std::string answerText(std::string_view classic, std::string_view call) {
  std::string text;
  if (classic.substr(0, 4) == "NO -") {
    const int code = std::atoi(std::string(classic.substr(4)).c_str());
    // Codes 1 and 2 pass unchanged and any other becomes 5: "NO -3" turns into "NO -5 CALL".
    text = "NO -" + std::to_string(code == 1 || code == 2 ? code : 5);
  } else {
    text = "OK";
  }
  text += ' ';
  text += call;
  return nulEnded(text);
}

// Flags a piece only if it starts at 0 and covers the whole header.
std::uint8_t directoryFlags(std::uint32_t offset, std::size_t length, std::size_t headerLength) {
  return offset == 0 && length >= headerLength ? kLastFlag : 0;
}

std::vector<std::uint8_t> fileInfo(const FilePiece& piece) {
  std::vector<std::uint8_t> out;
  // Nine header bytes, the data and a two-byte CRC, which is appended last to follow all it
  // covers.
  out.reserve(9 + piece.data.size() + 2);
  out.push_back(piece.lastByte ? kLastFlag : 0);
  putLe32(out, piece.fileNumber);
  out.push_back(0);
  putLe16(out, static_cast<std::uint16_t>(piece.offset & 0xFFFF));
  out.push_back(static_cast<std::uint8_t>((piece.offset >> 16) & 0xFF));
  out.insert(out.end(), piece.data.begin(), piece.data.end());
  appendBroadcastCrc(out);
  return out;
}

std::uint32_t pieceStart(std::uint32_t offset) { return offset / kPieceSize * kPieceSize; }

std::uint32_t pieceEnd(std::uint32_t start, std::uint32_t size) {
  // The sum is made in 64 bits, so a start near the 32-bit limit cannot wrap.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(start) + kPieceSize, size));
}

// Together with spanEnd() this gives each file the time up to the next upload, which needs files
// sorted by uploadTime. Uploads at 100, 250 and 400 give 0..249, 250..399 and 400..400.
std::uint32_t spanStart(const std::vector<SatFile>& files, std::size_t index) {
  return index == 0 ? 0 : files[index].uploadTime;
}

std::uint32_t spanEnd(const std::vector<SatFile>& files, std::size_t index) {
  return index + 1 < files.size() ? files[index + 1].uploadTime - 1 : files[index].uploadTime;
}

std::vector<std::uint8_t> loginData(std::uint32_t unixTime) {
  std::vector<std::uint8_t> data;
  putLe32(data, unixTime);
  data.push_back(kLoginFlags);
  data.insert(data.end(), 3, 0);
  return data;
}

void clearAddressMarks(std::vector<std::uint8_t>& frame) {
  if (frame.size() < 14) return;
  // Bytes 6 and 13 end the two addresses; the SSID and the address extension bit survive the mask.
  frame[6] &= 0x1F;
  frame[13] &= 0x1F;
}

}  // namespace corvan::satsim::modern
