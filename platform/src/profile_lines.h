// SPDX-License-Identifier: GPL-3.0-or-later
// The line grammar of profile (INI) files, shared by the reads and the writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "text_util.h"

namespace corvan::platform::detail {

// "[name]" -> name; nullopt for a line that opens no section.
inline std::optional<std::string_view> sectionName(std::string_view line) {
  std::string_view s = trimBlanks(line);
  if (s.empty() || s.front() != '[') return std::nullopt;
  s.remove_prefix(1);
  std::size_t close = s.find(']');
  if (close != std::string_view::npos) s = s.substr(0, close);
  return trimBlanks(s);
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// "key=value" with blanks around either removed; nullopt for a comment, a
// section header, a line without '=' or one with an empty key.
inline std::optional<KeyLine> keyLine(std::string_view line) {
  std::string_view s = trimBlanks(line);
  if (s.empty() || s.front() == ';' || s.front() == '[') return std::nullopt;
  std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  KeyLine k{trimBlanks(s.substr(0, eq)), trimBlanks(s.substr(eq + 1))};
  if (k.key.empty()) return std::nullopt;
  return k;
}

// The lines of a text in order, each without its line end ('\n', and one
// '\r' before it). Text after the last '\n' is a line; nothing after a final
// '\n' is.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : m_text(text) {}

  std::optional<std::string_view> next() {
    if (m_at >= m_text.size()) return std::nullopt;
    const std::size_t nl = m_text.find('\n', m_at);
    const std::size_t end = nl == std::string_view::npos ? m_text.size() : nl;
    std::string_view line = m_text.substr(m_at, end - m_at);
    m_at = nl == std::string_view::npos ? m_text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  // Where the next line starts.
  std::size_t offset() const { return m_at; }

 private:
  std::string_view m_text;
  std::size_t m_at = 0;
};

}  // namespace corvan::platform::detail
