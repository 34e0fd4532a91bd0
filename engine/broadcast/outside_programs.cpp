// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/outside_programs.h"

#include <algorithm>

#include "broadcast/program_bus.h"
#include "core/engine.h"

namespace corvan::engine {

namespace {
// Sends control messages to the ground-station window and builds the mail processor's command
// line. The senders go through helmsman, which gives null when no bus is wired or the window is
// absent, and they then do nothing.
ProgramBus* helmsman(Engine& engine) {
  ProgramBus* bus = engine.broadcast.bus;
  return bus && bus->exists(kHelmsmanClass, std::nullopt) ? bus : nullptr;
}
}  // namespace

void selectUplink(Engine& engine, int uplink) {
  ProgramBus* bus = helmsman(engine);
  if (!bus) return;
  engine.log(kBlack, format("Selecting uplink %d", uplink));
  // The digit travels as a character code: uplink 3 is sent as '3', which is 51.
  bus->send(kHelmsmanClass, std::nullopt, kHelmsmanUplink, static_cast<std::uint32_t>('0' + uplink), 0);
}

void selectDownlink(Engine& engine, int downlink) {
  ProgramBus* bus = helmsman(engine);
  if (!bus) return;
  engine.log(kBlack, format("Selecting downlink %d", downlink));
  bus->send(kHelmsmanClass, std::nullopt, kHelmsmanDownlink, static_cast<std::uint32_t>('0' + downlink), 0);
}

void changeDownlinkOffset(Engine& engine, int hz) {
  // Clamping precedes the comparison, so 10000 followed by 12000 sends 9999 once.
  hz = std::clamp(hz, -9999, 9999);
  int& last = engine.broadcast.helmsman.downlinkOffset;
  if (hz == last) return;
  ProgramBus* bus = helmsman(engine);
  if (!bus) return;
  // Stored only after the window was found, so the same offset is tried again on a later call if
  // the window was missing.
  last = hz;
  engine.log(kBlack, format("Changing D/L offset to %dHz", hz));
  // The offset travels as a signed 16-bit value in the low word.
  bus->send(kHelmsmanClass, std::nullopt, kHelmsmanDownlinkOffset,
            static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(hz))), 0);
}

void notifyKepsUpdated(Engine& engine) {
  if (ProgramBus* bus = helmsman(engine)) bus->post(kHelmsmanClass, std::nullopt, kHelmsmanKepsUpdated, 0, 0, {});
}

// Sends nothing itself; a following request for offset 0 counts as unchanged and is not sent
// either.
void resetDownlinkOffset(Engine& engine) { engine.broadcast.helmsman.downlinkOffset = 0; }

std::string postieCommandLine(std::string_view satelliteName, std::string_view fileArgument) {
  return "POSTIE.EXE S~" + std::string(satelliteName) + " F~" + std::string(fileArgument);
}

}  // namespace corvan::engine
