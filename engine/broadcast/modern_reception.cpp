// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/modern_reception.h"

#include <optional>

#include <corvan/shared/pfh.h>

namespace corvan::engine {

namespace {

// Judges a joined header by its own items instead of by frame flags. shapeOf scans it and yields a
// shape only when the scan completes, and both header tests build on that, so an incomplete header
// is neither whole nor newest.
struct HeaderShape {
  std::size_t end = 0;                       // behind the terminator
  std::optional<std::uint32_t> bodyOffset;   // item 11
  std::optional<std::uint32_t> uploadTime;   // item 18
};

std::optional<HeaderShape> shapeOf(std::span<const std::uint8_t> header) {
  HeaderShape shape;
  const auto scan = shared::scanPfhItems(header, [&](std::uint16_t id, std::span<const std::uint8_t> value) {
    if (id == shared::pfh_id::kBodyOffset && !shape.bodyOffset) shape.bodyOffset = shared::pfhNumber(value);
    if (id == shared::pfh_id::kUploadTime && !shape.uploadTime) shape.uploadTime = shared::pfhNumber(value);
    return true;
  });
  if (scan.status != shared::PfhScanStatus::Complete) return std::nullopt;
  shape.end = scan.end;
  return shape;
}

}  // namespace

bool modernHeaderComplete(std::span<const std::uint8_t> header) {
  const auto shape = shapeOf(header);
  if (!shape) return false;
  // The terminator alone suffices without item 11. With a body offset of 200, a terminated header
  // of 150 bytes still waits for more.
  return !shape->bodyOffset || header.size() >= *shape->bodyOffset;
}

bool modernHeaderIsNewest(std::span<const std::uint8_t> header, std::uint32_t tNew) {
  const auto shape = shapeOf(header);
  return shape && shape->uploadTime && *shape->uploadTime == tNew;
}

std::uint8_t modernFileFlags(std::uint8_t flags) {
  // Other bits are cleared, so 0x61 becomes 0x22.
  return static_cast<std::uint8_t>((flags & 0x20) | 0x02);
}

}  // namespace corvan::engine
