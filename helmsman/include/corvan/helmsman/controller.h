// SPDX-License-Identifier: GPL-3.0-or-later
// Helmsman's whole state: the satellites and their passes, the channel the
// engine chose, and the tracker. The window and the headless runner feed it
// the clock and the messages from the bus; it drives the rotor, the radio and
// the engine through the interfaces of devices.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <corvan/helmsman/catalogue.h>
#include <corvan/helmsman/pass_list.h>
#include <corvan/helmsman/tracker.h>

namespace corvan::helmsman {

// The messages of the engine and the keps updater (WM_USER = 0x400).
inline constexpr std::string_view kWindowClass = "Helmsman";
inline constexpr std::uint32_t kSelectUplink = 2031;     // wParam '0' + uplink 1..4
inline constexpr std::uint32_t kKepsUpdated = 2037;      // posted; the keps store changed
inline constexpr std::uint32_t kDownlinkOffset = 2039;   // wParam: Hz as a signed 16-bit value
inline constexpr std::uint32_t kSelectDownlink = 2040;   // wParam '0' + downlink 1..2

// How long before AOS the engine is told which satellite comes.
inline constexpr double kSwitchAhead = 60.0;  // seconds
// How far ahead the pass list looks (a pass under way is listed from its own AOS).
inline constexpr double kPassListHours = 24.0;

struct SatelliteNow {
  std::string name;
  std::optional<LookAngles> look;  // nullopt: no keps, or the model failed
};

class Controller {
 public:
  Controller(HelmsmanSettings settings, LogSink& log, Rotor* rotor, Radio* radio, EngineLink* engine);

  // At start: says what of the configuration is not used, opens the rotor
  // and the radio, reads the keps.
  void start(double now);

  // Reads the keps again (message 2037, and at start) and renews the pass
  // list from `now`; says which satellites have no keps or no frequencies
  // (again only when that changed).
  void reloadKeps(double now);

  // A message from the bus; its result for a sender that waits.
  std::int32_t handleMessage(std::uint32_t msg, std::uint32_t wParam, double now);

  // One step of the clock: current positions, the pass list, tracking, switching.
  void tick(double now);

  // Ends tracking: the antenna parked, rotor and radio closed.
  void stop() { m_tracker.stop(); }

  void setSwitching(bool on) { m_settings.switching = on; }
  bool switching() const { return m_settings.switching; }

  const HelmsmanSettings& settings() const { return m_settings; }
  const std::vector<TrackedSatellite>& satellites() const { return m_satellites; }
  const std::vector<SatelliteNow>& now() const { return m_now; }
  const std::vector<SatellitePass>& passes() const { return m_passes; }
  const Channel& channel() const { return m_channel; }
  const Tracker& tracker() const { return m_tracker; }
  // The satellite of that name, nullptr when there is none.
  const TrackedSatellite* satellite(const std::string& name) const;

 private:
  void renewPasses(double now);
  const TrackedSatellite* chooseTarget();
  void tellEngine(double now);

  HelmsmanSettings m_settings;
  LogSink& m_log;
  EngineLink* m_engine;
  std::vector<TrackedSatellite> m_satellites;
  std::vector<SatelliteNow> m_now;
  std::vector<SatellitePass> m_passes;
  double m_passesUntil = 0;  // the pass list is renewed when its first pass is over
  Channel m_channel;
  Tracker m_tracker;
  std::string m_announced;      // the pass the engine was last told about
  double m_announcedAos = 0;
  bool m_engineMissing = false;
  std::vector<std::string> m_gapsSaid;
};

}  // namespace corvan::helmsman
