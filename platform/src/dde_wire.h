// SPDX-License-Identifier: GPL-3.0-or-later
// Frames of the data-exchange service on its UNIX socket: a 32-bit
// little-endian body length, then the body: type(1) and the fields of that
// type, strings as length(2) + bytes, data as length(4) + bytes, all
// little-endian:
//   client -> server: Connect{topic} AdviseStart{item,format} AdviseStop{item,format}
//                     Request{item,format} Poke{item,format,data} Disconnect{}
//   server -> client: Reply{ok(1),data} Advise{item,format,data} Terminate{}
// A body whose fields do not fill it exactly is malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvan::platform::dde::wire {

enum class Type : std::uint8_t {
  Connect = 1,
  AdviseStart = 2,
  AdviseStop = 3,
  Request = 4,
  Poke = 5,
  Disconnect = 6,
  Reply = 16,
  Advise = 17,
  Terminate = 18,
};

constexpr std::size_t kMaxBody = (1u << 20) + 1024;

struct Frame {
  Type type = Type::Connect;
  std::string name;    // topic (Connect) or item
  std::string format;
  bool ok = false;     // Reply
  bool hasData = false;  // Reply: data present
  std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> encode(const Frame& frame);

enum class Take { Frame, NeedMore, Malformed };
Take take(std::vector<std::uint8_t>& buffer, Frame& out);

}  // namespace corvan::platform::dde::wire
