// SPDX-License-Identifier: GPL-3.0-or-later
// The radio macro language: a macro value from kestrel.ini compiled into at
// most 128 bytes.
//
//   blank            ignored
//   \<hex digits>    one byte (low 8 bits of the value); a blank or comma
//                    right after the digits is consumed with them; no digits
//                    give the byte 0
//   @<key>           the macro of that key of the same section, in place
//   !RX / !TX        the bytes that follow go to the receive / transmit
//                    suffix, which is emptied first; other words are ignored
//   any other char   its own byte
//
// Words after @ and ! end at a blank, a comma (consumed) or the end.
// Bytes beyond 128 in a buffer are dropped. An inclusion of a key that is
// being expanded already is dropped, inclusions nest at most 16 deep, and
// one compilation expands at most 256 inclusions, so a hostile file can
// neither loop nor blow up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace corvan::kestrel {

inline constexpr std::size_t kMacroMax = 128;
inline constexpr int kMacroMaxDepth = 16;
inline constexpr int kMacroMaxInclusions = 256;

struct Macro {
  std::uint16_t count = 0;
  std::array<std::uint8_t, kMacroMax> bytes{};

  void clear() { count = 0; }
  // False when the macro is full and the byte was dropped.
  bool push(std::uint8_t b);
  std::span<const std::uint8_t> view() const { return {bytes.data(), count}; }
};

struct MacroSuffixes {
  Macro rx;
  Macro tx;
};

// The value of a key of the radio's section; empty when missing.
using MacroLookup = std::function<std::string(std::string_view key)>;

// Compiles the macro of key; bytes after !RX / !TX go into suffixes.
Macro compileMacro(std::string_view key, const MacroLookup& lookup, MacroSuffixes& suffixes);

}  // namespace corvan::kestrel
