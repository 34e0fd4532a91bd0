// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a PACSAT File Header in front of a body (the composer's upload
// files, and test fixtures).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace corvan::shared {

struct PfhItem {
  std::uint16_t id = 0;
  std::vector<std::uint8_t> value;  // at most 255 bytes

  // A number of `length` bytes (1 to 4), least significant byte first.
  static PfhItem number(std::uint16_t id, std::uint32_t value, std::uint8_t length);
  // A text as it stands, no terminator.
  static PfhItem text(std::uint16_t id, std::string_view text);
  // A text space filled (or cut) to exactly width bytes (file name 8, extension 3).
  static PfhItem paddedText(std::uint16_t id, std::string_view text, std::size_t width);
};

// Builds the whole file: magic, the items ordered by id (items of equal id keep
// their order), the terminator, then the body. Afterwards it patches, where the
// items are present, the file size (item 4, 4 bytes) to the file's length, the
// body checksum (item 9, 2 bytes), the body offset (item 11, 2 bytes) to the
// header's length, and last the header checksum (item 10, 2 bytes) to the sum
// of the header bytes with that checksum taken as 0.
// nullopt when an item has id 0 or more than 255 value bytes, a patched item
// has the wrong length, or the header would not fit the 16-bit body offset.
std::optional<std::vector<std::uint8_t>> writePfhFile(std::vector<PfhItem> items,
                                                      std::span<const std::uint8_t> body);

}  // namespace corvan::shared
