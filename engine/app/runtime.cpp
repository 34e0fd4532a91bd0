// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/runtime.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <corvan/platform/comm.h>
#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/reaper.h>

#include "broadcast/program_messages.h"
#include "app/dialogs/engine_dialogs.h"
#include "app/pool_driver.h"
#include "app/service_notify.h"
#include "core/events.h"
#include "link/serial.h"

namespace corvan::engine::app {

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char c = 1;
  // Only async-signal-safe work here: the loop reads the pipe.
  [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

}  // namespace

bool handOverToRunningInstance() {
  auto running = platform::findWindow(kWindowClass);
  if (!running) return false;
  platform::BusMessage m;
  m.msg = kActivateMessage;
  m.wParam = 1;
  platform::postMessage(*running, m);
  return true;
}

EngineRuntime::EngineRuntime(EngineSink& sink, EngineHost& host, QObject* parent)
    : QObject(parent),
      m_feed(std::make_unique<LiveFeedSink>(sink, platform::runtimeDir())),
      m_modules(makeEngineModules()),
      m_timers(this) {
  EngineWiring w{*m_feed,
                 host,
                 m_timers,
                 m_clock,
                 platform::corvanIni(),
                 platform::openComm,
                 m_modules->reception(),
                 m_modules->requests(),
                 m_modules->services()};
  m_engine = std::make_unique<Engine>(std::move(w));
  m_modules->attach(*m_engine);
  m_feed->watch(*m_engine);
  // Cabinet, Quill, Postie and the sound player end on their own; each is
  // reaped then instead of waiting as a zombie for the engine's end.
  new platform::ChildReaper(this);
  m_timers.setCallback([this](int id) { onTimer(*m_engine, id); });
}

EngineRuntime::~EngineRuntime() {
  m_pool.reset();
  m_notifier.reset();
  if (m_signals) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
  }
}

void EngineRuntime::start(const std::string& commandLine) {
  m_endpoint = std::make_unique<platform::BusEndpoint>(
      kWindowClass, "TAVO", [this](const platform::BusMessage& m) { return onBusMessage(m); });
  startEngine(*m_engine, commandLine);
  // The pool joins once the station runs on its own; it never holds it up.
  if (!m_engine->settings.network.broker.empty()) {
    m_pool = std::make_unique<PoolDriver>(*m_engine, this);
    if (!m_pool->start()) m_pool.reset();
  }
}

void EngineRuntime::postClose() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        notifyStopping();
        if (m_pool) m_pool->stop();
        onClose(*m_engine);
      },
      Qt::QueuedConnection);
}

void EngineRuntime::setTitle(const std::string& title) {
  if (m_endpoint) m_endpoint->setTitle(title);
}

void EngineRuntime::attachPort(platform::CommPort& port) {
  m_notifier = std::make_unique<platform::CommNotifier>(port, 10);
  connect(m_notifier.get(), &platform::CommNotifier::readable, this, [this] { onReceiveNotice(*m_engine); });
  connect(m_notifier.get(), &platform::CommNotifier::deviceLost, this, [this] { portLost(*m_engine); });
  m_feed->refresh();
}

void EngineRuntime::detachPort() {
  // The notice that reported the loss may be running right now: the notifier
  // goes when the loop next turns.
  if (m_notifier) {
    m_notifier->stop();
    m_notifier.release()->deleteLater();
  }
}

void EngineRuntime::catchTerminationSignals() {
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_signals = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
  connect(m_signals, &QSocketNotifier::activated, this, [this] {
    char buf[16];
    while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
    }
    // One close; a second signal during the shut-down changes nothing.
    if (!m_closePosted) {
      m_closePosted = true;
      postClose();
    }
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

std::int32_t EngineRuntime::onBusMessage(const platform::BusMessage& m) {
  switch (m.msg) {
    case platform::WM_CLOSE:
      postClose();
      return 0;
    case kActivateMessage:
      emit activateRequested();
      return 0;
    case platform::WM_USER + 1014:  // the current satellite number
      return m_engine->core.satellite;
    case platform::WM_USER + 1006:  // the browser's texts for a File Information window
      return dialogs::deliverFileInformation(m.wParam, m.lParam, m.payload) ? 1 : 0;
    default:
      // The request table, the directory store, uploads and requests.
      return handleProgramMessage(*m_engine, m.msg, m.wParam, m.lParam).value_or(0);
  }
}

}  // namespace corvan::engine::app
