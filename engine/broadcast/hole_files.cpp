// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/hole_files.h"

#include <cstdio>

#include <corvan/platform/paths.h>

namespace corvan::engine {

namespace {

// Converts hole lists to and from their saved bytes and builds the names of the files involved.
// The decoders check the head, then let readHoles take whole holes through get32 and flag a
// shortfall instead of failing. The encoders append low byte first, matching the offsets the
// decoders read. The get helpers do no bounds check, so a caller must first prove the bytes exist.
// Holes pass through unsorted and unchecked.
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Reads up to count holes of 8 bytes from offset at; truncated when fewer are there.
std::vector<Hole> readHoles(std::span<const std::uint8_t> b, std::size_t at, std::size_t count, bool& truncated) {
  std::vector<Hole> holes;
  // The size is compared first because the unsigned subtraction would wrap for a short buffer. A
  // partial hole at the tail is ignored: 30 bytes read from offset 8 give 22 / 8 = 2 holes.
  const std::size_t available = b.size() > at ? (b.size() - at) / 8 : 0;
  truncated = available < count;
  const std::size_t n = truncated ? available : count;
  holes.reserve(n);
  for (std::size_t i = 0; i < n; ++i) holes.push_back({get32(b, at + 8 * i), get32(b, at + 8 * i + 4)});
  return holes;
}

}  // namespace

std::filesystem::path satelliteFile(std::string_view name) { return platform::resolveNoCase(".", name); }

std::string downloadFileName(std::uint32_t fileNumber, std::string_view extension) {
  char buf[16];
  // No zero padding: 0x1A2B with "HOL" gives "1A2B.HOL". Eight digits, the dot and the terminator
  // need 10 bytes at most, so buf cannot overflow.
  std::snprintf(buf, sizeof buf, "%lX.", static_cast<unsigned long>(fileNumber));
  return std::string(buf) + std::string(extension);
}

std::optional<FileHoleRecord> decodeFileHoles(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const std::uint16_t count = get16(bytes, 6);
  if (count < 1 || count > kMaxFileHoles) return std::nullopt;
  FileHoleRecord r;
  r.sizeKnown = bytes[0] == 1;
  r.fileSize = get32(bytes, 2);
  r.holes = readHoles(bytes, 8, count, r.truncated);
  return r;
}

std::vector<std::uint8_t> encodeFileHoles(bool sizeKnown, std::uint32_t fileSize, std::span<const Hole> holes) {
  std::vector<std::uint8_t> out;
  out.reserve(8 + 8 * holes.size());
  out.push_back(sizeKnown ? 1 : 0);
  out.push_back(0);
  put32(out, fileSize);
  // The decoder refuses a count of 0, so an empty list written here does not read back as a
  // record.
  put16(out, static_cast<std::uint16_t>(holes.size()));
  for (const Hole& h : holes) {
    put32(out, h.start);
    put32(out, h.end);
  }
  return out;
}

DirectoryHoleRecord decodeDirectoryHoles(std::span<const std::uint8_t> bytes) {
  DirectoryHoleRecord r;
  // Too short for a count gives the same result as a stored count of 0: no holes, truncated false.
  if (bytes.size() < 2) return r;
  r.holes = readHoles(bytes, 2, get16(bytes, 0), r.truncated);
  return r;
}

std::vector<std::uint8_t> encodeDirectoryHoles(std::span<const Hole> holes) {
  std::vector<std::uint8_t> out;
  out.reserve(2 + 8 * holes.size());
  put16(out, static_cast<std::uint16_t>(holes.size()));
  for (const Hole& h : holes) {
    put32(out, h.start);
    put32(out, h.end);
  }
  return out;
}

}  // namespace corvan::engine
