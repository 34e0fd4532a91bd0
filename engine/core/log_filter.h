// SPDX-License-Identifier: GPL-3.0-or-later
// What a run without a window prints of the engine's reports: by verbosity,
// with the repeated "File N heard" line kept to once per file per minute at
// the normal level, and the journal priority of each line.
#pragma once

#include <cstdint>
#include <string_view>
#include <iterator>
#include <unordered_map>

#include "core/colours.h"
#include "core/sink.h"

namespace corvan::engine {

enum class Verbosity { Quiet = -1, Normal = 0, Verbose = 1 };

class LogFilter {
 public:
  explicit LogFilter(Verbosity v) : m_verbosity(v) {}

  // Whether a message-log line is printed; nowSeconds is any steady clock.
  // Quiet: red and dark red lines only. Normal: everything, a "File N heard"
  // at most once a minute per file. Verbose: everything.
  bool passLog(Colour colour, std::string_view text, std::uint64_t nowSeconds);
  // Monitor lines: not when quiet.
  bool passMonitor() const { return m_verbosity != Verbosity::Quiet; }
  // Status panes: the directory and request panes, and only when verbose.
  bool passStatus(StatusPane pane) const;

 private:
  Verbosity m_verbosity;
  std::unordered_map<std::uint32_t, std::uint64_t> m_fileHeard;  // file number -> when printed
};

// The file number of a "File %lX heard" line.
bool fileHeardLine(std::string_view text, std::uint32_t& fileNumber);

// The journal's priority of a line by its colour: 3 for errors (red), 4 for
// the link and queue notices (dark red), 6 for the rest.
int journalPriority(Colour colour);

}  // namespace corvan::engine
