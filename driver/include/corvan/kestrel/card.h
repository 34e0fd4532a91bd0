// SPDX-License-Identifier: GPL-3.0-or-later
// The card's four 8-bit I/O registers as the driver sees them. Two backends
// stand behind this: real port I/O (port_card.h) and an emulated card
// (emulated_card.h). Addresses are absolute port numbers, base + 0..3.
#pragma once

#include <cstdint>
#include <string>

namespace corvan::kestrel {

// Register offsets from the base address.
inline constexpr std::uint16_t kControlRegister = 0;  // write: control latch; read: bit 0 = A/D done
inline constexpr std::uint16_t kConverterRegister = 1;  // read: A/D result 0..255
inline constexpr std::uint16_t kSelectRegister = 1;  // write: register select of both serial channels
inline constexpr std::uint16_t kChannelA = 2;  // serial channel of port A
inline constexpr std::uint16_t kChannelB = 3;  // serial channel of port B

// Control latch bits.
inline constexpr std::uint8_t kLatchElevUp = 0x01;
inline constexpr std::uint8_t kLatchElevDown = 0x02;
inline constexpr std::uint8_t kLatchAzimRight = 0x04;  // clockwise, through east
inline constexpr std::uint8_t kLatchAzimLeft = 0x08;
inline constexpr std::uint8_t kLatchStrobe = 0x30;      // A/D start strobe (bits 4 and 5)
inline constexpr std::uint8_t kLatchAzimChannel = 0x40;  // A/D input: 1 azimuth, 0 elevation
inline constexpr std::uint8_t kLatchAzimEnable = 0x80;   // azimuth drive enable

// Register select values of the serial channels (the card swaps the chip's
// two address lines, hence this order).
inline constexpr std::uint8_t kSelectData = 0;
inline constexpr std::uint8_t kSelectMode = 1;
inline constexpr std::uint8_t kSelectStatus = 2;
inline constexpr std::uint8_t kSelectCommand = 3;

enum class Axis { Azimuth, Elevation };

class Card {
 public:
  virtual ~Card() = default;
  // Gains access to the registers base..base+3 without writing any of them.
  // False with a reason in error when the card cannot be reached.
  virtual bool open(std::uint16_t base, std::string& error) = 0;
  // Gives the access up again.
  virtual void close() = 0;
  virtual std::uint8_t in(std::uint16_t port) = 0;
  virtual void out(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace corvan::kestrel
