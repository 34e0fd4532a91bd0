// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/hamlib/driver.h>
#include <corvan/hamlib/protocol.h>
#include <corvan/hamlib/results.h>
#include <corvan/kestrel/kestrel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace corvan::hamlib {

namespace {
// Translates numbered driver, rotor and radio messages into text commands for two daemons, and
// their answers into 16-bit results. DRV_ENABLE has to come first: it loads the settings and
// creates the two links, and until then rotor and radio requests are turned away. Each request
// goes through a DaemonLink, and resultOf() maps a failed answer to a result code. Rotor positions
// also feed two stall watches, whose state comes back as status bits. One mutex guards the links,
// settings, modes and watches.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

std::uint16_t resultOf(const Answer& a) {
  switch (a.status) {
    case Answer::Status::Ok:
      return KESTREL_OK;
    case Answer::Status::Down:
      return HAMLIB_DOWN;
    case Answer::Status::Garbled:
      return HAMLIB_GARBLED;
    // The size of the report goes into the low bits, held to 1..253: -11 gives 11 and -300 gives
    // 253.
    case Answer::Status::Refused: {
      int n = a.report < 0 ? -a.report : a.report;
      if (n < 1) n = 1;
      if (n > 253) n = 253;
      return static_cast<std::uint16_t>(HAMLIB_REFUSED | n);
    }
  }
  return HAMLIB_GARBLED;
}

// The function is only stored here; it runs at DRV_ENABLE, so the settings are read anew after
// each disable.
Driver::Driver(std::function<Settings()> settings) : m_load(std::move(settings)) {}

std::int32_t Driver::driverProc(std::uint16_t message) {
  std::lock_guard lock(m_mutex);
  switch (message) {
    case DRV_LOAD:
    case DRV_OPEN:
    case DRV_CLOSE:
    case DRV_FREE:
      return 1;
    case DRV_ENABLE:
      // The daemons need not be up yet: the opens say when they are not.
      if (!m_enabled) {
        // The order matters: the links are built from the settings, and updateRadioSetUp() uses
        // m_radio. The modes are cleared first so that those of an earlier enable are not sent
        // again. A second enable without a disable changes nothing.
        m_settings = m_load();
        m_rotor = std::make_unique<DaemonLink>(m_settings.rotor);
        m_radio = std::make_unique<DaemonLink>(m_settings.radio);
        m_receiveMode.clear();
        m_transmitMode.clear();
        updateRadioSetUp();
        m_azim = StallWatch(true, m_settings.stallMs);
        m_elev = StallWatch(false, m_settings.stallMs);
        m_enabled = true;
      }
      return 1;
    case DRV_DISABLE:
      // Destroying the links closes their sockets. m_enabled goes false under the same lock, and
      // the message methods test it before they use a link.
      m_rotor.reset();
      m_radio.reset();
      m_enabled = false;
      return 1;
    case DRV_QUERYCONFIGURE:
      return 0;  // settings live in skybus.ini; no dialog
    case DRV_CONFIGURE:
      return DRVCNF_CANCEL;
    case DRV_INSTALL:
    case DRV_REMOVE:
      return DRVCNF_RESTART;
    default:
      return 0;
  }
}

void Driver::updateRadioSetUp() {
  // The receive side on VFO A, split transmit on VFO B, and the modes last
  // set: a restarted daemon (or radio) has forgotten them, and must hear
  // them again before a frequency, lest it transmit on the receive VFO.
  std::vector<std::string> setUp;
  // The VFO commands come before the modes, so that each mode is set with the split already in
  // place.
  if (m_settings.split) setUp = {"V VFOA", "S 1 VFOB"};
  if (!m_receiveMode.empty()) setUp.push_back("M " + m_receiveMode + " 0");
  if (!m_transmitMode.empty()) setUp.push_back("X " + m_transmitMode + " 0");
  m_radio->setGreeting(std::move(setUp));
}

std::int32_t Driver::deviceText(std::uint16_t device, std::uint16_t unit, std::uint16_t what, char* buffer,
                                std::int32_t capacity) {
  // The return value is the full length of the text, not what was copied. With capacity 10 and a
  // text of 15 characters, 9 are copied with a closing zero and 15 is returned, which tells the
  // caller that the text was cut. A null buffer just asks for the length.
  std::lock_guard lock(m_mutex);
  if (unit != 0 || !m_enabled || capacity < 0) return 0;
  const DaemonLink* link = device == 0 ? m_rotor.get() : device == 1 ? m_radio.get() : nullptr;
  if (!link) return 0;
  const std::string text = what == 0 ? link->address() : link->failure();
  if (buffer && capacity > 0) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<std::int32_t>(text.size());
}

// Both bits can be set at once; 0 means that neither axis is stalled.
std::uint16_t Driver::status() const {
  std::uint16_t s = 0;
  if (m_elev.stalled()) s |= KESTREL_ELEV_STALLED;
  if (m_azim.stalled()) s |= KESTREL_AZIM_STALLED;
  return s;
}

// The daemon answers with azimuth, then elevation, one line each. The caller must hold the lock,
// with the driver enabled. Either pointer may be null.
std::uint16_t Driver::rotorPosition(std::uint16_t* az, std::uint16_t* el) {
  const Answer a = m_rotor->query("p", 2);
  if (a.status != Answer::Status::Ok) return resultOf(a);
  // An Ok query of two lines holds exactly two, so both indexes exist.
  auto azim = parseNumber(a.lines[0]);
  auto elev = parseNumber(a.lines[1]);
  if (!azim || !elev) {
    // Text where a number was due suggests that the answers have slipped against the commands; a
    // new connection starts in step.
    m_rotor->disconnect();
    return HAMLIB_GARBLED;
  }
  const std::int64_t now = nowMs();
  // The watches get the unrounded readings, so movement of less than a degree still counts. Stalls
  // are detected only here, so they show up only as often as the position is asked for.
  m_azim.sample(*azim, now);
  m_elev.sample(*elev, now);
  if (az) *az = wholeAzimuth(*azim);
  if (el) *el = static_cast<std::uint16_t>(wholeElevation(*elev));
  return status();
}

std::uint16_t Driver::rotorMessage(std::uint16_t unit, std::uint16_t message, std::uintptr_t lParam1,
                                   std::uintptr_t lParam2) {
  if (unit != 0) return KESTREL_BAD_UNIT;
  if (message == ROTOR_QUERY) return KESTREL_QUERY_ANSWER;
  if (message < ROTOR_OPEN || message > ROTOR_GETPOS) return KESTREL_UNSUPPORTED;
  // The lock is held through the whole network exchange, so rotor and radio calls wait for each
  // other. The checks above it touch no shared state.
  std::lock_guard lock(m_mutex);
  if (!m_enabled) return KESTREL_UNSUPPORTED;
  switch (message) {
    case ROTOR_OPEN:
      return m_rotor->ensureConnected() ? KESTREL_OK : HAMLIB_DOWN;
    case ROTOR_CLOSE: {
      // The targets are dropped before the stop command goes out, so a rotor standing still
      // afterwards is not reported as stalled, even if the daemon cannot be reached. The
      // connection stays open.
      m_azim.stop();
      m_elev.stop();
      return resultOf(m_rotor->set("S"));
    }
    case ROTOR_SETPOS: {
      // The low 16 bits are read as signed, so 0xFFF6 means -10.
      const int az = static_cast<std::int16_t>(lParam1 & 0xFFFF);
      const int el = static_cast<std::int16_t>(lParam2 & 0xFFFF);
      const Answer a = m_rotor->set(setPositionCommand(az, el, m_settings.azimuthFrom));
      if (a.status != Answer::Status::Ok) return resultOf(a);
      const std::int64_t now = nowMs();
      // The watches learn the target only once the daemon has accepted it. The azimuth is the one
      // asked for, not the one sent: 270 may go out as -90, but the circular watch sees no
      // distance between the two.
      m_azim.command(az, now);
      m_elev.command(el, now);
      return status();
    }
    default:
      return rotorPosition(reinterpret_cast<std::uint16_t*>(lParam1),
                           reinterpret_cast<std::uint16_t*>(lParam2));
  }
}

// Two queries, receive side then transmit side; without split the transmit
// side reads as the receive side.
std::uint16_t Driver::radioPair(const char* rxCommand, const char* txCommand, int lines,
                                std::uint32_t* rx, std::uint32_t* tx, bool frequency) {
  std::uint32_t values[2] = {0, 0};
  const char* commands[2] = {rxCommand, m_settings.split ? txCommand : nullptr};
  for (int i = 0; i < 2; ++i) {
    if (!commands[i]) {
      values[i] = values[0];
      continue;
    }
    const Answer a = m_radio->query(commands[i], lines);
    // The caller's variables are written only after both queries succeed, so a failure on the
    // second leaves them untouched.
    if (a.status != Answer::Status::Ok) return resultOf(a);
    if (frequency) {
      auto hz = parseFrequency(a.lines[0]);
      if (!hz) {
        m_radio->disconnect();
        return HAMLIB_GARBLED;
      }
      values[i] = *hz;
    } else {
      // Only the first of the two lines is used. A mode name that is not known reads as 0 and is
      // no error.
      values[i] = modeCode(a.lines[0]);
    }
  }
  if (rx) *rx = values[0];
  if (tx) *tx = values[1];
  return KESTREL_OK;
}

std::uint16_t Driver::radioMessage(std::uint16_t unit, std::uint16_t message, std::uintptr_t lParam1,
                                   std::uintptr_t lParam2, std::uintptr_t) {
  if (unit != 0) return KESTREL_BAD_UNIT;
  if (message == RADIO_QUERY) return KESTREL_QUERY_ANSWER;
  if (message < RADIO_OPEN || message > RADIO_GETMODE) return KESTREL_UNSUPPORTED;
  std::lock_guard lock(m_mutex);
  if (!m_enabled) return KESTREL_UNSUPPORTED;
  switch (message) {
    case RADIO_OPEN: {
      // A fresh connection has had the set-up already; one that was open gets it now.
      const bool wasConnected = m_radio->connected();
      if (!m_radio->ensureConnected()) return HAMLIB_DOWN;
      return resultOf(wasConnected ? m_radio->greet() : m_radio->greeted());
    }
    case RADIO_CLOSE:
      return KESTREL_OK;
    case RADIO_SETFREQ: {
      const auto rx = static_cast<std::uint32_t>(lParam1);
      const auto tx = static_cast<std::uint32_t>(lParam2);
      // A frequency of 0 leaves that side alone. A failure on the receive side returns before the
      // transmit side is sent, and without split the transmit value is ignored.
      if (rx != 0)
        if (std::uint16_t r = resultOf(m_radio->set("F " + std::to_string(rx))); r != 0) return r;
      if (tx != 0 && m_settings.split) return resultOf(m_radio->set("I " + std::to_string(tx)));
      return KESTREL_OK;
    }
    case RADIO_SETMODE: {
      const auto rx = modeName(static_cast<std::uint32_t>(lParam1));
      const auto tx = modeName(static_cast<std::uint32_t>(lParam2));
      // The modes are stored before they are sent, so that if set() has to reconnect, the greeting
      // already carries the new ones. A code without a name keeps the mode set before.
      if (rx) m_receiveMode = *rx;
      if (tx && m_settings.split) m_transmitMode = *tx;
      updateRadioSetUp();
      if (rx)
        if (std::uint16_t r = resultOf(m_radio->set("M " + std::string(*rx) + " 0")); r != 0) return r;
      if (tx && m_settings.split) return resultOf(m_radio->set("X " + std::string(*tx) + " 0"));
      return KESTREL_OK;
    }
    case RADIO_GETFREQ:
      return radioPair("f", "i", 1, reinterpret_cast<std::uint32_t*>(lParam1),
                       reinterpret_cast<std::uint32_t*>(lParam2), true);
    default:
      return radioPair("m", "x", 2, reinterpret_cast<std::uint32_t*>(lParam1),
                       reinterpret_cast<std::uint32_t*>(lParam2), false);
  }
}

}  // namespace corvan::hamlib
