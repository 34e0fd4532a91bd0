// SPDX-License-Identifier: GPL-3.0-or-later
// Small ASCII helpers of the platform layer (DOS names compare without case,
// whatever the locale).
#pragma once

#include <string>
#include <string_view>

namespace corvan::platform::detail {

// Classifies, compares and trims text by plain ASCII ranges, so bytes outside them, such as those
// of accented UTF-8 letters, pass through unchanged. equalsNoCase and lowerCopy both rest on
// lowerAscii and so agree on case.
inline bool isAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

inline std::string lowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, which must outlive it. Carriage returns at the ends
// go too, though isBlank does not count them.
inline std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace corvan::platform::detail
