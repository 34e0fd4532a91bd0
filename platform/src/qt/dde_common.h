// SPDX-License-Identifier: GPL-3.0-or-later
// What both ends of the data-exchange service need besides the frames
// (dde_wire.h): where a service's socket lies, and deadline arithmetic.
#pragma once

#include <corvan/platform/paths.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "../dde_wire.h"
#include "../text_util.h"

namespace corvan::platform::dde::internal {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxServiceName = 64;

// The socket of a service: its name in lower case, hex-encoded, so any name
// makes a safe file name and names that differ only in case meet. Empty for
// an empty or over-long name, or without a runtime folder.
inline std::string servicePath(std::string_view service) {
  std::filesystem::path dir = runtimeDir();
  if (dir.empty() || service.empty() || service.size() > kMaxServiceName) return {};
  static const char* hex = "0123456789abcdef";
  std::string name = "dde-";
  for (char c : platform::detail::lowerCopy(service)) {
    auto b = static_cast<unsigned char>(c);
    name += hex[b >> 4];
    name += hex[b & 15];
  }
  return (dir / (name + ".sock")).string();
}

inline wire::Frame frameOf(wire::Type type) {
  wire::Frame f;
  f.type = type;
  return f;
}

// Milliseconds until deadline, 0 when it has passed.
inline int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

}  // namespace corvan::platform::dde::internal
