// SPDX-License-Identifier: GPL-3.0-or-later
// What the window and the headless runner share: the controller with the
// Skybus rotor and radio, the bus endpoint of class "Helmsman" that takes the
// engine's and the updater's messages, the engine link, and the one-second
// clock that drives it all.
#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

#include <corvan/helmsman/controller.h>
#include <corvan/helmsman/devices.h>
#include <corvan/platform/bus.h>

namespace corvan::helmsman::app {

// Wall-clock time, or a clock started at a chosen moment that runs on at
// `speed` times the wall clock's pace (--from, --speed).
class Clock {
 public:
  Clock(std::optional<double> from, double speed);
  double now() const;

 private:
  double m_start = 0;      // wall-clock time at the clock's start
  double m_startAt = 0;    // what the clock said then
  double m_speed = 1;
};

// The engine on the bus: window class "TAVO:MAIN".
class BusEngineLink final : public EngineLink {
 public:
  int currentSatellite() override;
  bool changeSatellite(int satellite) override;
};

class Runtime final : public QObject {
  Q_OBJECT
 public:
  // Devices: the Skybus ones unless tests give their own.
  Runtime(HelmsmanSettings settings, LogSink& log, std::optional<double> from, double speed = 1.0,
          Rotor* rotor = nullptr, Radio* radio = nullptr, EngineLink* engine = nullptr);
  ~Runtime() override;

  // Reads the keps, registers on the bus and starts the clock; false when
  // the bus endpoint could not be registered.
  bool start();
  // Parks the antenna and closes the devices (at the program's end).
  void stop();

  Controller& controller() { return *m_controller; }
  double now() const { return m_clock.now(); }

 signals:
  // After every clock step and every message handled.
  void changed();

 private:
  void tick();

  Clock m_clock;
  std::unique_ptr<Rotor> m_ownRotor;
  std::unique_ptr<Radio> m_ownRadio;
  BusEngineLink m_busEngine;
  std::unique_ptr<Controller> m_controller;
  std::unique_ptr<platform::BusEndpoint> m_endpoint;
  QTimer m_timer;
};

}  // namespace corvan::helmsman::app
