// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/headless.h"

#include <QCoreApplication>

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <corvan/platform/ui.h>

#include "app/runtime.h"
#include "app/service_notify.h"
#include "core/events.h"
#include "core/exit_status.h"
#include "core/log_ring.h"

namespace corvan::engine::app {

// Runs the engine without a window: its reports are printed to a stdio stream, and its host calls
// go to the runtime or the platform layer. runHeadless builds the sink, host and runtime in that
// order, links the runtime back into the host, starts it and enters the Qt event loop, which
// destroyWindow ends. The sink filters a report first, then replaces control characters, and adds
// its own colour or priority marks last, so that those marks survive the replacement.
std::string ansiColour(Colour c) {
  switch (c) {
    case kBlack: return {};
    case kRed: return "\x1b[31m";
    case kDarkRed: return "\x1b[2;31m";
    case kGreen: return "\x1b[32m";
    case kBlue: return "\x1b[34m";
    default:
      return "\x1b[38;2;" + std::to_string(colourRed(c)) + ";" + std::to_string(colourGreen(c)) + ";" +
             std::to_string(colourBlue(c)) + "m";
  }
}

// Works byte by byte and keeps the length; tabs and line breaks become dots too. A received
// "\x1b[31m" comes out as ".[31m" and colours nothing.
std::string printableText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Where plain char is signed, a byte from 0x80 up would be negative, pass the "< 0x20" test
    // and turn every such character into a dot.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || (b >= 0x7F && b <= 0x9F)) c = '.';
  }
  return out;
}

namespace {

// The steady clock does not jump when the system time is set, so the filter can rely on it for
// intervals.
std::uint64_t steadySeconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

}  // namespace

LineStyle styleForStdout() {
  if (::isatty(STDOUT_FILENO) == 1) return LineStyle::Colour;
  // Looked at only after the terminal test, so a shell that inherited the variable still gets
  // colour.
  const char* journal = std::getenv("JOURNAL_STREAM");
  return journal && *journal ? LineStyle::Journal : LineStyle::Plain;
}

void HeadlessSink::log(Colour colour, std::string_view text) {
  if (!m_filter.passLog(colour, text, steadySeconds())) return;
  // Titles and callsigns come from the air: a control character from there
  // must not reach the terminal as an escape sequence of its own.
  const std::string line = printableText(logLineText(text));
  if (m_style == LineStyle::Journal) {
    std::fprintf(m_out, "<%d>%s\n", journalPriority(colour), line.c_str());
  } else {
    // Black gives an empty start sequence, and the reset after the line is then left out as well.
    const std::string on = m_style == LineStyle::Colour ? ansiColour(colour) : std::string();
    std::fprintf(m_out, "%s%s%s\n", on.c_str(), line.c_str(), on.empty() ? "" : "\x1b[0m");
  }
  // Standard output into a pipe or file is buffered in blocks; without the flush a line could show
  // up much later.
  std::fflush(m_out);
}

void HeadlessSink::monitor(std::string_view text) {
  if (!m_filter.passMonitor()) return;
  // Frame headers and the satellite's texts: debug in the journal.
  const char* prefix = m_style == LineStyle::Journal ? "<7>" : "";
  // Split before cleaning, since printableText would turn any line break into a dot.
  for (const auto& piece : splitMonitorText(text))
    std::fprintf(m_out, "%s| %s\n", prefix, printableText(piece).c_str());
  std::fflush(m_out);
}

void HeadlessSink::status(StatusPane pane, std::string_view text) {
  if (!m_filter.passStatus(pane)) return;
  const char* prefix = m_style == LineStyle::Journal ? "<7>" : "";
  std::fprintf(m_out, "%s= %s\n", prefix, printableText(text).c_str());
  std::fflush(m_out);
}

void HeadlessHost::setTitle(std::string_view title) {
  if (m_runtime) m_runtime->setTitle(std::string(title));
}

void HeadlessHost::postClose() {
  if (m_runtime) m_runtime->postClose();
}

void HeadlessHost::destroyWindow() {
  if (m_runtime) onDestroy(m_runtime->engine());
  // This 0 is what app.exec() returns in runHeadless, where it may still be changed to
  // kExitStateUnsaved.
  QCoreApplication::exit(0);
}

void HeadlessHost::messageBox(std::string_view caption, std::string_view text) {
  // Without a screen the suite's message-box host prints the box.
  platform::messageBox(caption, text, platform::MB_OK, platform::MB_ICONEXCLAMATION);
}

bool HeadlessHost::askOkCancel(std::string_view caption, std::string_view text) {
  // Nobody to ask: Cancel is the default, the safe answer.
  return platform::messageBox(caption, text, platform::MB_OKCANCEL | platform::MB_DEFBUTTON2,
                              platform::MB_ICONQUESTION) == platform::IDOK;
}

void HeadlessHost::portOpened(platform::CommPort& port) {
  if (m_runtime) m_runtime->attachPort(port);
}

void HeadlessHost::portClosing(platform::CommPort&) {
  if (m_runtime) m_runtime->detachPort();
}

int runHeadless(const std::string& satellite, Verbosity verbosity) {
  // QCoreApplication keeps references to argc and argv, so both must outlive it.
  int argc = 1;
  char name[] = "tavo";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  HeadlessSink sink(stdout, styleForStdout(), verbosity);
  HeadlessHost host;
  EngineRuntime runtime(sink, host);
  // The runtime needs the host in its constructor, so the host gets its pointer only now; until
  // then its forwarding methods do nothing.
  host.setRuntime(&runtime);
  runtime.catchTerminationSignals();
  runtime.start(satellite);
  notifyReady("Working " + runtime.engine().core.satelliteName);
  const int status = app.exec();
  // Only an otherwise good exit is changed to report unsaved broadcast state; another status is
  // kept.
  return status == kExitOk && runtime.engine().broadcast.stateUnsaved ? kExitStateUnsaved : status;
}

}  // namespace corvan::engine::app
