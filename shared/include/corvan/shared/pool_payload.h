// SPDX-License-Identifier: GPL-3.0-or-later
// The payload of one frame shared between stations through the broker: who
// heard it, when, and the frame's bytes. Version 1, byte by byte:
//
//   0        version, 0x01
//   1..4     UTC time the frame was heard, seconds since 1970, little-endian
//   5        n, the length of the receiving station's callsign, 1..9
//   6..5+n   the callsign in ASCII: 1 to 6 of A-Z 0-9, then optionally "-"
//            and an SSID of 1 or 2 digits, at most 15 ("G4ABC", "W1XY-12")
//   6+n..    the AX.25 frame from the first address byte through the last
//            info byte: no KISS framing, no FCS; 16 to 527 bytes (two
//            addresses, control, PID, at most 511 bytes behind the PID)
//
// The frame runs to the end of the payload: the broker's message length is
// its length. A decoder ignores any version it does not know.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::shared {

inline constexpr std::uint8_t kPoolPayloadVersion = 1;
inline constexpr std::size_t kPoolCallMax = 9;
inline constexpr std::size_t kPoolFrameMin = 16;
inline constexpr std::size_t kPoolFrameMax = 16 + 511;
inline constexpr std::size_t kPoolPayloadMax = 6 + kPoolCallMax + kPoolFrameMax;

struct PoolPayload {
  std::string receiver;              // callsign of the station that heard the frame
  std::uint32_t heardUtc = 0;        // seconds since 1970 UTC
  std::vector<std::uint8_t> frame;   // AX.25 frame, address field first
};

// True for a callsign the payload can carry (see the layout above).
bool isPoolCallsign(std::string_view call);

// The version 1 payload; empty when the callsign or the frame's length is not
// one the layout allows.
std::vector<std::uint8_t> encodePoolPayload(std::string_view receiver, std::uint32_t heardUtc,
                                            std::span<const std::uint8_t> frame);

// nullopt for an unknown version, a short or overlong payload, a callsign
// outside the layout or a frame of a length outside 16..527.
std::optional<PoolPayload> decodePoolPayload(std::span<const std::uint8_t> payload);

}  // namespace corvan::shared
