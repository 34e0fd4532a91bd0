// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/ax25_frame.h>

namespace corvan::satsim {

// Converts between raw AX.25 bytes and Ax25Frame. Parsing gives nothing for input that is too
// short, has an unreadable address or lists digipeaters; building writes the same fields back in
// the same order. buildUiFrame fills in a command frame and leaves the layout to buildAx25Frame.
std::optional<Ax25Frame> parseAx25Frame(std::span<const std::uint8_t> bytes) {
  // Two addresses of 7 bytes and the control byte make 15, which is also where the information
  // starts without a PID.
  if (bytes.size() < 15) return std::nullopt;
  auto dest = shared::readAddress(bytes);
  auto src = shared::readAddress(bytes.subspan(7));
  if (!dest || !src) return std::nullopt;
  if ((src->bytes[6] & 0x01) == 0) return std::nullopt;  // digipeaters are not served
  Ax25Frame f;
  f.destination = *dest;
  f.source = *src;
  f.marking = shared::classifyAddressField(*dest, *src);
  f.control = bytes[14];
  std::size_t pos = 15;
  if (f.isI() || f.uType() == ctl::kUi) {
    if (bytes.size() < 16) return std::nullopt;
    f.pid = bytes[15];
    pos = 16;
  }
  f.info.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
  return f;
}

std::vector<std::uint8_t> buildAx25Frame(const Ax25Frame& frame) {
  auto address = shared::buildAddressField(frame.destination, frame.source, frame.marking);
  std::vector<std::uint8_t> out(address.begin(), address.end());
  out.push_back(frame.control);
  if (frame.pid) out.push_back(*frame.pid);
  out.insert(out.end(), frame.info.begin(), frame.info.end());
  return out;
}

std::vector<std::uint8_t> buildUiFrame(const shared::Ax25Address& destination, const shared::Ax25Address& source,
                                       std::uint8_t pid, std::span<const std::uint8_t> info) {
  Ax25Frame f;
  f.destination = destination;
  f.source = source;
  f.marking = shared::CommandResponse::Command;
  f.control = ctl::kUi;
  f.pid = pid;
  f.info.assign(info.begin(), info.end());
  return buildAx25Frame(f);
}

}  // namespace corvan::satsim
