// SPDX-License-Identifier: GPL-3.0-or-later
// KISS frames of a satellite's broadcast as the station hears them, built
// byte by byte so that a test can say exactly which field is hostile.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace corvan::robust {

using Bytes = std::vector<std::uint8_t>;

// A KISS data frame (port 0) around an AX.25 frame.
Bytes kissFrame(std::span<const std::uint8_t> ax25);
// A UI frame from `from` to `to` with pid and payload, as KISS; for the
// broadcast pids (0xBB, 0xBD) the payload's CRC is appended.
Bytes uiFrame(std::string_view to, int toSsid, std::string_view from, int fromSsid, std::uint8_t pid, Bytes payload);

// A file piece from PACSIM-11: flags, number, type, 24-bit offset, data.
Bytes filePiece(std::uint32_t number, std::uint32_t offset, std::span<const std::uint8_t> data,
                std::uint8_t flags = 0x02, std::uint8_t type = 0);
// A directory fragment from PACSIM-11: flags, number, offset, the span
// [tOld, tNew], the header bytes.
Bytes directoryFragment(std::uint32_t number, std::uint32_t offset, std::uint32_t tOld, std::uint32_t tNew,
                        std::span<const std::uint8_t> header, std::uint8_t flags = 0x80);

}  // namespace corvan::robust

namespace corvan::robust {

struct PfhItem {
  std::uint16_t id;
  Bytes value;
};
Bytes textValue(std::string_view text);
Bytes le32Value(std::uint32_t v);
// A file with a header of the given items (each at most 255 bytes) and the
// file size (4) and body offset (2) items added, then the body.
Bytes pfhFile(const std::vector<PfhItem>& items, std::span<const std::uint8_t> body);

}  // namespace corvan::robust
