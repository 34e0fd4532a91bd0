// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a received message as the station's programs show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::shared {

// The text of the message for the screen and the printer: UTF-8 when the
// bytes are valid UTF-8, else one character per byte (Latin-1), so that every
// byte of an old message shows.
std::u32string decodeMessageText(const std::vector<std::uint8_t>& bytes);

// The characters as UTF-8.
std::string utf8Text(std::u32string_view text);

}  // namespace corvan::shared
