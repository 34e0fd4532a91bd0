// SPDX-License-Identifier: GPL-3.0-or-later
#include "modern_fixture.h"

#include <corvan/shared/pfh.h>

namespace corvan::engine::test {

// Builds raw frames from the inside out and feeds them to the engine. directoryFrame and fileFrame
// lay out the information bytes, broadcast appends the CRC, uiBare puts the PID in front and
// hearBare adds addresses and control byte before dispatching. The free functions make the PFH
// files and byte strings that the tests send or compare.
void ModernTest::hearBare(std::string_view to, std::string_view from, std::uint8_t control, const Bytes& rest) {
  auto field = shared::buildAddressField(*shared::encodeAddress(to), *shared::encodeAddress(from),
                                         shared::CommandResponse::Command);
  Bytes f(field.begin(), field.end());
  // Bytes 6 and 13 hold the two SSIDs. The mask clears the top three bits, the command/response
  // bit and the two reserved ones, and keeps SSID and end bit: 0xF8 for SSID 12 becomes 0x18.
  f[6] &= 0x1F;
  f[13] &= 0x1F;
  f.push_back(control);
  f.insert(f.end(), rest.begin(), rest.end());
  dispatchFrame(*engine, f);
}

void ModernTest::uiBare(std::string_view to, std::string_view from, std::uint8_t pid, const Bytes& info) {
  Bytes rest{pid};
  rest.insert(rest.end(), info.begin(), info.end());
  hearBare(to, from, 0x03, rest);
}

void ModernTest::broadcast(std::uint8_t pid, Bytes info) {
  // Taken before the CRC bytes are added and without the PID. It goes out high byte first, unlike
  // the number fields.
  const std::uint16_t crc = shared::crc16Xmodem(info);
  info.push_back(static_cast<std::uint8_t>(crc >> 8));
  info.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  uiBare("QST-1", kBroadcast, pid, info);
}

void ModernTest::directoryFrame(std::uint8_t flags, std::uint32_t file, std::uint32_t offset, std::uint32_t tOld,
                                std::uint32_t tNew, std::span<const std::uint8_t> fragment) {
  Bytes info{flags};
  put32(info, file);
  put32(info, offset);
  put32(info, tOld);
  put32(info, tNew);
  info.insert(info.end(), fragment.begin(), fragment.end());
  broadcast(0xBD, std::move(info));
}

void ModernTest::fileFrame(std::uint8_t flags, std::uint32_t file, std::uint8_t type, std::uint32_t offset,
                           std::span<const std::uint8_t> data) {
  Bytes info{flags};
  put32(info, file);
  info.push_back(type);
  // The offset has 24 bits, low byte first: 382 is sent as 7E 01 00. It must stay below 0x1000000,
  // as higher bits are dropped.
  info.push_back(static_cast<std::uint8_t>(offset));
  info.push_back(static_cast<std::uint8_t>(offset >> 8));
  info.push_back(static_cast<std::uint8_t>(offset >> 16));
  info.insert(info.end(), data.begin(), data.end());
  broadcast(0xBB, std::move(info));
}

Bytes ModernTest::readSat(std::string_view name) const { return bytesOf(ScratchDir::read(dir.sat() / name)); }

Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes withNul(std::string_view text) {
  Bytes b = textBytes(text);
  b.push_back(0);
  return b;
}

void put32(Bytes& out, std::uint32_t v) {
  // Low byte first: 0x1A2B becomes 2B 1A 00 00.
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

Bytes pfhFile(std::uint32_t number, std::uint32_t uploadTime, std::size_t bodySize, std::string_view title) {
  using shared::PfhItem;
  std::vector<PfhItem> items{PfhItem::number(1, number, 4),     PfhItem::paddedText(2, "NOTE", 8),
                             PfhItem::paddedText(3, "TXT", 3),  PfhItem::number(4, 0, 4),
                             PfhItem::number(5, 1700000000, 4), PfhItem::number(6, 1700000000, 4),
                             PfhItem::number(7, 0, 1),          PfhItem::number(8, 0, 1),
                             PfhItem::number(9, 0, 2),          PfhItem::number(10, 0, 2),
                             PfhItem::number(11, 0, 2),         PfhItem::text(16, "W1AW"),
                             PfhItem::paddedText(17, "W1AW", 6), PfhItem::number(18, uploadTime, 4),
                             PfhItem::text(20, "ALL"),          PfhItem::text(34, title)};
  Bytes body(bodySize);
  // The pattern runs 3, 10, 17 and repeats only after 256 bytes, so a piece stored at a wrong
  // place shows up in a comparison.
  for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<std::uint8_t>(k * 7 + 3);
  return *shared::writePfhFile(items, body);
}

Bytes headerOf(const Bytes& file) {
  const auto fields = shared::readPfhFields(file);
  // Gives no bytes when the fields cannot be read.
  return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(fields ? fields->headerEnd : 0));
}

}  // namespace corvan::engine::test
