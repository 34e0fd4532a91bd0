// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/log_ring.h"

#include <cctype>

namespace corvan::engine {

// Keeps log lines in a ring where m_write is the next line to overwrite, so the newest sits one
// behind it. add() and splitMonitorText() both cut text through logLineText(), and the readers map
// an age or a row back to a ring index.
std::string_view logLineText(std::string_view text) { return text.substr(0, kLogLineChars); }

void LogRing::add(Colour colour, std::string_view text) {
  LogLine& l = m_lines[m_write];
  l.text.assign(logLineText(text));
  l.colour = colour;
  m_write = (m_write + 1) % m_lines.size();
}

void LogRing::clear() {
  for (auto& l : m_lines) l = LogLine{};
  m_write = 0;
}

const LogLine& LogRing::newest(std::size_t k) const {
  const std::size_t n = m_lines.size();
  // Adding n before subtracting keeps the unsigned index from wrapping below zero.
  return m_lines[(m_write + n - 1 - (k % n)) % n];
}

std::size_t LogRing::lineForRow(std::size_t row) const {
  const std::size_t n = m_lines.size();
  row %= n;
  // With 20 lines and m_write = 3, row 0 gives 2 and row 3 wraps to 19.
  return row < m_write ? m_write - row - 1 : m_write + n - 1 - row;
}

std::vector<std::string> splitMonitorText(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    // A text ending in a line feed yields a last empty piece, and an empty text yields one empty
    // piece.
    const std::string_view piece = text.substr(start, lf == std::string_view::npos ? lf : lf - start);
    pieces.emplace_back(logLineText(piece));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return pieces;
}

void MonitorLog::addText(std::string_view text) {
  for (const auto& piece : splitMonitorText(text)) add(kBlack, piece);
}

std::optional<std::uint32_t> logLineFileNumber(std::string_view line) {
  if (line.size() <= 24 || line[11] != 'T' || line[24] != 'F') return std::nullopt;
  std::size_t i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i, ++digits) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    // The mask keeps the low 32 bits, so of more than eight digits the last eight count.
    value = (value << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10)) & 0xFFFFFFFFu;
  }
  if (digits == 0 || value == 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace corvan::engine
