// SPDX-License-Identifier: GPL-3.0-or-later
// Tracking one pass: the rotor follows the satellite (commanded a little
// ahead of it, only when it has moved out of the dead band, along the plan
// made at AOS for the rotor's range), the radio is retuned for Doppler, and
// at LOS the antenna goes to its park position. The devices are opened at
// start and watched: a failure is said once with the driver's reason, a
// device that answers again is used again at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <corvan/helmsman/catalogue.h>
#include <corvan/helmsman/devices.h>
#include <corvan/helmsman/rotor_plan.h>

namespace corvan::helmsman {

// The operator's (or the engine's) choice of channel: uplink 1..4, downlink
// 1..2, and an offset in Hz added to the receive frequency.
struct Channel {
  int uplink = 1;
  int downlink = 1;
  int downlinkOffset = 0;
};

inline constexpr double kSpeedOfLight = 299792.458;  // km/s
// How often (seconds of the pass clock) a device that would not open is tried again.
inline constexpr double kReopenEvery = 5.0;
// How long before AOS (seconds) the rotor is sent to where the pass begins.
inline constexpr double kPrepareAhead = 120.0;
// How near the park position (degrees) a rotor that no longer moves must
// read to count as parked (one that still turns counts only right on it).
inline constexpr int kParkTolerance = 2;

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

  // Opens the rotor and the radio at start, saying where they are or why not.
  void openDevices(double now);

  // One step at `now` (unix seconds). target: the satellite to follow (up
  // above the horizon), or nullptr when none is; a change of target ends the
  // pass of the old one first.
  void step(double now, const TrackedSatellite* target, const Channel& channel);

  // Before AOS: plans the coming pass of target from aos to los for the
  // rotor's range, says the plan, and sends the rotor to where the pass
  // begins (once per pass). The pass then follows that plan.
  void prepare(const TrackedSatellite& target, double aos, double los);

  // Ends the program's tracking: the antenna to its park position, waited
  // for (at most "Park Time"), then the devices closed.
  void stop();

  const std::string& tracking() const { return m_tracking; }  // empty between passes
  std::optional<std::pair<int, int>> lastRotorCommand() const { return m_rotorSent; }
  // Where the rotor said it stood at the last step of a pass.
  std::optional<std::pair<int, int>> rotorReadBack() const { return m_rotorAt; }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> lastFrequencies() const { return m_freqSent; }
  const RotorPlan& plan() const { return m_plan; }

 private:
  enum class Link { Closed, Open, Lost };
  struct Device {
    const char* name;
    Link link = Link::Closed;
    double nextTry = 0;
    bool failureSaid = false;
  };

  void beginPass(double now, const TrackedSatellite& target);
  RotorPlan planFrom(const TrackedSatellite& target, double from, double until) const;
  void endPass();
  void reopen(double now, bool atStart);
  void watchPark();
  void steerRotor(double now, const TrackedSatellite& target);
  void retune(double now, const TrackedSatellite& target, const Channel& channel);
  // A call of an open device failed (said once) or succeeded (its return said).
  void failed(Device& d, const std::string& where, const std::string& why);
  void answered(Device& d, const std::string& where);
  std::string about(const Device& d, const std::string& where) const;

  const HelmsmanSettings& m_settings;
  Rotor* m_rotor;
  Radio* m_radio;
  LogSink& m_log;
  Device m_rotorLink{"rotor"};
  Device m_radioLink{"radio"};
  std::string m_tracking;
  RotorPlan m_plan;
  std::string m_preparedFor;  // the satellite whose coming pass m_plan is, and its AOS
  double m_preparedAos = 0;
  double m_planAzimuth = 0;  // the rotor's azimuth last commanded, in its own count
  std::optional<std::pair<int, int>> m_rotorSent;
  std::optional<std::pair<int, int>> m_rotorAt;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> m_freqSent;
  bool m_parking = false;
  std::optional<std::pair<int, int>> m_parkReading;  // the rotor's last reading while parking, and since when
  std::chrono::steady_clock::time_point m_parkReadSince{};
  std::chrono::steady_clock::time_point m_parkUntil{};
};

}  // namespace corvan::helmsman
