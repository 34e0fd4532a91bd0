// SPDX-License-Identifier: GPL-3.0-or-later
// Colours of the message log, as COLORREF values (0x00BBGGRR).
#pragma once

#include <cstdint>

namespace corvan::engine {

using Colour = std::uint32_t;

inline constexpr Colour kBlack = 0x000000;    // progress
inline constexpr Colour kRed = 0x0000FF;      // errors and warnings
inline constexpr Colour kDarkRed = 0x000080;  // link and broadcast-queue notices
inline constexpr Colour kGreen = 0x008000;    // wanted directory entries
inline constexpr Colour kBlue = 0xFF0000;     // notices

inline constexpr std::uint8_t colourRed(Colour c) { return static_cast<std::uint8_t>(c & 0xFF); }
inline constexpr std::uint8_t colourGreen(Colour c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
inline constexpr std::uint8_t colourBlue(Colour c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

}  // namespace corvan::engine
