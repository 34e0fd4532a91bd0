// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/log_filter.h"

namespace corvan::engine {

namespace {

// Chooses which log lines a windowless run prints and gives a line its journal priority. passLog()
// decides by colour when quiet and passes everything when verbose; at the normal level it parses a
// file-heard line with fileHeardLine() and consults the times in m_fileHeard.
constexpr std::uint64_t kFileHeardSeconds = 60;
// Beyond this many remembered files the ones printed over a minute ago go.
constexpr std::size_t kRememberedFiles = 256;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool fileHeardLine(std::string_view text, std::uint32_t& fileNumber) {
  constexpr std::string_view kHead = "File ", kTail = " heard";
  if (text.size() <= kHead.size() + kTail.size() || text.substr(0, kHead.size()) != kHead ||
      text.substr(text.size() - kTail.size()) != kTail)
    return false;
  const std::string_view digits = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
  // Eight hex digits fill 32 bits exactly; a ninth would shift the first one out.
  if (digits.size() > 8) return false;
  std::uint32_t n = 0;
  for (char c : digits) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    n = n << 4 | static_cast<std::uint32_t>(d);
  }
  fileNumber = n;
  return true;
}

bool LogFilter::passLog(Colour colour, std::string_view text, std::uint64_t now) {
  if (m_verbosity == Verbosity::Quiet) return colour == kRed || colour == kDarkRed;
  if (m_verbosity == Verbosity::Verbose) return true;
  std::uint32_t file = 0;
  if (!fileHeardLine(text, file)) return true;
  // A suppressed line leaves the stored time alone, so a file heard at 0, 30 and 60 seconds prints
  // at 0 and 60.
  if (auto it = m_fileHeard.find(file); it != m_fileHeard.end() && now < it->second + kFileHeardSeconds)
    return false;
  // Entries under a minute old survive the sweep, so the map may grow past the limit.
  if (m_fileHeard.size() >= kRememberedFiles) {
    for (auto it = m_fileHeard.begin(); it != m_fileHeard.end();)
      it = now >= it->second + kFileHeardSeconds ? m_fileHeard.erase(it) : std::next(it);
  }
  m_fileHeard[file] = now;
  return true;
}

bool LogFilter::passStatus(StatusPane pane) const {
  return m_verbosity == Verbosity::Verbose && (pane == StatusPane::Directory || pane == StatusPane::AutoRequest);
}

int journalPriority(Colour colour) {
  if (colour == kRed) return 3;
  if (colour == kDarkRed) return 4;
  return 6;
}

}  // namespace corvan::engine
