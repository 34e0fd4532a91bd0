// SPDX-License-Identifier: GPL-3.0-or-later
// Frames as a TNC hands them over: an AX.25 UI frame and its KISS framing.
// Inline, so that test fixtures use them without linking this folder.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <corvan/shared/ax25_address.h>

namespace corvan::engine::doubles {

using Bytes = std::vector<std::uint8_t>;

// An AX.25 frame: address field (command), control, PID, payload. Both
// callsigns must be valid ("CALL" or "CALL-SSID").
inline Bytes ax25Frame(std::string_view destination, std::string_view source, std::uint8_t pid,
                       const Bytes& payload, std::uint8_t control = 0x03) {
  const auto field = shared::buildAddressField(*shared::encodeAddress(destination), *shared::encodeAddress(source),
                                               shared::CommandResponse::Command);
  Bytes out(field.begin(), field.end());
  out.push_back(control);
  out.push_back(pid);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// The bytes as one KISS frame of the given type: C0 type, the bytes with
// C0 and DB escaped (DB DC, DB DD), C0.
inline Bytes kissFrame(const Bytes& frame, std::uint8_t type = 0x00) {
  Bytes out{0xC0, type};
  for (auto b : frame) {
    if (b == 0xC0) out.insert(out.end(), {0xDB, 0xDC});
    else if (b == 0xDB) out.insert(out.end(), {0xDB, 0xDD});
    else out.push_back(b);
  }
  out.push_back(0xC0);
  return out;
}

}  // namespace corvan::engine::doubles
