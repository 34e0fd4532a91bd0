// SPDX-License-Identifier: GPL-3.0-or-later
// AX.25 frames as the simulator builds and reads them: two addresses (no
// digipeaters), a control byte, a PID for I and UI frames, the information.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <corvan/shared/ax25_address.h>

namespace corvan::satsim {

// Control byte values (P/F bit 0x10 cleared).
namespace ctl {
inline constexpr std::uint8_t kUi = 0x03;
inline constexpr std::uint8_t kSabm = 0x2F;
inline constexpr std::uint8_t kDisc = 0x43;
inline constexpr std::uint8_t kUa = 0x63;
inline constexpr std::uint8_t kDm = 0x0F;
inline constexpr std::uint8_t kFrmr = 0x87;
inline constexpr std::uint8_t kRr = 0x01;
inline constexpr std::uint8_t kRnr = 0x05;
inline constexpr std::uint8_t kRej = 0x09;
inline constexpr std::uint8_t kPf = 0x10;
}  // namespace ctl

inline constexpr std::uint8_t kPidNoLayer3 = 0xF0;
inline constexpr std::uint8_t kPidFile = 0xBB;
inline constexpr std::uint8_t kPidDirectory = 0xBD;

struct Ax25Frame {
  shared::Ax25Address destination;
  shared::Ax25Address source;
  shared::CommandResponse marking = shared::CommandResponse::Command;
  std::uint8_t control = 0;
  std::optional<std::uint8_t> pid;  // I and UI frames
  std::vector<std::uint8_t> info;

  bool isI() const { return (control & 0x01) == 0; }
  bool isS() const { return (control & 0x03) == 0x01; }
  bool isU() const { return (control & 0x03) == 0x03; }
  bool pollFinal() const { return (control & ctl::kPf) != 0; }
  // U frames without P/F; S frames without N(R) and P/F.
  std::uint8_t uType() const { return static_cast<std::uint8_t>(control & ~ctl::kPf); }
  std::uint8_t sType() const { return static_cast<std::uint8_t>(control & 0x0F); }
  std::uint8_t nr() const { return static_cast<std::uint8_t>(control >> 5); }
  std::uint8_t ns() const { return static_cast<std::uint8_t>((control >> 1) & 0x07); }
};

// Reads a frame from the first address byte. nullopt when the address field
// or the control byte is missing, when a digipeater field follows (the end
// bit is not set on the source), or an I or UI frame has no PID.
std::optional<Ax25Frame> parseAx25Frame(std::span<const std::uint8_t> bytes);

// The frame's bytes: address field with the marking, control, PID when set, info.
std::vector<std::uint8_t> buildAx25Frame(const Ax25Frame& frame);

// A UI frame, marked as a command, with a PID.
std::vector<std::uint8_t> buildUiFrame(const shared::Ax25Address& destination, const shared::Ax25Address& source,
                                       std::uint8_t pid, std::span<const std::uint8_t> info);

}  // namespace corvan::satsim
