// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/directory_entry.h>

namespace corvan::shared {

// Text helpers that work byte by byte: a case-sensitive substring test, true for an empty needle,
// and an ASCII upper-casing copy.
bool containsText(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace corvan::shared
