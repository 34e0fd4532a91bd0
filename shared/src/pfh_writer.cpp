// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/pfh_writer.h>

#include <algorithm>

#include <corvan/shared/pfh.h>

namespace corvan::shared {

// Builds PFH items and joins them with a body into a complete file. The writer sorts the items by
// id, lays them out, and remembers where the size, offset and checksum values landed. Once the
// whole file exists it overwrites those values with the real ones, so callers supply only
// placeholders of the right length. Nothing is returned when an item or the result does not fit
// the format.
PfhItem PfhItem::number(std::uint16_t id, std::uint32_t value, std::uint8_t length) {
  PfhItem item{id, {}};
  for (std::uint8_t i = 0; i < length && i < 4; ++i) item.value.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return item;
}

PfhItem PfhItem::text(std::uint16_t id, std::string_view text) {
  return PfhItem{id, std::vector<std::uint8_t>(text.begin(), text.end())};
}

// The text stands at the left, filled with spaces or cut to width: "AB" at width 4 becomes "AB"
// and two spaces.
PfhItem PfhItem::paddedText(std::uint16_t id, std::string_view text, std::size_t width) {
  PfhItem item{id, std::vector<std::uint8_t>(width, ' ')};
  std::copy_n(text.begin(), std::min(width, text.size()), item.value.begin());
  return item;
}

namespace {
// Overwrites bytes in place, low byte first; out must already reach pos + length.
void putLe(std::vector<std::uint8_t>& out, std::size_t pos, std::uint32_t value, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) out[pos + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
}  // namespace

std::optional<std::vector<std::uint8_t>> writePfhFile(std::vector<PfhItem> items,
                                                      std::span<const std::uint8_t> body) {
  // Stability matters for repeated ids: the first one given stays first, and that is the one
  // patched below and the one readPfhFields keeps.
  std::stable_sort(items.begin(), items.end(), [](const PfhItem& a, const PfhItem& b) { return a.id < b.id; });

  std::vector<std::uint8_t> out{kPfhMagic0, kPfhMagic1};
  // Value positions of the items patched at the end (first occurrence each).
  std::optional<std::size_t> sizePos, bodySumPos, bodyOffsetPos, headerSumPos;
  for (const auto& item : items) {
    // Id 0 is kept for the closing item, and the length has to fit into one byte.
    if (item.id == 0 || item.value.size() > 255) return std::nullopt;
    auto remember = [&](std::optional<std::size_t>& slot, std::size_t wantLength) {
      // Only the first occurrence is patched, so a later one is written as given and its length is
      // not checked.
      if (slot) return true;
      if (item.value.size() != wantLength) return false;
      // The item is not yet in out; its value will start after two id bytes and one length byte.
      slot = out.size() + 3;
      return true;
    };
    bool ok = true;
    switch (item.id) {
      case pfh_id::kFileSize: ok = remember(sizePos, 4); break;
      case pfh_id::kBodyChecksum: ok = remember(bodySumPos, 2); break;
      case pfh_id::kBodyOffset: ok = remember(bodyOffsetPos, 2); break;
      case pfh_id::kHeaderChecksum: ok = remember(headerSumPos, 2); break;
      default: break;
    }
    if (!ok) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(item.id & 0xFF));
    out.push_back(static_cast<std::uint8_t>(item.id >> 8));
    out.push_back(static_cast<std::uint8_t>(item.value.size()));
    out.insert(out.end(), item.value.begin(), item.value.end());
  }
  out.insert(out.end(), {0, 0, 0});
  const std::size_t headerLength = out.size();
  // The body offset is stored in two bytes, so a longer header could not be described.
  if (headerLength > 0xFFFF) return std::nullopt;
  out.insert(out.end(), body.begin(), body.end());
  if (out.size() > 0xFFFFFFFFu) return std::nullopt;

  if (sizePos) putLe(out, *sizePos, static_cast<std::uint32_t>(out.size()), 4);
  if (bodySumPos) putLe(out, *bodySumPos, pfhByteSum(body), 2);
  if (bodyOffsetPos) putLe(out, *bodyOffsetPos, static_cast<std::uint32_t>(headerLength), 2);
  // This has to come last, because the header sum covers the size, body sum and offset patched
  // above. Its own bytes are zeroed first, since checkPfhFile leaves them out of the sum as well.
  if (headerSumPos) {
    putLe(out, *headerSumPos, 0, 2);
    putLe(out, *headerSumPos, pfhByteSum(std::span(out).first(headerLength)), 2);
  }
  return out;
}

}  // namespace corvan::shared
