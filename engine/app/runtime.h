// SPDX-License-Identifier: GPL-3.0-or-later
// One engine on the Qt event loop: its timers, the clock, the port's read
// notices, the bus endpoint "TAVO:MAIN" and SIGTERM/SIGINT. The window and
// the headless runner each make one and supply the sink and the host.
#pragma once

#include "core/engine.h"
#include "app/live_feed.h"
#include "app/modules.h"

#include <QObject>

#include <memory>
#include <string>

#include <corvan/platform/bus.h>
#include <corvan/platform/comm_notifier.h>
#include <corvan/platform/qt_timers.h>
#include <corvan/platform/timers.h>


class QSocketNotifier;

namespace corvan::engine::app {

class PoolDriver;

inline constexpr const char* kWindowClass = "TAVO:MAIN";
// Sent by a second start to the running one: show and focus the window.
inline constexpr std::uint32_t kActivateMessage = 0x0006;  // WM_ACTIVATE

// A second start: when a "TAVO:MAIN" endpoint exists it is told to come to
// the front and true is returned (the caller exits with 0).
bool handOverToRunningInstance();

class EngineRuntime final : public QObject {
  Q_OBJECT
 public:
  EngineRuntime(EngineSink& sink, EngineHost& host, QObject* parent = nullptr);
  ~EngineRuntime() override;

  Engine& engine() { return *m_engine; }

  // Registers on the bus and runs the engine's start-up.
  void start(const std::string& commandLine);
  // PostMessage(WM_CLOSE): the close runs on the next loop turn.
  void postClose();
  // SetWindowText as the bus sees it.
  void setTitle(const std::string& title);
  // The engine's host calls these for the port's lifecycle.
  void attachPort(platform::CommPort& port);
  void detachPort();
  // Ends on SIGTERM and SIGINT as on WM_CLOSE.
  void catchTerminationSignals();

 signals:
  // Another start asked this one to come to the front.
  void activateRequested();

 private:
  std::int32_t onBusMessage(const platform::BusMessage& message);

  // Declared first: the engine reports through it until its end.
  std::unique_ptr<LiveFeedSink> m_feed;
  std::unique_ptr<EngineModules> m_modules;
  platform::QtTimers m_timers;
  platform::SystemClock m_clock;
  std::unique_ptr<Engine> m_engine;
  std::unique_ptr<platform::BusEndpoint> m_endpoint;
  std::unique_ptr<platform::CommNotifier> m_notifier;
  std::unique_ptr<PoolDriver> m_pool;  // with [Network] Broker set
  QSocketNotifier* m_signals = nullptr;
  bool m_closePosted = false;
};

}  // namespace corvan::engine::app
