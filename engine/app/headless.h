// SPDX-License-Identifier: GPL-3.0-or-later
// `tavo --headless [SATELLITE]`: the engine without a window. Message-log
// lines go to standard output as their exact text (with ANSI colour on a
// terminal), monitor lines with the prefix "| ".
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <cstdio>
#include <string>
#include <string_view>

#include "app/app_host.h"
#include "core/log_filter.h"
#include "core/sink.h"

namespace corvan::engine::app {

class EngineRuntime;

// How the lines are written: ANSI colour on a terminal, the journal's
// "<N>" priority prefixes under a service manager, or plain.
enum class LineStyle { Plain, Colour, Journal };

class HeadlessSink final : public EngineSink {
 public:
  // colour: whether to add ANSI colour (stdout is a terminal).
  HeadlessSink(std::FILE* out, bool colour)
      : m_out(out), m_style(colour ? LineStyle::Colour : LineStyle::Plain) {}
  HeadlessSink(std::FILE* out, LineStyle style, Verbosity verbosity)
      : m_out(out), m_style(style), m_filter(verbosity) {}
  void log(Colour colour, std::string_view text) override;
  void monitor(std::string_view text) override;
  void status(StatusPane pane, std::string_view text) override;
  void slotPane(int, std::string_view) override {}

 private:
  std::FILE* m_out;
  LineStyle m_style;
  LogFilter m_filter{Verbosity::Normal};
};

// The style for standard output: the journal when it is no terminal and
// JOURNAL_STREAM is set, colour on a terminal, else plain.
LineStyle styleForStdout();

// The text with every control character (0x00-0x1F, 0x7F-0x9F) shown as '.'.
std::string printableText(std::string_view text);

// The ANSI sequence that starts a log colour ("" for black: the terminal's own).
std::string ansiColour(Colour colour);

class HeadlessHost final : public AppHost {
 public:
  void setRuntime(EngineRuntime* runtime) { m_runtime = runtime; }
  void setTitle(std::string_view title) override;
  void enableSessionMenus(bool) override {}
  void checkMenuItem(int, bool) override {}
  void postClose() override;
  void destroyWindow() override;
  void messageBox(std::string_view caption, std::string_view text) override;
  bool askOkCancel(std::string_view caption, std::string_view text) override;
  void beep(bool) override {}
  void portOpened(platform::CommPort& port) override;
  void portClosing(platform::CommPort& port) override;

 private:
  EngineRuntime* m_runtime = nullptr;
};

// Runs the headless engine until it closes; the exit code.
int runHeadless(const std::string& satellite, Verbosity verbosity = Verbosity::Normal);

}  // namespace corvan::engine::app
