// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/pfh_size_scan.h>

#include <corvan/shared/pfh.h>

namespace corvan::shared {

// Finds the file size in a PFH header that arrives in pieces, without storing the pieces.
// FileSizeScan carries the phase, a byte counter and a partly built number between calls, so a
// piece may end anywhere, even inside an item header or the size itself. Control runs from the
// magic bytes to item headers, skips the values of other items, and ends in SizeKnown or NoSize.
// The size is returned once, by the call that completes it.
std::optional<std::uint32_t> feedFileSizeScan(FileSizeScan& s, std::uint32_t offset,
                                              std::span<const std::uint8_t> data) {
  // A repeated piece or one after a gap leaves the state untouched; the scan goes on only with the
  // piece that starts at nextOffset.
  if (!s.running() || offset != s.nextOffset) return std::nullopt;
  s.nextOffset += static_cast<std::uint32_t>(data.size());

  std::size_t pos = 0;
  while (pos < data.size()) {
    std::uint8_t b = data[pos];
    switch (s.phase) {
      case SizeScanPhase::ExpectMagic:
        if (b != (s.count == 0 ? kPfhMagic0 : kPfhMagic1)) {
          s.phase = SizeScanPhase::NoSize;
          return std::nullopt;
        }
        ++pos;
        if (++s.count == 2) {
          s.phase = SizeScanPhase::ItemHeader;
          s.count = 0;
          s.partial = 0;
        }
        break;

      case SizeScanPhase::ItemHeader:
        // Three bytes gather in partial with the id in the low 16 bits and the length above it: 10
        // 00 04 gives 0x040010, so id 0x0010 and length 4.
        s.partial |= static_cast<std::uint32_t>(b) << (8 * s.count);
        ++pos;
        if (++s.count == 3) {
          std::uint16_t id = static_cast<std::uint16_t>(s.partial & 0xFFFF);
          std::uint8_t length = static_cast<std::uint8_t>(s.partial >> 16);
          s.partial = 0;
          s.count = 0;
          if (id == 0 && length == 0) {
            s.phase = SizeScanPhase::NoSize;
            return std::nullopt;
          }
          if (id == pfh_id::kFileSize) {
            if (length == 0) {
              s.phase = SizeScanPhase::NoSize;
              return std::nullopt;
            }
            s.phase = SizeScanPhase::SizeValue;
            // Longer values are read from their first four bytes, as pfhNumber does. The rest need
            // no skipping because the scan ends there.
            s.sizeLength = static_cast<std::uint8_t>(length < 4 ? length : 4);
          } else if (length == 0) {
            s.phase = SizeScanPhase::ItemHeader;
          } else {
            s.phase = SizeScanPhase::SkipValue;
            // count now holds the value bytes still to skip instead of the header bytes seen.
            s.count = length;
          }
        }
        break;

      case SizeScanPhase::SkipValue: {
        std::size_t take = data.size() - pos;
        // A value may run past this piece: with 200 bytes to skip and 50 here, 150 stay in count
        // for the next call.
        if (take > s.count) take = s.count;
        pos += take;
        s.count = static_cast<std::uint16_t>(s.count - take);
        if (s.count == 0) {
          s.phase = SizeScanPhase::ItemHeader;
          s.partial = 0;
        }
        break;
      }

      case SizeScanPhase::SizeValue:
        s.partial |= static_cast<std::uint32_t>(b) << (8 * s.count);
        ++pos;
        if (++s.count == s.sizeLength) {
          s.count = 0;
          s.nextOffset = 0;
          // A size of 0 is treated as no size at all.
          if (s.partial == 0) {
            s.phase = SizeScanPhase::NoSize;
            return std::nullopt;
          }
          s.phase = SizeScanPhase::SizeKnown;
          return s.partial;
        }
        break;

      case SizeScanPhase::SizeKnown:
      case SizeScanPhase::NoSize:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace corvan::shared
