// SPDX-License-Identifier: GPL-3.0-or-later
// The hamlib driver: the rotor and radio messages of a rotor/radio driver
// turned into commands of the rotor daemon and the radio daemon. One mutex
// guards everything; every daemon wait is bounded (see daemon_link.h).
//
//   ROTOR_OPEN    connect (HAMLIB_DOWN when no daemon answers)
//   ROTOR_SETPOS  "P az el" (az and el signed 16-bit); the status word
//   ROTOR_GETPOS  "p"; the status word with the stall bits
//   ROTOR_CLOSE   "S"
//   RADIO_OPEN    connect; the radio's set-up (below)
//   RADIO_SETFREQ "F rx", with Split "I tx" (a frequency of 0 is not sent)
//   RADIO_GETFREQ "f", with Split "i" (without: transmit = receive)
//   RADIO_SETMODE "M mode 0", with Split "X mode 0" (unknown codes: nothing)
//   RADIO_GETMODE "m", with Split "x"
//
// The radio's set-up, sent at RADIO_OPEN and again on every new connection
// to its daemon before anything else: with Split "V VFOA" and "S 1 VFOB",
// then the modes last set ("M mode 0", "X mode 0").
//
// A daemon's "RPRT -n" gives HAMLIB_REFUSED | n, no daemon HAMLIB_DOWN, an
// answer out of step HAMLIB_GARBLED. The daemons are reached again as soon
// as they are back.
#pragma once

#include <corvan/hamlib/daemon_link.h>
#include <corvan/hamlib/settings.h>
#include <corvan/hamlib/stall_watch.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace corvan::hamlib {

class Driver {
 public:
  // settings() is read at DRV_ENABLE.
  explicit Driver(std::function<Settings()> settings);

  std::int32_t driverProc(std::uint16_t message);
  std::uint16_t rotorMessage(std::uint16_t unit, std::uint16_t message, std::uintptr_t lParam1,
                             std::uintptr_t lParam2);
  std::uint16_t radioMessage(std::uint16_t unit, std::uint16_t message, std::uintptr_t lParam1,
                             std::uintptr_t lParam2, std::uintptr_t lParam3);

  // DeviceText: device 0 the rotor, 1 the radio; what 0 the daemon's
  // address, 1 why its last command failed. The text's length; at most
  // capacity - 1 bytes and a NUL copied.
  std::int32_t deviceText(std::uint16_t device, std::uint16_t unit, std::uint16_t what, char* buffer,
                          std::int32_t capacity);

  // The connections to the daemons while enabled, else nullptr.
  DaemonLink* rotorLink() { return m_rotor.get(); }
  DaemonLink* radioLink() { return m_radio.get(); }

 private:
  std::uint16_t rotorPosition(std::uint16_t* az, std::uint16_t* el);
  std::uint16_t status() const;
  void updateRadioSetUp();
  std::uint16_t radioPair(const char* rxCommand, const char* txCommand, int lines,
                          std::uint32_t* rx, std::uint32_t* tx, bool frequency);

  std::mutex m_mutex;
  std::function<Settings()> m_load;
  Settings m_settings;
  bool m_enabled = false;
  std::unique_ptr<DaemonLink> m_rotor, m_radio;
  StallWatch m_azim{true, 3000}, m_elev{false, 3000};
  std::string m_receiveMode, m_transmitMode;  // the daemon's names of the modes last set
};

// The driver result of a daemon's answer.
std::uint16_t resultOf(const Answer& answer);

}  // namespace corvan::hamlib
