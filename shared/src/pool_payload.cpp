// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/pool_payload.h>

namespace corvan::shared {

namespace {

// Packs a received frame with its receiver's callsign and the time it was heard into one byte
// string, and unpacks it again. The layout is a version byte, four bytes of time with the low byte
// first, the callsign length, the callsign, and the frame up to the end. Both directions apply the
// same callsign test and frame size limits, so whatever the encoder produces the decoder accepts.
bool isCallChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Accepts one to six capital letters or digits, optionally followed by a dash and a number from 1
// to 15. Lower case is refused, not converted.
bool isPoolCallsign(std::string_view call) {
  if (call.empty() || call.size() > kPoolCallMax) return false;
  const std::size_t dash = call.find('-');
  // Without a dash the position is npos, and substr then yields the whole callsign.
  const std::string_view base = call.substr(0, dash);
  if (base.empty() || base.size() > 6) return false;
  for (char c : base)
    if (!isCallChar(c)) return false;
  if (dash == std::string_view::npos) return true;
  const std::string_view ssid = call.substr(dash + 1);
  if (ssid.empty() || ssid.size() > 2) return false;
  for (char c : ssid)
    if (!isDigit(c)) return false;
  // "-0" and "-05" are not how a callsign is written.
  if (ssid[0] == '0') return false;
  // At most two digits get here, so "12" gives 12 and passes while "16" fails the limit.
  const int value = ssid.size() == 1 ? ssid[0] - '0' : (ssid[0] - '0') * 10 + (ssid[1] - '0');
  return value <= 15;
}

// An empty vector means the input was refused; a successful result has at least the six fixed
// bytes.
std::vector<std::uint8_t> encodePoolPayload(std::string_view receiver, std::uint32_t heardUtc,
                                            std::span<const std::uint8_t> frame) {
  if (!isPoolCallsign(receiver) || frame.size() < kPoolFrameMin || frame.size() > kPoolFrameMax) return {};
  std::vector<std::uint8_t> out;
  out.reserve(6 + receiver.size() + frame.size());
  out.push_back(kPoolPayloadVersion);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(heardUtc >> shift));
  out.push_back(static_cast<std::uint8_t>(receiver.size()));
  out.insert(out.end(), receiver.begin(), receiver.end());
  out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

std::optional<PoolPayload> decodePoolPayload(std::span<const std::uint8_t> payload) {
  if (payload.size() < 6 || payload[0] != kPoolPayloadVersion) return std::nullopt;
  const std::size_t callLength = payload[5];
  // The length is checked against the payload before it is subtracted below, where a too short
  // payload would wrap to a huge frame length.
  if (callLength == 0 || callLength > kPoolCallMax || payload.size() < 6 + callLength) return std::nullopt;
  const std::size_t frameLength = payload.size() - 6 - callLength;
  if (frameLength < kPoolFrameMin || frameLength > kPoolFrameMax) return std::nullopt;

  PoolPayload out;
  out.receiver.assign(reinterpret_cast<const char*>(payload.data() + 6), callLength);
  // The length alone says nothing about the characters, so the callsign must also pass the
  // encoder's test.
  if (!isPoolCallsign(out.receiver)) return std::nullopt;
  out.heardUtc = static_cast<std::uint32_t>(payload[1]) | static_cast<std::uint32_t>(payload[2]) << 8 |
                 static_cast<std::uint32_t>(payload[3]) << 16 | static_cast<std::uint32_t>(payload[4]) << 24;
  const auto frame = payload.subspan(6 + callLength);
  out.frame.assign(frame.begin(), frame.end());
  return out;
}

}  // namespace corvan::shared
