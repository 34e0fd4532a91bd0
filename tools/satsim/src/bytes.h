// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian field writers and a bounds-checked reader for the wire
// formats the simulator handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::satsim {

inline void putLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// Upper-case hexadecimal without leading zeros, as file numbers are written.
inline std::string upperHex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

inline std::span<const std::uint8_t> textBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline void putText(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Reads fields one after another; every read fails once the data is short.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : m_data(data) {}
  std::size_t remaining() const { return m_data.size() - m_pos; }
  std::optional<std::uint32_t> le(std::size_t bytes) {
    if (remaining() < bytes) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += bytes;
    return v;
  }
  std::span<const std::uint8_t> rest() const { return m_data.subspan(m_pos); }

 private:
  std::span<const std::uint8_t> m_data;
  std::size_t m_pos = 0;
};

}  // namespace corvan::satsim
