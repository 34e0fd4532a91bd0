// SPDX-License-Identifier: GPL-3.0-or-later
// The pass log: the byte counters of a pass and the record appended to
// TAVO.LOG in the satellite directory when the pass ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace corvan::engine {

struct Engine;

// The counters of the current pass as the Information dialog and the pass
// record show them. Each comes from the module that counts it.
struct PassCounters {
  std::uint32_t totalReceived = 0;   // bytes from the TNC less KISS framing
  std::uint32_t fileBroadcast = 0;   // information bytes of file broadcasts
  std::uint32_t fileUsed = 0;        // file bytes that filled holes
  std::uint32_t dirBroadcast = 0;    // information bytes of directory broadcasts
  std::uint32_t dirUsed = 0;         // directory bytes that filled holes
  std::uint32_t broadcast = 0;       // bytes of good QST-1 frames (efficiency basis)
  std::uint16_t overruns = 0;
  std::uint16_t badSmack = 0;
};
PassCounters passCounters(const Engine& engine);

// Clears every counter (satellite selection).
void clearPassStatistics(Engine& engine);

// Total bytes received per second between the first and the last frame
// heard; 0 when that span is not positive.
int averageBps(const Engine& engine);

// Broadcast bytes heard between the satellite's first and latest "B:" count,
// as a percentage of what it says it sent; 0 when either difference is 0.
// None when more was heard than it says it sent: its counter started again,
// or the frames were not all its own, and no percentage of it is true.
std::optional<int> passEfficiency(const Engine& engine);
// The figure for the record and the dialog: the number, or "n/a".
std::string passEfficiencyText(const Engine& engine);

// "%H:%M:%S %d %b %Y" in local time with English month names.
std::string localClockText(std::uint32_t unixTime);

// WritePassRecord: appends the pass record to TAVO.LOG in dir, with the
// lines of TAVO-UL.LOG folded in (that file is then deleted). Nothing is
// written when no frame was heard in this pass. False when nothing was
// written.
bool WritePassRecord(Engine& engine, const std::filesystem::path& dir);

}  // namespace corvan::engine
