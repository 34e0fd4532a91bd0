// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/controller.h>

#include <algorithm>
#include <cstdio>

namespace corvan::helmsman {

// The tracker is given the member m_settings, not the parameter, which has been moved from and
// ends with the constructor. It keeps a reference, so the settings must live as long as the
// tracker does.
Controller::Controller(HelmsmanSettings settings, LogSink& log, Rotor* rotor, Radio* radio, EngineLink* engine)
    : m_settings(std::move(settings)), m_log(log), m_engine(engine), m_tracker(m_settings, rotor, radio, log) {}

void Controller::start(double now) {
  for (const auto& p : m_settings.problems) m_log.log(LogLevel::Error, p);
  m_tracker.openDevices(now);
  reloadKeps(now);
}

// Replaces the whole catalogue, so pointers obtained from satellite() or chooseTarget() before it
// are invalid afterwards. The passes are renewed at the end because the old list was computed from
// the old elements.
void Controller::reloadKeps(double now) {
  std::vector<std::string> said;
  m_satellites = buildCatalogue(m_settings, readAllElements(m_settings, &said));
  for (auto& gap : catalogueGaps(m_satellites)) said.push_back(std::move(gap));
  // The gaps are logged only when they differ from those of the last reload, so repeated updates
  // do not repeat the same errors. The count below is logged each time.
  if (said != m_gapsSaid)
    for (const auto& line : said) m_log.log(LogLevel::Error, line);
  m_gapsSaid = std::move(said);
  int usable = 0;
  for (const auto& s : m_satellites) usable += s.model.has_value();
  char line[160];
  std::snprintf(line, sizeof line, "Keps read for %d of %d satellites", usable,
                static_cast<int>(m_satellites.size()));
  m_log.log(usable > 0 ? LogLevel::Progress : LogLevel::Error, line);
  renewPasses(now);
}

// Returns 1 for a message that was acted on and 0 for an unknown one or a channel out of range,
// which leaves the selection unchanged.
std::int32_t Controller::handleMessage(std::uint32_t msg, std::uint32_t wParam, double now) {
  char line[80];
  switch (msg) {
    case kSelectUplink: {
      // The parameter carries the digit as a character: '3' is 51, and 51 - 48 gives uplink 3.
      const int n = static_cast<int>(wParam) - '0';
      if (n < 1 || n > 4) return 0;
      m_channel.uplink = n;
      std::snprintf(line, sizeof line, "Uplink %d selected", n);
      m_log.log(LogLevel::Progress, line);
      return 1;
    }
    case kSelectDownlink: {
      const int n = static_cast<int>(wParam) - '0';
      if (n < 1 || n > 2) return 0;
      m_channel.downlink = n;
      std::snprintf(line, sizeof line, "Downlink %d selected", n);
      m_log.log(LogLevel::Progress, line);
      return 1;
    }
    case kDownlinkOffset: {
      // The low 16 bits are read as a signed number, so 0xFF38 means -200 Hz.
      m_channel.downlinkOffset = static_cast<std::int16_t>(wParam & 0xFFFF);
      std::snprintf(line, sizeof line, "Downlink offset %d Hz", m_channel.downlinkOffset);
      m_log.log(LogLevel::Progress, line);
      return 1;
    }
    case kKepsUpdated:
      reloadKeps(now);
      return 1;
    default:
      return 0;
  }
}

void Controller::renewPasses(double now) {
  m_passes.clear();
  // Set before the early return, so that without a station tick() comes back here once an hour and
  // not at every step.
  m_passesUntil = now + 3600.0;
  if (!m_settings.station) return;
  PassSearch search;
  search.from = now;
  search.hours = kPassListHours;
  search.minElevation = m_settings.minElevation;
  m_passes = passList(m_satellites, *m_settings.station, search);
  // Renewed when the first pass to end is over (not always the first to begin).
  for (const auto& sp : m_passes) m_passesUntil = std::min(m_passesUntil, sp.pass.los);
}

// Compares exactly, unlike sameSatelliteName: the names looked up come from the pass list, which
// copied them from this same catalogue.
const TrackedSatellite* Controller::satellite(const std::string& name) const {
  for (const auto& s : m_satellites)
    if (s.config.name == name) return &s;
  return nullptr;
}

const TrackedSatellite* Controller::chooseTarget() {
  // Keep the satellite of the pass under way while it is up; else the highest one up.
  const TrackedSatellite* best = nullptr;
  double bestEl = -90;
  // m_now and m_satellites run in parallel by index, so tick() must have refilled m_now since the
  // last reload.
  for (std::size_t i = 0; i < m_now.size(); ++i) {
    const auto& look = m_now[i].look;
    if (!look || look->elevation < m_settings.minElevation) continue;
    // Returning at once lets the pass under way win over height: a tracked satellite at 12 degrees
    // is kept though another stands at 60.
    if (m_satellites[i].config.name == m_tracker.tracking()) return &m_satellites[i];
    if (look->elevation > bestEl) best = &m_satellites[i], bestEl = look->elevation;
  }
  return best;
}

void Controller::tellEngine(double now) {
  if (!m_settings.switching || !m_engine) return;
  // The first pass of the list that is under way or due within kSwitchAhead.
  for (const auto& sp : m_passes) {
    if (sp.pass.los < now) continue;
    // The list is in order of AOS, so once one pass is too far ahead, the rest are too.
    if (sp.pass.aos > now + kSwitchAhead) return;
    if (sp.satellite == m_announced && sp.pass.aos == m_announcedAos) return;
    const TrackedSatellite* s = satellite(sp.satellite);
    if (!s || s->config.number <= 0) continue;  // not a satellite of the configuration
    const int current = m_engine->currentSatellite();
    if (current < 0) {
      // No engine yet: asked again at the next step, said once.
      if (!m_engineMissing) m_log.log(LogLevel::Error, "No engine to work " + sp.satellite);
      m_engineMissing = true;
      return;
    }
    m_engineMissing = false;
    // Noted before the engine is asked, and also when it already works this satellite, so later
    // steps return at the check above while the list holds the same pass.
    m_announced = sp.satellite;
    m_announcedAos = sp.pass.aos;
    if (current != s->config.number && m_engine->changeSatellite(s->config.number))
      m_log.log(LogLevel::Notice, "Engine told: " + sp.satellite + " is coming");
    return;
  }
}

// The order matters: tellEngine reads the renewed pass list, and chooseTarget reads the look
// angles filled in here.
void Controller::tick(double now) {
  if (now >= m_passesUntil) renewPasses(now);
  m_now.resize(m_satellites.size());
  for (std::size_t i = 0; i < m_satellites.size(); ++i) {
    m_now[i].name = m_satellites[i].config.name;
    // Cleared first, so that a satellite whose model gives no position counts as not up and does
    // not keep the angles of the previous step.
    m_now[i].look.reset();
    if (m_satellites[i].model && m_settings.station)
      m_now[i].look = lookAnglesAt(*m_satellites[i].model, *m_settings.station, now);
  }
  tellEngine(now);
  const TrackedSatellite* target = chooseTarget();
  // Nothing up: the rotor gets ready for the next pass that is due.
  if (!target)
    for (const auto& sp : m_passes)
      if (sp.pass.aos > now) {
        if (sp.pass.aos - now <= kPrepareAhead)
          if (const TrackedSatellite* s = satellite(sp.satellite); s && s->model)
            m_tracker.prepare(*s, sp.pass.aos, sp.pass.los);
        // Only the next pass to begin is considered, even when it is still too far off to prepare
        // for.
        break;
      }
  // Called without a target too, since that is how the tracker learns that a pass is over.
  m_tracker.step(now, target, m_channel);
}

}  // namespace corvan::helmsman
