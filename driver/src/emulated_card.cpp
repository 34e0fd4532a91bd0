// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/emulated_card.h>

#include <algorithm>
#include <cmath>

namespace corvan::kestrel {

namespace {
// Simulates the card's registers, two serial channels and two rotor axes in memory. in() and out()
// decode a port as an offset from m_base. Nothing runs in the background: advance() moves the
// rotors by the clock time since its last call, under the latch bits that held meanwhile, so
// methods that change the latch or a rotor call it first, with m_mutex held. A strobe edge in
// out() fixes a sample, which in() reports as done after the configured number of busy polls.
int axisIndex(Axis a) { return a == Axis::Azimuth ? 0 : 1; }
double clampRaw(double v) { return std::clamp(v, 0.0, 255.0); }
}  // namespace

EmulatedCard::EmulatedCard(ClockFn now, EmulatedCardOptions options)
    : m_now(std::move(now)), m_options(options) {
  m_raw[0] = clampRaw(options.azimStart);
  m_raw[1] = clampRaw(options.elevStart);
  // Reads m_now because the parameter has been moved from. Without a clock, time stays at 0 and
  // the motors never move.
  m_lastMs = m_now ? m_now() : 0;
}

bool EmulatedCard::open(std::uint16_t base, std::string&) {
  std::lock_guard lock(m_mutex);
  advance();
  // Only the base changes; latch, rotor positions and recorded writes carry over a reopen.
  m_base = base;
  return true;
}

template <typename T>
void EmulatedCard::keep(std::vector<T>& list, const T& item) {
  // Long runs (a test program left open) must not grow without end.
  if (list.size() >= kHistory) list.erase(list.begin(), list.begin() + kHistory / 2);
  // Dropping half at once, not one entry per call, keeps the costly shift at the front of the
  // vector rare.
  list.push_back(item);
}

void EmulatedCard::advance() {
  std::uint64_t now = m_now ? m_now() : m_lastMs;
  // A clock that stands still or steps back moves nothing, and m_lastMs stays, so motion resumes
  // once the clock passes the old time.
  if (now <= m_lastMs) return;
  double seconds = static_cast<double>(now - m_lastMs) / 1000.0;
  m_lastMs = now;

  bool right = m_latch & kLatchAzimRight, left = m_latch & kLatchAzimLeft;
  // Azimuth needs the enable bit and exactly one direction bit; both directions together cancel
  // out.
  if ((m_latch & kLatchAzimEnable) && right != left && !m_stalled[0]) {
    double way = (right == m_options.azimRisesRight) ? 1.0 : -1.0;
    // Fractions are kept, so short intervals add up: 10 steps per second over 500 ms adds 5.0.
    m_raw[0] = clampRaw(m_raw[0] + way * m_options.azimStepsPerSecond * seconds);
  }
  bool up = m_latch & kLatchElevUp, down = m_latch & kLatchElevDown;
  if (up != down && !m_stalled[1]) {
    double way = (up == m_options.elevRisesUp) ? 1.0 : -1.0;
    m_raw[1] = clampRaw(m_raw[1] + way * m_options.elevStepsPerSecond * seconds);
  }
}

std::uint8_t EmulatedCard::sample(Axis axis) const {
  // m_raw is held within 0 to 255, so the rounded value fits a byte; 127.5 becomes 128.
  return static_cast<std::uint8_t>(std::lround(m_raw[axisIndex(axis)]));
}

std::uint8_t EmulatedCard::in(std::uint16_t port) {
  std::lock_guard lock(m_mutex);
  advance();
  // A port below the base wraps to a high offset instead of going negative: 0x2FF with base 0x300
  // gives 0xFFFF.
  std::uint16_t reg = static_cast<std::uint16_t>(port - m_base);
  switch (reg) {
    case kControlRegister: {
      ++m_statusPolls;
      // With conversionPolls at 2, two reads return 0x00 and the third and later ones 0x01.
      if (m_pollsLeft > 0) {
        --m_pollsLeft;
        return 0x00;
      }
      return m_pollsLeft == 0 ? 0x01 : 0x00;  // negative: never finishes
    }
    case kConverterRegister:
      // The sample was stored at the strobe edge, so a read before the done bit returns it too.
      return m_result;
    case kChannelA:
    case kChannelB: {
      Channel& ch = m_channels[reg - kChannelA];
      switch (m_select) {
        case kSelectStatus: {
          ++ch.state.statusReads;
          bool ready = (ch.state.command & 0x01) && !ch.stuck;  // TxEN
          return ready ? 0x05 : 0x00;                           // TxRDY, TxEMT
        }
        case kSelectCommand:
          ch.modePointerSecond = false;  // reading the command register resets the mode pointer
          return ch.state.command;
        case kSelectMode: {
          // Mode accesses alternate between mode1 and mode2; reads and writes share one pointer.
          std::uint8_t v = ch.modePointerSecond ? ch.state.mode2 : ch.state.mode1;
          ch.modePointerSecond = !ch.modePointerSecond;
          return v;
        }
        default:
          return 0x00;  // receiver off, nothing received
      }
    }
    default:
      return 0xFF;
  }
}

void EmulatedCard::out(std::uint16_t port, std::uint8_t value) {
  std::lock_guard lock(m_mutex);
  advance();
  ++m_writes;
  std::uint16_t reg = static_cast<std::uint16_t>(port - m_base);
  switch (reg) {
    case kControlRegister: {
      // The old value is needed because a strobe shows only as a change from set to clear.
      std::uint8_t before = m_latch;
      m_latch = value;
      if (m_latchWrites.size() >= kHistory) m_latchWrites.pop_front();
      m_latchWrites.push_back(value);
      // The falling edge of the strobe starts a conversion of the selected input.
      if ((before & kLatchStrobe) == kLatchStrobe && (value & kLatchStrobe) == 0) {
        Axis axis = (value & kLatchAzimChannel) ? Axis::Azimuth : Axis::Elevation;
        ++m_conversions[axisIndex(axis)];
        m_result = sample(axis);
        m_pollsLeft = m_options.conversionPolls;
      }
      break;
    }
    case kSelectRegister:
      m_select = value & 0x03;
      break;
    case kChannelA:
    case kChannelB: {
      Channel& ch = m_channels[reg - kChannelA];
      // Logged with the selection in force, before the switch, so writes that have no other effect
      // are recorded too.
      keep(ch.state.writes, ChannelWrite{m_select, value});
      switch (m_select) {
        case kSelectData:
          keep(ch.state.data, value);
          break;
        case kSelectMode:
          (ch.modePointerSecond ? ch.state.mode2 : ch.state.mode1) = value;
          ch.modePointerSecond = !ch.modePointerSecond;
          break;
        case kSelectCommand:
          ch.state.command = value;
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
}

EmulatedCard::ChannelState EmulatedCard::channel(int index) const {
  std::lock_guard lock(m_mutex);
  if (index < 0 || index > 1) return {};
  return m_channels[index].state;
}

// Clears the records only; the command and mode bytes and the mode pointer stay as programmed.
void EmulatedCard::clearChannel(int index) {
  std::lock_guard lock(m_mutex);
  if (index < 0 || index > 1) return;
  m_channels[index].state.writes.clear();
  m_channels[index].state.data.clear();
  m_channels[index].state.statusReads = 0;
}

void EmulatedCard::setTransmitterStuck(int index, bool stuck) {
  std::lock_guard lock(m_mutex);
  if (index >= 0 && index <= 1) m_channels[index].stuck = stuck;
}

double EmulatedCard::rotorRaw(Axis axis) const {
  std::lock_guard lock(m_mutex);
  // The stored position is only as fresh as the last advance(), so even this const reader has to
  // move the state on.
  const_cast<EmulatedCard*>(this)->advance();
  return m_raw[axisIndex(axis)];
}

void EmulatedCard::setRotorRaw(Axis axis, double raw) {
  std::lock_guard lock(m_mutex);
  // Time already elapsed must be applied to the old position, or the next advance() would add it
  // to the new one.
  advance();
  m_raw[axisIndex(axis)] = clampRaw(raw);
}

void EmulatedCard::setStalled(Axis axis, bool stalled) {
  std::lock_guard lock(m_mutex);
  advance();
  m_stalled[axisIndex(axis)] = stalled;
}

void EmulatedCard::setConversionPolls(int polls) {
  std::lock_guard lock(m_mutex);
  // Takes effect at the next strobe; a conversion under way keeps its remaining count.
  m_options.conversionPolls = polls;
}

std::uint8_t EmulatedCard::latch() const {
  std::lock_guard lock(m_mutex);
  return m_latch;
}

std::vector<std::uint8_t> EmulatedCard::latchWrites() const {
  std::lock_guard lock(m_mutex);
  return {m_latchWrites.begin(), m_latchWrites.end()};
}

std::size_t EmulatedCard::writeCount() const {
  std::lock_guard lock(m_mutex);
  return m_writes;
}

int EmulatedCard::statusPolls() const {
  std::lock_guard lock(m_mutex);
  return m_statusPolls;
}

int EmulatedCard::conversions(Axis axis) const {
  std::lock_guard lock(m_mutex);
  return m_conversions[axisIndex(axis)];
}

}  // namespace corvan::kestrel
