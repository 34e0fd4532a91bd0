// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the engine reports goes through one sink: the Qt window draws it,
// the headless runner prints it, tests record it.
#pragma once

#include <string_view>

#include "core/colours.h"

namespace corvan::engine {

// The status panes of the window's text row and status row.
enum class StatusPane {
  Directory,    // "Dir <Up to Date>", "DIR %d holes", ...
  AutoRequest,  // "Auto Idle", ...
  Efficiency,   // "%u%%"
  TncBytes,     // "T:%lu"
  DirBytes,     // "D:%lu"
  FileBytes,    // "F:%lu"
  Upload,       // "U" while an upload runs, else empty
  QueueText,    // the satellite's broadcast queue (word-wrapped)
  BbsText,      // the satellite's BBS status (word-wrapped)
};
inline constexpr int kStatusPaneCount = 9;

inline constexpr int kSlotPaneCount = 10;

class EngineSink {
 public:
  virtual ~EngineSink() = default;
  // One message-log line in a colour; the receiver keeps at most 99 characters.
  virtual void log(Colour colour, std::string_view text) = 0;
  // Text for the monitor log; the receiver splits it at line feeds.
  virtual void monitor(std::string_view text) = 0;
  // New text of a status pane.
  virtual void status(StatusPane pane, std::string_view text) = 0;
  // New text of slot pane 0..9.
  virtual void slotPane(int index, std::string_view text) = 0;
};

// A sink that drops everything (benchmarks, fuzzers).
class NullSink final : public EngineSink {
 public:
  void log(Colour, std::string_view) override {}
  void monitor(std::string_view) override {}
  void status(StatusPane, std::string_view) override {}
  void slotPane(int, std::string_view) override {}
};

}  // namespace corvan::engine
