// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/driver.h>
#include <corvan/kestrel/kestrel.h>

#include <cstdio>

namespace corvan::kestrel {

// Routes driver, rotor and radio messages to one of two rotor and radio pairs, one bound to the
// real ports and one to the emulated card. DRV_ENABLE picks the pair; until then rotor and radio
// operations answer KESTREL_UNSUPPORTED, though queries work. Messages, timer ticks and accessors
// share m_mutex, because the rotor and radio do no locking of their own. The private enable() and
// disable() expect the caller to hold it already.
std::int32_t DefDriverProc(std::uint32_t, std::uintptr_t, std::uint16_t, std::intptr_t,
                           std::intptr_t) {
  return 0;
}

namespace {
EmulatedCardOptions emulatorOptions(const EmulatorSettings& s) {
  EmulatedCardOptions o;
  o.azimStepsPerSecond = s.azimSpeed;
  o.elevStepsPerSecond = s.elevSpeed;
  o.azimStart = s.azimStart;
  o.elevStart = s.elevStart;
  return o;
}
}  // namespace

// The settings are loaded before the emulated card is built, since its speeds and start positions
// come from them. The emulator runs on the tick source's clock, so a virtual clock moves the rotor
// and the timers together. The tick source must outlive the driver, whose destructor still calls
// it.
Driver::Driver(platform::Profile ini, TickSource& ticks, PortAccess ports)
    : m_ini(std::move(ini)),
      m_ticks(ticks),
      m_config(loadConfig(m_ini)),
      m_emulated([source = &ticks] { return source->nowMs(); }, emulatorOptions(m_config.emulator)),
      m_ports(ports),
      m_rotorOnPorts(m_ports, ticks),
      m_rotorOnEmulated(m_emulated, ticks),
      m_radioOnPorts(m_ports),
      m_radioOnEmulated(m_emulated) {
  // Installed last, when the rotors a tick would reach exist.
  m_ticks.setCallback([this](std::uint32_t id, std::uint32_t user) { onTimer(id, user); });
}

Driver::~Driver() {
  {
    // The lock has to be released before setCallback below. That call waits for a running
    // callback, which may itself be waiting for m_mutex in onTimer, so holding the lock across it
    // would deadlock.
    std::lock_guard lock(m_mutex);
    disable();
  }
  // Waits for a tick in progress; after this no callback reaches us.
  m_ticks.setCallback(nullptr);
}

void Driver::onTimer(std::uint32_t id, std::uint32_t user) {
  std::lock_guard lock(m_mutex);
  // An expiry already on its way when the driver was disabled is dropped here; one from a killed
  // timer is sorted out by the rotor through its id.
  if (m_enabled) m_rotor->onTimer(id, user);
}

bool Driver::enable() {
  // Enabling twice succeeds without choosing a card again or restarting the rotor.
  if (m_enabled) return true;
  std::string error;
  Card* card = nullptr;
  char why[160] = "";
  // A non-empty why means the address is refused, and the ports are then not opened at all. The
  // emulator accepts whatever address is configured.
  if (m_config.card != CardBackend::Emulated && !cardBaseAllowed(m_config.base))
    std::snprintf(why, sizeof why, "I/O address 0x%03X is not one of the card's (0x%03X-0x%03X in steps of 4)",
                  m_config.base, kLowestBase, kHighestBase);
  switch (m_config.card) {
    case CardBackend::Ports:
      if (*why)
        error = why;
      else if (m_ports.open(m_config.base, error))
        card = &m_ports;
      break;
    case CardBackend::Emulated:
      m_emulated.open(m_config.base, error);
      card = &m_emulated;
      break;
    case CardBackend::Auto:
      if (!*why && m_ports.open(m_config.base, error)) {
        if (m_ports.looksPresent()) {
          card = &m_ports;
          // Leaves the switch, so the fallback to the emulator below is skipped.
          break;
        }
        std::snprintf(why, sizeof why, "no card answers at I/O address 0x%03X", m_config.base);
      } else if (!*why) {
        std::snprintf(why, sizeof why, "%s", error.c_str());
      }
      // Said out loud: the positions shown from here on are the emulator's.
      m_ports.close();
      std::fprintf(stderr, "kestrel: %s; using the emulated card (Card=Auto)\n", why);
      m_emulated.open(m_config.base, error);
      card = &m_emulated;
      break;
  }
  // Reached with the Ports setting alone, as Auto falls back to the emulator. The reason is kept
  // for lastError().
  if (!card) {
    m_lastError = error;
    std::fprintf(stderr, "kestrel: DRV_ENABLE failed: %s\n", error.c_str());
    return false;
  }
  m_lastError.clear();
  m_card = card;
  bool onPorts = card == &m_ports;
  // Rotor and radio must come from the same pair, so that both drive the chosen card.
  m_rotor = onPorts ? &m_rotorOnPorts : &m_rotorOnEmulated;
  m_radio = onPorts ? &m_radioOnPorts : &m_radioOnEmulated;
  m_rotor->enable(RotorSettings{m_config.base, m_config.calibration,
                                AxisSkews{m_config.azimSkew, m_config.elevSkew}});
  m_radio->enable(m_config.base, m_config.ports);
  m_enabled = true;
  return true;
}

void Driver::disable() {
  if (!m_enabled) return;
  m_rotor->disable();
  m_enabled = false;
}

std::int32_t Driver::driverProc(std::uint32_t driverId, std::uintptr_t driver,
                                std::uint16_t message, std::intptr_t lParam1,
                                std::intptr_t lParam2) {
  switch (message) {
    case DRV_LOAD:
    case DRV_OPEN:
    case DRV_CLOSE:
    case DRV_FREE:
    case DRV_QUERYCONFIGURE:
      return 1;
    case DRV_ENABLE: {
      std::lock_guard lock(m_mutex);
      return enable() ? 1 : 0;
    }
    case DRV_DISABLE: {
      std::lock_guard lock(m_mutex);
      disable();
      return 1;
    }
    case DRV_CONFIGURE: {
      // Not under the mutex: the dialog reads live values while it runs.
      SetupRunner runner;
      {
        std::lock_guard lock(m_mutex);
        runner = m_setup;
      }
      // The runner is a copy, so replacing it meanwhile does no harm. It can call config(),
      // setConfig() or readings(), each of which takes the mutex. Without a runner the answer is a
      // cancelled dialog.
      return runner ? runner(lParam1, *this) : DRVCNF_CANCEL;
    }
    case DRV_INSTALL:
    case DRV_REMOVE:
      return DRVCNF_RESTART;
    case KESTREL_DRV_QUERYEMULATED:
      // Takes the mutex itself, so it must not be held here.
      return usesEmulatedCard() ? 1 : 0;
    default:
      return DefDriverProc(driverId, driver, message, lParam1, lParam2);
  }
}

std::uint16_t Driver::rotorMessage(std::uint16_t unit, std::uint16_t message,
                                   std::uintptr_t lParam1, std::uintptr_t lParam2) {
  if (unit != 0) return KESTREL_BAD_UNIT;
  if (message == ROTOR_QUERY) return KESTREL_QUERY_ANSWER;
  if (message < ROTOR_OPEN || message > ROTOR_GETPOS) return KESTREL_UNSUPPORTED;
  std::lock_guard lock(m_mutex);
  if (!m_enabled) return KESTREL_UNSUPPORTED;  // no card, no loop yet
  switch (message) {
    case ROTOR_OPEN:
      m_rotor->open();
      return KESTREL_OK;
    case ROTOR_CLOSE:
      m_rotor->close();
      return KESTREL_OK;
    case ROTOR_SETPOS:
      // The low 16 bits are read as signed degrees: 0xFFF6 means -10.
      return m_rotor->setPosition(static_cast<std::int16_t>(lParam1 & 0xFFFF),
                                  static_cast<std::int16_t>(lParam2 & 0xFFFF));
    // After the range check this is the position request. Either pointer may be null, and that
    // axis is then not reported; a negative angle is stored as its 16-bit pattern.
    default: {
      AxisPair deg;
      std::uint16_t status = m_rotor->position(deg);
      if (auto* az = reinterpret_cast<std::uint16_t*>(lParam1)) *az = static_cast<std::uint16_t>(deg.azim);
      if (auto* el = reinterpret_cast<std::uint16_t*>(lParam2)) *el = static_cast<std::uint16_t>(deg.elev);
      return status;
    }
  }
}

std::uint16_t Driver::radioMessage(std::uint16_t unit, std::uint16_t message,
                                   std::uintptr_t lParam1, std::uintptr_t lParam2,
                                   std::uintptr_t lParam3) {
  if (unit != 0) return KESTREL_BAD_UNIT;
  if (message == RADIO_QUERY) return KESTREL_QUERY_ANSWER;
  if (message < RADIO_OPEN || message > RADIO_GETMODE) return KESTREL_UNSUPPORTED;
  std::lock_guard lock(m_mutex);
  if (!m_enabled) return KESTREL_UNSUPPORTED;
  switch (message) {
    case RADIO_OPEN: {
      // The band mask travels in the upper half of the low 32 bits: 0x01020000 gives 0x0102.
      auto mask = static_cast<std::uint16_t>((static_cast<std::uint32_t>(lParam3) >> 16) & 0xFFFF);
      // Definitions are looked up in the profile at each open, so the radio sees its current
      // contents. The lookup runs under the mutex held here.
      auto source = [this](std::string_view section, std::string_view key) {
        return m_ini.getString(section, key, "", 127);
      };
      return m_radio->open(mask, m_config.slots, source);
    }
    case RADIO_CLOSE:
      return m_radio->close();
    case RADIO_SETFREQ:
      return m_radio->setFrequency(static_cast<std::uint32_t>(lParam1),
                                   static_cast<std::uint32_t>(lParam2));
    case RADIO_SETMODE:
      return m_radio->setMode(static_cast<std::uint32_t>(lParam1), static_cast<std::uint32_t>(lParam2));
    case RADIO_GETFREQ:
      if (auto* rx = reinterpret_cast<std::uint32_t*>(lParam1)) *rx = m_radio->rxFrequency();
      if (auto* tx = reinterpret_cast<std::uint32_t*>(lParam2)) *tx = m_radio->txFrequency();
      return KESTREL_OK;
    default:
      if (auto* rx = reinterpret_cast<std::uint32_t*>(lParam1)) *rx = m_radio->rxMode();
      if (auto* tx = reinterpret_cast<std::uint32_t*>(lParam2)) *tx = m_radio->txMode();
      return KESTREL_OK;
  }
}

void Driver::trackerTick(std::uint32_t user) {
  std::lock_guard lock(m_mutex);
  if (m_enabled) m_rotor->tick(user);
}

void Driver::setSetupRunner(SetupRunner runner) {
  std::lock_guard lock(m_mutex);
  m_setup = std::move(runner);
}

Config Driver::config() const {
  std::lock_guard lock(m_mutex);
  return m_config;
}

// Replaces the copy in memory and writes nothing to the profile. A running rotor keeps its
// address, calibration and skews until the next enable; radio slots are used from the next
// RADIO_OPEN. Emulator settings were consumed by the constructor.
void Driver::setConfig(const Config& config) {
  std::lock_guard lock(m_mutex);
  m_config = config;
}

std::optional<Driver::Readings> Driver::readings() const {
  std::lock_guard lock(m_mutex);
  if (!m_enabled) return std::nullopt;
  return Readings{m_rotor->raw(), m_rotor->current(), m_rotor->status()};
}

// Holding the mutex keeps a timer tick from starting its own conversions in the middle of these.
std::optional<AxisPair> Driver::sampleConverter() {
  std::lock_guard lock(m_mutex);
  if (!m_enabled) return std::nullopt;
  return m_rotor->sampleConverter();
}

bool Driver::enabled() const {
  std::lock_guard lock(m_mutex);
  return m_enabled;
}

bool Driver::usesEmulatedCard() const {
  std::lock_guard lock(m_mutex);
  return m_enabled && m_card == &m_emulated;
}

// Empty after a successful enable, even when Auto fell back to the emulated card; that reason goes
// to stderr only.
std::string Driver::lastError() const {
  std::lock_guard lock(m_mutex);
  return m_lastError;
}

}  // namespace corvan::kestrel
