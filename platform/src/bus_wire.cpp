// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus_wire.h"

namespace corvan::platform::detail {
namespace {

// Turns bus frames into length-prefixed bytes and back. encodeFrame builds one whole frame;
// takeFrame works on a buffer of received bytes and removes at most one frame per call, so a
// caller repeats it while it answers Frame. Both directions share the little-endian layout,
// whatever the host's byte order.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::vector<std::uint8_t> encodeFrame(const Frame& f) {
  std::vector<std::uint8_t> out;
  if (f.type == FrameType::Reply) {
    put32(out, kReplyBody);
    out.push_back(static_cast<std::uint8_t>(f.type));
    put32(out, f.seq);
    put32(out, static_cast<std::uint32_t>(f.result));
    return out;
  }
  const auto& m = f.message;
  // An oversized payload is cut here, and both length fields count the cut size, so they still
  // agree at the receiver.
  std::size_t payload = m.payload.size() > kMaxPayload ? kMaxPayload : m.payload.size();
  out.reserve(4 + kMessageHead + payload);
  put32(out, static_cast<std::uint32_t>(kMessageHead + payload));
  out.push_back(static_cast<std::uint8_t>(f.type));
  put32(out, f.seq);
  put32(out, m.msg);
  put32(out, m.wParam);
  put32(out, static_cast<std::uint32_t>(m.lParam));
  put32(out, static_cast<std::uint32_t>(payload));
  out.insert(out.end(), m.payload.begin(), m.payload.begin() + static_cast<std::ptrdiff_t>(payload));
  return out;
}

TakeResult takeFrame(std::vector<std::uint8_t>& buffer, Frame& out) {
  if (buffer.size() < 4) return TakeResult::NeedMore;
  const std::uint32_t length = get32(buffer.data());
  // Tested before waiting for the body, so an impossible length is refused at once instead of
  // being buffered for.
  if (length < kReplyBody || length > kMaxFrameBody) return TakeResult::Malformed;
  if (buffer.size() - 4 < length) return TakeResult::NeedMore;
  const std::uint8_t* b = buffer.data() + 4;
  Frame f;
  switch (b[0]) {
    case static_cast<std::uint8_t>(FrameType::Reply):
      if (length != kReplyBody) return TakeResult::Malformed;
      f.type = FrameType::Reply;
      f.seq = get32(b + 1);
      f.result = static_cast<std::int32_t>(get32(b + 5));
      break;
    case static_cast<std::uint8_t>(FrameType::Send):
    case static_cast<std::uint8_t>(FrameType::Post): {
      if (length < kMessageHead) return TakeResult::Malformed;
      f.type = static_cast<FrameType>(b[0]);
      f.seq = get32(b + 1);
      f.message.msg = get32(b + 5);
      f.message.wParam = get32(b + 9);
      f.message.lParam = static_cast<std::int32_t>(get32(b + 13));
      const std::uint32_t payload = get32(b + 17);
      // length is at least kMessageHead (21) here, so the subtraction cannot wrap: a body of 24
      // must declare 3 payload bytes.
      if (payload != length - kMessageHead) return TakeResult::Malformed;
      f.message.payload.assign(b + kMessageHead, b + kMessageHead + payload);
      break;
    }
    default:
      return TakeResult::Malformed;
  }
  // Erasing comes last because b points into buffer. Bytes of a following frame move to the front;
  // NeedMore and Malformed leave buffer and out untouched.
  buffer.erase(buffer.begin(), buffer.begin() + 4 + static_cast<std::ptrdiff_t>(length));
  out = std::move(f);
  return TakeResult::Frame;
}

}  // namespace corvan::platform::detail
