// SPDX-License-Identifier: GPL-3.0-or-later
// One driver instance (one card): the configuration, the chosen card
// backend, the rotor loop and the radio side behind the three message
// entry points. Every entry point, the timer callback included, runs under
// one mutex, which stands for "interrupts disabled".
//
// The set-up dialogs work on this class: config()/setConfig() and the
// write functions of config.h, readings() and sampleConverter() for the
// live values, and setSetupRunner() to take over DRV_CONFIGURE.
#pragma once

#include <corvan/kestrel/config.h>
#include <corvan/kestrel/emulated_card.h>
#include <corvan/kestrel/port_card.h>
#include <corvan/kestrel/radio.h>
#include <corvan/kestrel/rotor.h>
#include <corvan/kestrel/tick_source.h>
#include <corvan/platform/profile.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace corvan::kestrel {

// Stands in for the system's default driver procedure: answers 0.
std::int32_t DefDriverProc(std::uint32_t driverId, std::uintptr_t driver, std::uint16_t message,
                           std::intptr_t lParam1, std::intptr_t lParam2);

class Driver {
 public:
  // Reads the configuration from ini, as at library load. The tick source
  // must outlive the driver.
  Driver(platform::Profile ini, TickSource& ticks, PortAccess ports = systemPortAccess());
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  std::int32_t driverProc(std::uint32_t driverId, std::uintptr_t driver, std::uint16_t message,
                          std::intptr_t lParam1, std::intptr_t lParam2);
  std::uint16_t rotorMessage(std::uint16_t unit, std::uint16_t message, std::uintptr_t lParam1,
                             std::uintptr_t lParam2);
  std::uint16_t radioMessage(std::uint16_t unit, std::uint16_t message, std::uintptr_t lParam1,
                             std::uintptr_t lParam2, std::uintptr_t lParam3);
  // One rotor tick by hand (user 1: the park tick); nothing before DRV_ENABLE.
  void trackerTick(std::uint32_t user);

  // The set-up dialog: runner(owner window, driver) gives DRVCNF_RESTART or
  // DRVCNF_CANCEL. Without a runner DRV_CONFIGURE answers DRVCNF_CANCEL.
  using SetupRunner = std::function<std::int32_t(std::intptr_t owner, Driver& driver)>;
  void setSetupRunner(SetupRunner runner);

  Config config() const;
  // New values in memory; derived values and the channel programming follow
  // at the next DRV_ENABLE.
  void setConfig(const Config& config);
  platform::Profile& profile() { return m_ini; }

  struct Readings {
    AxisPair raw;      // A/D steps
    AxisPair degrees;  // current degrees
    std::uint16_t status = 0;
  };
  // The latest values of the rotor loop; nullopt before DRV_ENABLE.
  std::optional<Readings> readings() const;
  // Both conversions now (the calibration dialog's 250 ms refresh).
  std::optional<AxisPair> sampleConverter();

  bool enabled() const;
  bool usesEmulatedCard() const;
  // Why the last DRV_ENABLE failed.
  std::string lastError() const;
  // Always there; the card behind the driver when the backend is emulated.
  EmulatedCard& emulatedCard() { return m_emulated; }

 private:
  bool enable();
  void disable();
  void onTimer(std::uint32_t id, std::uint32_t user);

  mutable std::mutex m_mutex;
  platform::Profile m_ini;
  TickSource& m_ticks;
  Config m_config;
  EmulatedCard m_emulated;
  PortCard m_ports;
  Card* m_card = nullptr;  // the backend in use while enabled
  Rotor m_rotorOnPorts, m_rotorOnEmulated;
  Radio m_radioOnPorts, m_radioOnEmulated;
  Rotor* m_rotor = nullptr;
  Radio* m_radio = nullptr;
  bool m_enabled = false;
  std::string m_lastError;
  SetupRunner m_setup;
};

}  // namespace corvan::kestrel
