// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/program_messages.h"

#include <corvan/shared/messages.h>

#include "broadcast/directory.h"
#include "broadcast/fill_policy_link.h"
#include "broadcast/request_table.h"
#include "config/satellite_switch.h"
#include "config/settings.h"
#include "core/engine.h"

namespace corvan::engine {

namespace msg = shared::messages;

namespace {
// Dispatches messages from other programs to the request table, the directory store, the fill
// policy or the satellite switch. Policy calls go through fillPolicy, which falls back to a shared
// do-nothing object, so the handlers need no null check.
FillPolicyLink& fillPolicy(Engine& engine) {
  static FillPolicyLink none;
  return engine.broadcast.fillPolicy ? *engine.broadcast.fillPolicy : none;
}
}  // namespace

std::optional<std::int32_t> handleProgramMessage(Engine& engine, std::uint32_t message, std::uint32_t wParam,
                                                 std::int32_t lParam) {
  switch (message) {
    case msg::kGetRequestTable:
      return static_cast<std::int32_t>(engine.broadcast.table.handle);
    case msg::kReleaseRequestTable:
      takePrivateTableCopy(engine);
      return 0;
    case msg::kFlushDirectory:
      flushDirectoryStore(engine);
      return 0;
    case msg::kUploadQueued:
      engine.core.lastActivity = static_cast<std::int32_t>(engine.now());
      fillPolicy(engine).uploadQueued(engine);
      return 0;
    case msg::kRequestNow: {
      // Set before requestNow, which expects the action to be in the settings already.
      engine.settings.eoqAction = static_cast<int>(wParam);
      auto budget = static_cast<std::uint32_t>(lParam);
      // Raises small budgets to the floor: 100 becomes 2048, while 5000 stays.
      if (budget < 2048) budget = 2048;
      fillPolicy(engine).requestNow(engine, budget);
      return 0;
    }
    case msg::kCurrentSatellite:
      return engine.core.satellite;
    case msg::kChangeSatellite: {
      const int n = static_cast<int>(wParam);
      const int count = engine.ini.getInt("General", "Satellites", 0);
      // Satellites are numbered from 1. A number out of range, or the one already current, is
      // refused with 0 and changes nothing.
      if (n < 1 || n > count || n == engine.core.satellite) return 0;
      // A section without a name counts as not configured.
      if (engine.ini.getString(satelliteSection(n), "Name", "", 11).empty()) return 0;
      ChangeToSatellite(engine, n);
      return 1;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace corvan::engine
