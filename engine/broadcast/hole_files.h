// SPDX-License-Identifier: GPL-3.0-or-later
// The two saved hole lists, little-endian, read field by field:
//
// "%lX.HOL" (one download):
//   0  1  size-known flag: 1 when the size came from the file's header
//   1  1  reserved (written 0, ignored)
//   2  4  file size, 0 = not yet learned
//   6  2  hole count, 1..2048 (as many as a download holds in memory)
//   8  8n holes: start, end (exclusive)
//
// "TAVO.DHL" (the directory): a 16-bit hole count, then start and end of each
// hole (upload times, end exclusive).
//
// Both are replaced atomically, so a crash leaves the old list or the new one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "broadcast/hole_list.h"

namespace corvan::engine {

// A file of the satellite directory (the current directory): an existing file
// whose name matches without regard to case, else the name exactly as given.
std::filesystem::path satelliteFile(std::string_view name);
// "%lX.ACT", "%lX.HOL", "%lX.DL": a download's files by its number only.
std::string downloadFileName(std::uint32_t fileNumber, std::string_view extension);

inline constexpr std::size_t kMaxFileHoles = 2048;  // kMaxSlotHoles: a download is saved whole
inline constexpr std::size_t kMaxDirectoryHoles = 0xFFFF;

struct FileHoleRecord {
  bool sizeKnown = false;
  std::uint32_t fileSize = 0;
  std::vector<Hole> holes;  // as stored, not yet put in order
  bool truncated = false;   // the file ended before the count of holes
};

// nullopt when there is no usable list: shorter than its 8-byte head, or a
// count outside 1..2048.
std::optional<FileHoleRecord> decodeFileHoles(std::span<const std::uint8_t> bytes);
// The holes are written as given; more than 2048 must be joined first.
std::vector<std::uint8_t> encodeFileHoles(bool sizeKnown, std::uint32_t fileSize, std::span<const Hole> holes);

struct DirectoryHoleRecord {
  std::vector<Hole> holes;
  bool truncated = false;
};
// A file shorter than its count field reads as no holes.
DirectoryHoleRecord decodeDirectoryHoles(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encodeDirectoryHoles(std::span<const Hole> holes);

}  // namespace corvan::engine
