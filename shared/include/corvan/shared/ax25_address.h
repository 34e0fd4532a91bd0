// SPDX-License-Identifier: GPL-3.0-or-later
// AX.25 addresses as they travel on the air: six callsign characters, each
// shifted left by one bit and padded with shifted spaces (0x40), then the SSID
// byte. In the SSID byte bits 1-4 hold the SSID, bit 0 marks the last address
// of the address field and bit 7 is the command/response bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvan::shared {

struct Ax25Address {
  std::array<std::uint8_t, 7> bytes{};

  std::uint8_t ssid() const { return static_cast<std::uint8_t>((bytes[6] >> 1) & 0x0F); }
  bool operator==(const Ax25Address&) const = default;  // every bit, flags included
};

// The 7 address bytes at the start of data; nullopt when fewer are there.
std::optional<Ax25Address> readAddress(std::span<const std::uint8_t> data);

// Encodes "CALL" or "CALL-SSID": the callsign must be 1 to 6 characters, the
// SSID 1 or 2 decimal digits of value at most 15. Lower-case letters are upper-
// cased. A callsign character must be a visible ASCII character (no blank, no
// '-'), since a blank ends the callsign in the text form and the shift would
// lose the top bit of anything above 0x7F. The SSID byte is SSID*2 | 0x60.
// nullopt for an empty or malformed text.
std::optional<Ax25Address> encodeAddress(std::string_view text);

// The same with the suite's result convention: 0 and out filled, or -1 (out untouched).
int encodeAddress(std::string_view text, Ax25Address& out);

// Text form: the callsign bytes shifted right, up to the first blank, then
// "-%d" with the SSID when it is not 0 ("N0CALL-11", "QST-1", "PBLIST").
std::string addressText(const Ax25Address& address);

// Equal: same six callsign bytes and same SSID bits (byte & 0x1E); the
// command/response, reserved and end-of-address bits do not count.
bool addressEqual(const Ax25Address& a, const Ax25Address& b);

// Same call: same six callsign bytes, SSID ignored.
bool sameCall(const Ax25Address& a, const Ax25Address& b);

// How a frame is marked by the bit 7 of its two SSID bytes.
enum class CommandResponse { Neither = 0, Command = 1, Response = 2 };

// The 14-byte address field destination + source as sent: bit 0 of the
// destination SSID byte cleared, bit 0 of the source SSID byte set (end of
// address). Command: destination bit 7 set, source bit 7 clear. Response:
// the other way round. Neither: both clear.
std::array<std::uint8_t, 14> buildAddressField(const Ax25Address& destination, const Ax25Address& source,
                                               CommandResponse marking);

// Classifies a received frame: equal bits 7 -> Neither, source bit 7 set ->
// Response, else Command.
CommandResponse classifyAddressField(const Ax25Address& destination, const Ax25Address& source);

// The fixed addresses of the broadcast protocol (SSID 0 unless given):
// QST-1, PBLIST, PBFULL, PBSHUT, PBWAIT, STATUS, BSTAT, BBSTAT, TLM, KEPSET.
namespace fixed_address {
Ax25Address qst1();
Ax25Address pblist();
Ax25Address pbfull();
Ax25Address pbshut();
Ax25Address pbwait();
Ax25Address status();
Ax25Address bstat();
Ax25Address bbstat();
Ax25Address tlm();
Ax25Address kepset();
}  // namespace fixed_address

}  // namespace corvan::shared
