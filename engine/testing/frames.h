// Frames as a TNC hands them over: an AX.25 UI frame and its KISS framing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvan::engine::doubles {

using Bytes = std::vector<std::uint8_t>;

// An AX.25 frame: address field (command), control, PID, payload. Both
// callsigns must be valid ("CALL" or "CALL-SSID").
Bytes ax25Frame(std::string_view destination, std::string_view source, std::uint8_t pid, const Bytes& payload,
                std::uint8_t control = 0x03);

// The bytes as one KISS frame of the given type: C0 type, the bytes with
// C0 and DB escaped (DB DC, DB DD), C0.
Bytes kissFrame(const Bytes& frame, std::uint8_t type = 0x00);

}  // namespace corvan::engine::doubles
