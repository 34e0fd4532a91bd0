// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless.h"

#include <QCoreApplication>

#include <unistd.h>

#include <corvan/helmsman/pass_list.h>
#include <corvan/platform/signals.h>

#include "runtime.h"

namespace corvan::helmsman::app {

// Runs the tracker without a window and prints its log, one flushed line per entry. runHeadless()
// ties a Runtime to the log, and the runtime in turn supplies the log's clock. A signal stops the
// runtime and then leaves the event loop.
void PrintedLog::log(LogLevel level, std::string_view text) {
  std::string line;
  // The cast keeps UTF-8 bytes from counting as negative and turning into dots.
  for (char c : text) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '.' : c;
  const char* on = !m_colour ? "" : level == LogLevel::Error ? "\x1b[31m" : level == LogLevel::Notice ? "\x1b[34m" : "";
  const std::string when = m_clock ? utcText(m_clock()) + " " : std::string();
  std::fprintf(m_out, "%s%s%s%s\n", when.c_str(), on, line.c_str(), *on ? "\x1b[0m" : "");
  std::fflush(m_out);
}

int runHeadless(int argc, char** argv, const CommandLine& command, HelmsmanSettings settings) {
  QCoreApplication app(argc, argv);
  PrintedLog log(stdout, ::isatty(STDOUT_FILENO) != 0);
  // Read before the settings are moved into the runtime.
  const bool noStation = !settings.station;
  Runtime runtime(std::move(settings), log, command.from, command.speed);
  log.setClock([&runtime] { return runtime.now(); });
  if (noStation) log.log(LogLevel::Error, "The station's position is not set: no passes, no tracking");
  // The signals are taken before anything runs, so that one that comes at
  // once still ends the program as a close does.
  platform::closeOnSignals(&runtime, [&] {
    runtime.stop();
    log.log(LogLevel::Progress, "Helmsman ended");
    app.quit();
  });
  // On failure the event loop is never entered and the exit code is 1.
  if (!runtime.start()) {
    log.log(LogLevel::Error, "Another Helmsman runs, or the bus is not available");
    return 1;
  }
  log.log(LogLevel::Progress, "Helmsman running");
  return app.exec();
}

}  // namespace corvan::helmsman::app
