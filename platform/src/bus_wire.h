// SPDX-License-Identifier: GPL-3.0-or-later
// Frames of the program bus on a UNIX stream socket.
//
// Every frame is a 32-bit little-endian body length, then the body:
//   Send/Post: type(1) seq(4) msg(4) wParam(4) lParam(4) payloadLength(4) payload
//   Reply:     type(1) seq(4) result(4)
// All numbers little-endian. A frame whose length or payload length does not
// add up, or that is larger than kMaxFrameBody, is malformed: the receiver
// drops the connection, never the program.
#pragma once

#include <corvan/platform/bus.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvan::platform::detail {

enum class FrameType : std::uint8_t { Send = 1, Post = 2, Reply = 3 };

constexpr std::size_t kMaxPayload = 1u << 20;
constexpr std::size_t kMessageHead = 1 + 4 + 4 + 4 + 4 + 4;
constexpr std::size_t kReplyBody = 1 + 4 + 4;
constexpr std::size_t kMaxFrameBody = kMessageHead + kMaxPayload;

struct Frame {
  FrameType type = FrameType::Send;
  std::uint32_t seq = 0;
  BusMessage message;       // Send and Post
  std::int32_t result = 0;  // Reply
};

std::vector<std::uint8_t> encodeFrame(const Frame& frame);

enum class TakeResult { Frame, NeedMore, Malformed };

// Takes the first complete frame off the front of buffer.
TakeResult takeFrame(std::vector<std::uint8_t>& buffer, Frame& out);

}  // namespace corvan::platform::detail
