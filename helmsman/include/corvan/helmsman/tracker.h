// SPDX-License-Identifier: GPL-3.0-or-later
// Tracking one pass: the rotor follows the satellite (commanded a little
// ahead of it, and only when it has moved out of the dead band), the radio
// is retuned for Doppler, and at LOS the antenna goes to its park position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <corvan/helmsman/catalogue.h>
#include <corvan/helmsman/devices.h>

namespace corvan::helmsman {

// The operator's (or the engine's) choice of channel: uplink 1..4, downlink
// 1..2, and an offset in Hz added to the receive frequency.
struct Channel {
  int uplink = 1;
  int downlink = 1;
  int downlinkOffset = 0;
};

inline constexpr double kSpeedOfLight = 299792.458;  // km/s

// Doppler-corrected frequencies for a range rate (km/s, positive receding):
// what the station hears of a downlink, and what it must send so that the
// satellite hears the uplink on its own frequency. 0 stays 0 (no channel).
std::uint32_t receiveFrequency(std::uint32_t downlinkHz, double rangeRate);
std::uint32_t transmitFrequency(std::uint32_t uplinkHz, double rangeRate);

// Whole-degree rotor position for look angles: azimuth rounded into 0..359,
// elevation rounded and kept within 0..90.
std::pair<int, int> rotorPosition(const LookAngles& look);

class Tracker {
 public:
  Tracker(const HelmsmanSettings& settings, Rotor* rotor, Radio* radio, LogSink& log);
  ~Tracker();
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;

  // One step at `now` (unix seconds). target: the satellite to follow (up
  // above the horizon), or nullptr when none is; a change of target ends the
  // pass of the old one first.
  void step(double now, const TrackedSatellite* target, const Channel& channel);

  // Leaves the rotor parked and the devices closed (end of the program).
  void stop();

  const std::string& tracking() const { return m_tracking; }  // empty between passes
  std::optional<std::pair<int, int>> lastRotorCommand() const { return m_rotorSent; }
  // Where the rotor said it stood at the last step of a pass.
  std::optional<std::pair<int, int>> rotorReadBack() const { return m_rotorAt; }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> lastFrequencies() const { return m_freqSent; }

 private:
  void beginPass(const TrackedSatellite& target);
  void endPass();
  void steerRotor(double now, const TrackedSatellite& target);
  void retune(double now, const TrackedSatellite& target, const Channel& channel);

  const HelmsmanSettings& m_settings;
  Rotor* m_rotor;
  Radio* m_radio;
  LogSink& m_log;
  bool m_rotorOpen = false;
  bool m_radioOpen = false;
  bool m_rotorFailed = false;
  bool m_radioFailed = false;
  std::string m_tracking;
  std::optional<std::pair<int, int>> m_rotorSent;
  std::optional<std::pair<int, int>> m_rotorAt;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> m_freqSent;
};

}  // namespace corvan::helmsman
