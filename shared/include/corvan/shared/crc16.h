// SPDX-License-Identifier: GPL-3.0-or-later
// The two 16-bit checks of the link.
//
// CRC-16/ARC guards SMACK frames between the engine and its TNC: reflected
// polynomial 0x8005 (0xA001), initial value 0, no final XOR. It is sent low
// byte first, so a good frame checked over its data and both CRC bytes gives 0.
//
// CRC-16/XMODEM guards the satellite's broadcast frames: polynomial 0x1021,
// most significant bit first, initial value 0, no final XOR. It is sent high
// byte first, so again a good frame checked whole gives 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace corvan::shared {

// One byte into a running CRC-16/ARC value (value >> 8 ^ table[(value ^ byte) & 0xFF]).
std::uint16_t crc16ArcUpdate(std::uint16_t crc, std::uint8_t byte);

// CRC-16/ARC over bytes, starting from 0. "123456789" gives 0xBB3D.
std::uint16_t crc16Arc(std::span<const std::uint8_t> bytes);

// One byte into a running CRC-16/XMODEM value.
std::uint16_t crc16XmodemUpdate(std::uint16_t crc, std::uint8_t byte);

// CRC-16/XMODEM over bytes, starting from 0. "123456789" gives 0x31C3.
std::uint16_t crc16Xmodem(std::span<const std::uint8_t> bytes);

}  // namespace corvan::shared
