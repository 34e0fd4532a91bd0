// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/tracker.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvan::helmsman {

std::uint32_t receiveFrequency(std::uint32_t downlinkHz, double rangeRate) {
  if (downlinkHz == 0) return 0;
  return static_cast<std::uint32_t>(std::llround(downlinkHz * (1.0 - rangeRate / kSpeedOfLight)));
}

std::uint32_t transmitFrequency(std::uint32_t uplinkHz, double rangeRate) {
  if (uplinkHz == 0) return 0;
  return static_cast<std::uint32_t>(std::llround(uplinkHz / (1.0 - rangeRate / kSpeedOfLight)));
}

std::pair<int, int> rotorPosition(const LookAngles& look) {
  int az = static_cast<int>(std::lround(look.azimuth)) % 360;
  if (az < 0) az += 360;
  const int el = std::clamp(static_cast<int>(std::lround(look.elevation)), 0, 90);
  return {az, el};
}

namespace {

int azimuthDistance(int a, int b) {
  const int d = std::abs(a - b) % 360;
  return std::min(d, 360 - d);
}

}  // namespace

Tracker::Tracker(const HelmsmanSettings& settings, Rotor* rotor, Radio* radio, LogSink& log)
    : m_settings(settings),
      m_rotor(settings.useRotor ? rotor : nullptr),
      m_radio(settings.useRadio ? radio : nullptr),
      m_log(log) {}

Tracker::~Tracker() { stop(); }

void Tracker::step(double now, const TrackedSatellite* target, const Channel& channel) {
  const std::string name = target ? target->config.name : std::string();
  if (name != m_tracking && !m_tracking.empty()) endPass();
  if (!target || !target->model) return;
  if (m_tracking.empty()) beginPass(*target);
  if (m_rotorOpen) {
    int az = 0, el = 0;
    if (m_rotor->position(az, el))
      m_rotorAt = std::make_pair(az, el);
    else
      m_rotorAt.reset();
  }
  const auto before = m_rotorSent;
  steerRotor(now, *target);
  retune(now, *target, channel);
  // A line each time the antenna moves: often enough to follow, seldom enough to read.
  if (m_rotorSent && m_rotorSent != before) {
    char line[120];
    if (m_freqSent)
      std::snprintf(line, sizeof line, "Antenna to %d/%d, receive %u Hz, transmit %u Hz", m_rotorSent->first,
                    m_rotorSent->second, m_freqSent->first, m_freqSent->second);
    else
      std::snprintf(line, sizeof line, "Antenna to %d/%d", m_rotorSent->first, m_rotorSent->second);
    m_log.log(LogLevel::Progress, line);
  }
}

void Tracker::beginPass(const TrackedSatellite& target) {
  m_tracking = target.config.name;
  m_log.log(LogLevel::Notice, "AOS " + m_tracking + ": tracking");
  if (m_rotor && !m_rotorOpen && !m_rotorFailed) {
    m_rotorOpen = m_rotor->open();
    if (!m_rotorOpen) {
      m_rotorFailed = true;  // said once; the next pass tries again
      m_log.log(LogLevel::Error, "The rotor cannot be opened");
    }
  }
  if (m_radio && !m_radioOpen && !m_radioFailed) {
    m_radioOpen = m_radio->open(m_settings.radioBands);
    if (!m_radioOpen) {
      m_radioFailed = true;
      m_log.log(LogLevel::Error, "The radio cannot be opened");
    }
  }
  m_rotorSent.reset();
  m_freqSent.reset();
}

void Tracker::endPass() {
  m_log.log(LogLevel::Notice, "LOS " + m_tracking + ": antenna parked");
  if (m_rotorOpen) {
    m_rotor->setPosition(m_settings.parkAzimuth, m_settings.parkElevation);
    m_rotorSent = std::make_pair(m_settings.parkAzimuth, m_settings.parkElevation);
  }
  m_tracking.clear();
  m_rotorFailed = m_radioFailed = false;
}

void Tracker::steerRotor(double now, const TrackedSatellite& target) {
  if (!m_rotorOpen) return;
  // Aim where the satellite will be: the rotor then trails behind the aim
  // rather than behind the satellite.
  const auto look = lookAnglesAt(*target.model, *m_settings.station, now + m_settings.lead);
  if (!look) return;
  const auto [az, el] = rotorPosition(*look);
  if (m_rotorSent && azimuthDistance(az, m_rotorSent->first) <= m_settings.deadBand &&
      std::abs(el - m_rotorSent->second) <= m_settings.deadBand)
    return;
  if (m_rotor->setPosition(az, el)) m_rotorSent = std::make_pair(az, el);
}

void Tracker::retune(double now, const TrackedSatellite& target, const Channel& channel) {
  if (!m_radioOpen) return;
  const auto look = lookAnglesAt(*target.model, *m_settings.station, now);
  if (!look) return;
  const auto& c = target.config;
  const std::uint32_t down = channel.downlink >= 1 && channel.downlink <= 2 ? c.downlinks[channel.downlink - 1] : 0;
  const std::uint32_t up = channel.uplink >= 1 && channel.uplink <= 4 ? c.uplinks[channel.uplink - 1] : 0;
  if (down == 0 && up == 0) return;
  std::uint32_t rx = receiveFrequency(down, look->rangeRate);
  if (rx != 0) rx = static_cast<std::uint32_t>(static_cast<std::int64_t>(rx) + channel.downlinkOffset);
  const std::uint32_t tx = transmitFrequency(up, look->rangeRate);
  if (m_freqSent) {
    const auto step = static_cast<std::int64_t>(m_settings.retuneStep);
    if (std::llabs(static_cast<std::int64_t>(rx) - m_freqSent->first) < step &&
        std::llabs(static_cast<std::int64_t>(tx) - m_freqSent->second) < step)
      return;
  }
  if (m_radio->setFrequency(rx, tx)) m_freqSent = std::make_pair(rx, tx);
}

void Tracker::stop() {
  if (!m_tracking.empty()) endPass();
  if (m_rotorOpen) m_rotor->close();
  if (m_radioOpen) m_radio->close();
  m_rotorOpen = m_radioOpen = false;
}

}  // namespace corvan::helmsman
