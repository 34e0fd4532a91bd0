// SPDX-License-Identifier: GPL-3.0-or-later
// Learning a download's total size from its header while the file arrives
// frame by frame, in file order. The scan keeps just enough state between
// frames to resume in the middle of an item: the bytes of an item still to
// skip, or the bytes of the file-size value read so far.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace corvan::shared {

enum class SizeScanPhase : std::uint8_t {
  ExpectMagic = 0,  // count: magic bytes matched so far (0 or 1)
  SkipValue = 1,    // count: value bytes of the current item still to skip
  SizeValue = 2,    // count: size bytes read so far; partial: the value so far
  SizeKnown = 3,    // partial: the size that was found
  ItemHeader = 4,   // count: id/length bytes read so far (1 or 2); partial: those bytes
  NoSize = 5,       // not a PFH, or the terminator came before a size item
};

struct FileSizeScan {
  std::uint32_t nextOffset = 0;  // the file offset the scan expects next
  SizeScanPhase phase = SizeScanPhase::ExpectMagic;
  std::uint16_t count = 0;
  std::uint32_t partial = 0;
  std::uint8_t sizeLength = 0;  // while SizeValue: size bytes to read in all (1 to 4)

  bool running() const { return phase != SizeScanPhase::SizeKnown && phase != SizeScanPhase::NoSize; }
};

// Feeds the bytes that start at file offset `offset`. Bytes at any other
// offset than nextOffset, and bytes fed after the scan ended, are ignored.
// Returns the file size from the first item 4 (its first 4 bytes at most,
// least significant first) on the call that completes it; then the phase is
// SizeKnown and nextOffset returns to 0. A size item of value 0 counts as no
// size. Every other call returns nullopt.
std::optional<std::uint32_t> feedFileSizeScan(FileSizeScan& scan, std::uint32_t offset,
                                              std::span<const std::uint8_t> data);

}  // namespace corvan::shared
