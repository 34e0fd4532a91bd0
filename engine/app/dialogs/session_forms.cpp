// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/session_forms.h"

#include <corvan/platform/profile.h>

#include "config/pass_log.h"
#include "config/session.h"
#include "config/settings.h"
#include "core/engine.h"

namespace corvan::engine::dialogs {

// Lists the satellites of the profile, switches the engine to a chosen one and turns the pass
// counters into texts keyed by control id. The dialogs do the showing; a name picked from the list
// is looked up again in the profile when it is chosen.
std::vector<std::string> satelliteNames(const platform::Profile& ini) {
  std::vector<std::string> names;
  const int count = ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    std::string name = ini.getString(satelliteSection(n), "Name", "", 11);
    if (name.empty()) break;
    names.push_back(std::move(name));
  }
  return names;
}

bool chooseSatellite(Engine& engine, std::string_view name) {
  const int n = FindSatelliteByName(engine.ini, name);
  // A negative result means no match, and it is tested before the running session is touched.
  if (n < 0) return false;
  engine.core.exitAfterPortClose = false;
  // LeaveSatellite must run while core.satellite still holds the old number; the new one is stored
  // afterwards.
  LeaveSatellite(engine);
  engine.core.satellite = n;
  return true;
}

InformationTexts informationTexts(const Engine& engine) {
  const PassCounters c = passCounters(engine);
  InformationTexts t;
  auto lu = [](std::uint32_t v) { return format("%lu", static_cast<unsigned long>(v)); };
  t.fields = {{102, format("%d", static_cast<int>(c.overruns))},
              {103, lu(c.totalReceived)},
              {104, lu(c.fileBroadcast)},
              {105, lu(c.fileUsed)},
              {106, lu(c.dirBroadcast)},
              {107, lu(c.dirUsed)}};
  // With equal totals field 108 is left out altogether. With different totals it is present, as
  // "n/a" if passEfficiency has no value.
  const Ax25State& a = engine.ax25;
  if (a.previousTotal != a.firstTotal)
    t.fields.emplace_back(108, passEfficiency(engine) ? format("%d", *passEfficiency(engine)) : "n/a");
  t.showBadSmack = engine.serial.smackMode;
  if (t.showBadSmack) t.fields.emplace_back(152, format("%d", static_cast<int>(c.badSmack)));
  return t;
}

}  // namespace corvan::engine::dialogs
