// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames.h"

#include <corvan/shared/crc16.h>

namespace corvan::robust {

namespace {
// Each character is shifted left one bit; a call shorter than six is padded with spaces and a
// longer one is cut. The low bit of the SSID byte marks the last address: SSID 11 as the last one
// gives 0x60 | 0x16 | 1 = 0x77.
void address(Bytes& f, std::string_view call, int ssid, bool last) {
  for (std::size_t i = 0; i < 6; ++i)
    f.push_back(static_cast<std::uint8_t>((i < call.size() ? call[i] : ' ') << 1));
  f.push_back(static_cast<std::uint8_t>(0x60 | (ssid & 15) << 1 | (last ? 1 : 0)));
}
void le32(Bytes& f, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

Bytes kissFrame(std::span<const std::uint8_t> ax25) {
  Bytes out{0xC0, 0x00};
  for (std::uint8_t b : ax25) {
    // Both special bytes must be escaped: a bare 0xC0 would end the frame early, and a bare 0xDB
    // would be read as the start of an escape.
    if (b == 0xC0) {
      out.push_back(0xDB);
      out.push_back(0xDC);
    } else if (b == 0xDB) {
      out.push_back(0xDB);
      out.push_back(0xDD);
    } else {
      out.push_back(b);
    }
  }
  out.push_back(0xC0);
  return out;
}

Bytes uiFrame(std::string_view to, int toSsid, std::string_view from, int fromSsid, std::uint8_t pid, Bytes payload) {
  if (pid == 0xBB || pid == 0xBD) {
    // The CRC covers the payload without the pid and goes in before the KISS escaping. Stored high
    // byte first, it makes a CRC taken over payload and trailer together come out as 0.
    const std::uint16_t crc = shared::crc16Xmodem(payload);
    payload.push_back(static_cast<std::uint8_t>(crc >> 8));
    payload.push_back(static_cast<std::uint8_t>(crc));
  }
  Bytes f;
  address(f, to, toSsid, false);
  address(f, from, fromSsid, true);
  f.push_back(0x03);
  f.push_back(pid);
  f.insert(f.end(), payload.begin(), payload.end());
  return kissFrame(f);
}

Bytes filePiece(std::uint32_t number, std::uint32_t offset, std::span<const std::uint8_t> data, std::uint8_t flags,
                std::uint8_t type) {
  Bytes p{flags};
  le32(p, number);
  p.push_back(type);
  // Only the low 24 bits of the offset are sent, low byte first: 0x012345 becomes 45 23 01.
  for (int i = 0; i < 3; ++i) p.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
  p.insert(p.end(), data.begin(), data.end());
  return uiFrame("QST", 1, "PACSIM", 11, 0xBB, std::move(p));
}

Bytes directoryFragment(std::uint32_t number, std::uint32_t offset, std::uint32_t tOld, std::uint32_t tNew,
                        std::span<const std::uint8_t> header, std::uint8_t flags) {
  // The flags and four 32-bit fields take 17 bytes, so the header bytes start at index 17.
  Bytes p{flags};
  le32(p, number);
  le32(p, offset);
  le32(p, tOld);
  le32(p, tNew);
  p.insert(p.end(), header.begin(), header.end());
  return uiFrame("QST", 1, "PACSIM", 11, 0xBD, std::move(p));
}

}  // namespace corvan::robust

namespace corvan::robust {

Bytes textValue(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes le32Value(std::uint32_t v) {
  Bytes b;
  le32(b, v);
  return b;
}

Bytes pfhFile(const std::vector<PfhItem>& items, std::span<const std::uint8_t> body) {
  auto item = [](Bytes& h, std::uint16_t id, std::span<const std::uint8_t> v) {
    h.push_back(static_cast<std::uint8_t>(id));
    h.push_back(static_cast<std::uint8_t>(id >> 8));
    h.push_back(static_cast<std::uint8_t>(v.size()));
    h.insert(h.end(), v.begin(), v.end());
  };
  Bytes h{0xAA, 0x55};
  for (const auto& i : items) item(h, i.id, i.value);
  // File size, body offset and the terminator: 7 + 5 + 3 bytes.
  const std::size_t headerSize = h.size() + 7 + 5 + 3;
  // Both added items have a fixed length, so the header size is known before they are written:
  // without caller items it is 2 + 15 = 17.
  item(h, 0x04, le32Value(static_cast<std::uint32_t>(headerSize + body.size())));
  const Bytes offset{static_cast<std::uint8_t>(headerSize), static_cast<std::uint8_t>(headerSize >> 8)};
  item(h, 0x0B, offset);
  h.insert(h.end(), {0, 0, 0});
  h.insert(h.end(), body.begin(), body.end());
  return h;
}

}  // namespace corvan::robust
