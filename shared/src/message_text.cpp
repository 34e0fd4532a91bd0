// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/message_text.h>

namespace corvan::shared {

namespace {

// The code point of a valid UTF-8 sequence at i (advancing i), -1 when the
// bytes there are not one.
long nextUtf8(const std::vector<std::uint8_t>& b, std::size_t& i) {
  // The caller must pass an i inside the buffer, because this byte is read without a bounds check.
  const std::uint8_t c = b[i];
  if (c < 0x80) return b[i++];
  int extra;
  std::uint32_t cp;
  // The lead byte tells how many bytes follow and gives the top bits. For 0xC3 0xA9, extra is 1
  // and cp starts as 3; the second byte then makes it (3 << 6) | 0x29 = 0xE9.
  if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
  else return -1;
  if (i + static_cast<std::size_t>(extra) >= b.size()) return -1;
  for (int k = 1; k <= extra; ++k) {
    if ((b[i + k] & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b[i + k] & 0x3F);
  }
  static const std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms fall below the least value for their length: 0xC0 0x80 gives 0, under 0x80. On
  // every failure i is still at the lead byte.
  if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += static_cast<std::size_t>(extra) + 1;
  return static_cast<long>(cp);
}

}  // namespace

std::u32string decodeMessageText(const std::vector<std::uint8_t>& bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const long cp = nextUtf8(bytes, i);
    if (cp < 0) {
      // One bad sequence makes the whole message one character per byte, replacing what was
      // decoded so far, so a text never mixes both readings. Byte 0xE9 becomes U+00E9, as in
      // Latin-1.
      text.assign(bytes.begin(), bytes.end());
      return text;
    }
    text.push_back(static_cast<char32_t>(cp));
  }
  return text;
}

// Picks the shortest form by range: 0x20AC is under 0x10000 and becomes the three bytes E2 82 AC.
std::string utf8Text(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    const auto cp = static_cast<std::uint32_t>(c);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace corvan::shared
