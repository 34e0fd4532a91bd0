// SPDX-License-Identifier: GPL-3.0-or-later
// The two scrolling logs of the main window as rings of fixed-size lines:
// the message log (20 lines, a colour each) and the monitor log (35 lines).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/colours.h"

namespace corvan::engine {

inline constexpr std::size_t kLogLineChars = 99;

struct LogLine {
  std::string text;
  Colour colour = kBlack;
};

class LogRing {
 public:
  explicit LogRing(std::size_t lines) : m_lines(lines) {}

  // Copies at most 99 characters into the line at the write index and
  // advances it (wrapping to 0).
  void add(Colour colour, std::string_view text);
  void clear();

  std::size_t size() const { return m_lines.size(); }
  std::size_t writeIndex() const { return m_write; }
  const LogLine& line(std::size_t index) const { return m_lines[index % m_lines.size()]; }
  // The k-th newest line (0 = the last one written).
  const LogLine& newest(std::size_t k) const;

  // The ring line shown in row r counted from the bottom of the log area.
  std::size_t lineForRow(std::size_t row) const;

 private:
  std::vector<LogLine> m_lines;
  std::size_t m_write = 0;
};

class MessageLog : public LogRing {
 public:
  MessageLog() : LogRing(20) {}
};

class MonitorLog : public LogRing {
 public:
  MonitorLog() : LogRing(35) {}
  // Splits at each line feed; every piece becomes one black line.
  void addText(std::string_view text);
};

// The pieces a monitor text becomes, each cut to 99 characters.
std::vector<std::string> splitMonitorText(std::string_view text);

// The text as one log line keeps it (cut to 99 characters).
std::string_view logLineText(std::string_view text);

// A directory-list line of the message log names a file: its leading
// hexadecimal file number (not 0), 'T' in column 11 and 'F' in column 24.
std::optional<std::uint32_t> logLineFileNumber(std::string_view line);

}  // namespace corvan::engine
