// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime.h"

#include <corvan/helmsman/skybus_devices.h>
#include <corvan/shared/messages.h>

#include <algorithm>
#include <chrono>

namespace corvan::helmsman::app {

namespace {

// Runs the controller from two sources, a timer and bus messages, both stamped with the same
// adjustable clock. After either one the changed signal tells listeners to read the controller
// again. Devices passed in are used as they are, and missing ones are replaced by Skybus devices
// that the runtime owns. start() must come before ticks or messages can arrive, and stop() cuts
// both off before it ends tracking.
double wallClock() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

constexpr std::string_view kEngineClass = "TAVO:MAIN";

}  // namespace

// m_startAt falls back on m_start, which works because m_start is declared, and so initialised,
// first.
Clock::Clock(std::optional<double> from, double speed)
    : m_start(wallClock()), m_startAt(from.value_or(m_start)), m_speed(speed) {}

// Only the time elapsed since construction is scaled: at speed 10, 6 wall seconds move the clock
// on by 60.
double Clock::now() const { return m_startAt + (wallClock() - m_start) * m_speed; }

// Looks the engine up afresh on each call, so an engine started or ended meanwhile is noticed. The
// message is sent, not posted, because its result is the satellite number.
int BusEngineLink::currentSatellite() {
  const auto engine = platform::findWindow(kEngineClass);
  if (!engine) return -1;
  platform::BusMessage m;
  m.msg = shared::messages::kCurrentSatellite;
  return platform::sendMessage(*engine, m);
}

bool BusEngineLink::changeSatellite(int satellite) {
  const auto engine = platform::findWindow(kEngineClass);
  if (!engine) return false;
  platform::BusMessage m;
  m.msg = shared::messages::kChangeSatellite;
  m.wParam = static_cast<std::uint32_t>(satellite);
  // Posted: the engine's shut-down of the old session takes its time.
  return platform::postMessage(*engine, m);
}

Runtime::Runtime(HelmsmanSettings settings, LogSink& log, std::optional<double> from, double speed, Rotor* rotor,
                 Radio* radio, EngineLink* engine)
    : m_clock(from, speed) {
  if (!rotor) {
    m_ownRotor = std::make_unique<SkybusRotor>();
    rotor = m_ownRotor.get();
  }
  if (!radio) {
    m_ownRadio = std::make_unique<SkybusRadio>();
    radio = m_ownRadio.get();
  }
  // The controller gets plain pointers; the owned devices and m_busEngine are declared before it
  // in the class and so outlive it.
  m_controller = std::make_unique<Controller>(std::move(settings), log, rotor, radio, engine ? engine : &m_busEngine);
  // One step a second of the clock's own time.
  m_timer.setInterval(std::max(10, static_cast<int>(1000.0 / std::max(1.0, speed))));
  connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

Runtime::~Runtime() { stop(); }

bool Runtime::start() {
  // Checked before the controller starts, so a second instance returns without opening rotor or
  // radio.
  if (platform::findWindow(kWindowClass)) return false;  // one Helmsman per user
  m_controller->start(now());
  m_endpoint = std::make_unique<platform::BusEndpoint>(
      std::string(kWindowClass), std::string(kWindowClass), [this](const platform::BusMessage& m) {
        const std::int32_t r = m_controller->handleMessage(m.msg, m.wParam, now());
        emit changed();
        return r;
      });
  // A first step at once, so that listeners need not wait a whole timer interval.
  tick();
  m_timer.start();
  return m_endpoint->isRegistered();
}

// Timer and endpoint go first, so no step or message reaches the controller once it has stopped.
// The destructor calls this again after an explicit stop.
void Runtime::stop() {
  m_timer.stop();
  m_endpoint.reset();
  if (m_controller) m_controller->stop();
}

void Runtime::tick() {
  m_controller->tick(now());
  emit changed();
}

}  // namespace corvan::helmsman::app
