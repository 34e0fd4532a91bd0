// SPDX-License-Identifier: GPL-3.0-or-later
// The requests one process sends the process that hosts a driver, over a
// UNIX socket: fixed-size records, little-endian, field by field.
//
// Request (16 bytes): op u8, device u8, unit u16, message u16, pad u16,
//                     a u32, b u32 (c travels in a for RADIO_OPEN's bands)
// Reply (10 bytes):   result u16, out1 u32, out2 u32 (DeviceText: then
//                     `result` bytes of text)
#pragma once

#include <array>
#include <cstdint>

namespace corvan::skybus {

enum class Op : std::uint8_t {
  Message = 1,       // a driver message; GET messages answer in out1/out2
  ControlOpen = 2,   // a control handle opens (a = band mask for the radio)
  ControlClose = 3,  // a control handle closes
  RadioIsOpen = 4,   // result 1 while a control handle holds the radio open
  IsEmulated = 5,    // result 1 while the driver runs on a stand-in for the hardware
  DeviceText = 6,    // a = what; result = the text's length (at most kMaxText), its bytes follow the reply
};

inline constexpr std::size_t kMaxText = 255;

struct Request {
  Op op = Op::Message;
  std::uint8_t device = 0;
  std::uint16_t unit = 0;
  std::uint16_t message = 0;
  std::uint32_t a = 0, b = 0;
};

struct Reply {
  std::uint16_t result = 0;
  std::uint32_t out1 = 0, out2 = 0;
};

inline constexpr std::size_t kRequestSize = 16;
inline constexpr std::size_t kReplySize = 10;

inline void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, static_cast<std::uint16_t>(v));
  put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}
inline std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t get32(const std::uint8_t* p) { return get16(p) | (static_cast<std::uint32_t>(get16(p + 2)) << 16); }

inline std::array<std::uint8_t, kRequestSize> encode(const Request& r) {
  std::array<std::uint8_t, kRequestSize> b{};
  b[0] = static_cast<std::uint8_t>(r.op);
  b[1] = r.device;
  put16(&b[2], r.unit);
  put16(&b[4], r.message);
  put32(&b[8], r.a);
  put32(&b[12], r.b);
  return b;
}

// False for an unknown op or device.
inline bool decode(const std::uint8_t* b, Request& r) {
  if (b[0] < 1 || b[0] > 6 || b[1] > 1) return false;
  r.op = static_cast<Op>(b[0]);
  r.device = b[1];
  r.unit = get16(&b[2]);
  r.message = get16(&b[4]);
  r.a = get32(&b[8]);
  r.b = get32(&b[12]);
  return true;
}

inline std::array<std::uint8_t, kReplySize> encode(const Reply& r) {
  std::array<std::uint8_t, kReplySize> b{};
  put16(&b[0], r.result);
  put32(&b[2], r.out1);
  put32(&b[6], r.out2);
  return b;
}

inline Reply decodeReply(const std::uint8_t* b) { return Reply{get16(&b[0]), get32(&b[2]), get32(&b[6])}; }

}  // namespace corvan::skybus
