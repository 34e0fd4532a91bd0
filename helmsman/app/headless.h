// SPDX-License-Identifier: GPL-3.0-or-later
// `helmsman --headless`: tracking without a window until SIGTERM or SIGINT.
// Log lines go to standard output as their plain text, coloured on a
// terminal as the engine colours its own (blue notices, red errors).
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

#include <corvan/helmsman/command_line.h>
#include <corvan/helmsman/devices.h>
#include <corvan/helmsman/settings.h>

namespace corvan::helmsman::app {

// Each line starts with the time of the pass clock ("2027-01-03 20:21:00"),
// which differs from the wall clock's (and the journal's) under --from and
// --speed.
class PrintedLog final : public LogSink {
 public:
  PrintedLog(std::FILE* out, bool colour) : m_out(out), m_colour(colour) {}
  void setClock(std::function<double()> clock) { m_clock = std::move(clock); }
  void log(LogLevel level, std::string_view text) override;

 private:
  std::FILE* m_out;
  bool m_colour;
  std::function<double()> m_clock;
};

int runHeadless(int argc, char** argv, const CommandLine& command, HelmsmanSettings settings);

}  // namespace corvan::helmsman::app
