// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/rotor.h>

#include <algorithm>
#include <cstdlib>

namespace corvan::kestrel {

// Drives the two rotor motors with a timer-polled loop working in raw converter counts. command()
// turns degrees into target counts and starts motors; tick() samples the converter, updates the
// degrees and stops motors at the target or on a stall. Both work on m_latch, the copy of the
// card's control register, and a change reaches the card only through writeLatch(). enable() must
// come first, as it stores the settings and derives the calibration; open() and close() switch
// between the tracking and idle tick periods, and close() also schedules the park move.
void Rotor::writeLatch() { m_card.out(m_settings.base + kControlRegister, m_latch); }

// One conversion: the three-write strobe on the chosen input, then a bounded
// wait for the done bit. A converter that never finishes is read anyway.
std::uint8_t Rotor::readChannel(bool azimuth) {
  if (azimuth)
    m_latch |= kLatchAzimChannel;
  else
    m_latch &= static_cast<std::uint8_t>(~(kLatchStrobe | kLatchAzimChannel));
  // Selects the input before the strobe. The strobe bit is added only to the next value written,
  // never kept in m_latch, so the writeLatch() after it produces the falling edge that starts the
  // conversion.
  writeLatch();
  m_card.out(m_settings.base + kControlRegister, m_latch | kLatchStrobe);
  writeLatch();
  for (int i = 0; i < kConverterPolls; ++i)
    if (m_card.in(m_settings.base + kControlRegister) & 0x01) break;
  // Cleared in the copy only; the card sees it with the next latch write.
  if (azimuth) m_latch &= static_cast<std::uint8_t>(~kLatchAzimChannel);
  return m_card.in(m_settings.base + kConverterRegister);
}

AxisPair Rotor::sampleConverter() {
  m_raw.elev = readChannel(false);
  m_raw.azim = readChannel(true);
  return m_raw;
}

void Rotor::stopAzim() {
  m_latch &= static_cast<std::uint8_t>(~(kLatchAzimRight | kLatchAzimLeft | kLatchAzimEnable));
  writeLatch();
}

void Rotor::stopElev() {
  m_latch &= static_cast<std::uint8_t>(~(kLatchElevUp | kLatchElevDown));
  writeLatch();
}

void Rotor::startAzim(Way way) {
  std::uint8_t bit = way == Way::RightOrUp ? kLatchAzimRight : kLatchAzimLeft;
  std::uint8_t other = way == Way::RightOrUp ? kLatchAzimLeft : kLatchAzimRight;
  if (m_latch & bit) return;
  // Reversing first sends a latch with both directions off, so the two bits are never set
  // together.
  if (m_latch & other) stopAzim();
  m_latch |= bit | kLatchAzimEnable;
  writeLatch();
}

void Rotor::startElev(Way way) {
  std::uint8_t bit = way == Way::RightOrUp ? kLatchElevUp : kLatchElevDown;
  std::uint8_t other = way == Way::RightOrUp ? kLatchElevDown : kLatchElevUp;
  if (m_latch & bit) return;
  if (m_latch & other) stopElev();
  m_latch |= bit;
  writeLatch();
}

void Rotor::killTimers() {
  if (m_tickId) m_ticks.kill(m_tickId);
  if (m_parkId) m_ticks.kill(m_parkId);
  m_tickId = m_parkId = 0;
}

void Rotor::enable(const RotorSettings& settings) {
  killTimers();
  m_settings = settings;
  m_derived = deriveCalibration(settings.calibration);
  m_current = m_commanded = AxisPair{};
  // Until the first tick reads the converter, the readings are those of 0/0.
  m_raw.azim = azimuthTarget(0, settings.calibration, m_derived, settings.skew);
  m_raw.elev = elevationTarget(0, settings.calibration, m_derived, settings.skew);
  // Target equals reading, so no move is pending after enabling.
  m_target = m_raw;
  m_azimWatch = AxisWatch{m_raw.azim, 0, 0};
  m_elevWatch = AxisWatch{m_raw.elev, 0, 0};
  m_status = 0;
  m_tracking = false;
  m_latch = 0;
  // The two stops also write the cleared latch to the card, which turns off a motor left running.
  stopAzim();
  stopElev();
  m_tickId = m_ticks.start(kIdlePeriodMs, true, 0);
  m_enabled = true;
}

void Rotor::disable() {
  killTimers();
  m_tracking = false;
  stopAzim();
  stopElev();
  m_enabled = false;
}

void Rotor::open() {
  killTimers();
  m_tickId = m_ticks.start(kTrackingPeriodMs, true, 0);
  // At rest, tick() reports the commanded position while tracking, so an old command must not show
  // up before the first new one.
  m_commanded = m_current;
  m_tracking = true;
}

void Rotor::close() {
  m_tracking = false;
  killTimers();
  m_tickId = m_ticks.start(kIdlePeriodMs, true, 0);
  // Clamped before the cast, since a negative parkTime would become a huge unsigned delay.
  int seconds = std::clamp<int>(m_settings.calibration.parkTime, 0, kMaxParkSeconds);
  m_parkId = m_ticks.start(static_cast<std::uint32_t>(seconds) * 1000u, false, kParkUser);
  // Clearing the stall lets the park command start the motor at once instead of waiting out the
  // stall count.
  if (m_status & kElevStalled) {
    m_status &= static_cast<std::uint16_t>(~kElevStalled);
    m_elevWatch.unchanged = m_elevWatch.stallWait = 0;
  }
  if (m_status & kAzimStalled) {
    m_status &= static_cast<std::uint16_t>(~kAzimStalled);
    m_azimWatch.unchanged = m_azimWatch.stallWait = 0;
  }
  stopAzim();
  stopElev();
}

void Rotor::command(std::int16_t azim, std::int16_t elev) {
  const Calibration& c = m_settings.calibration;
  m_commanded = AxisPair{azim, elev};
  m_target.azim = azimuthTarget(azim, c, m_derived, m_settings.skew);
  m_target.elev = elevationTarget(elev, c, m_derived, m_settings.skew);

  // A motor starts only when the error exceeds the dead band, and a stalled
  // axis waits out its stall-wait count first.
  if (m_derived.azimCalibrated() &&
      (m_azimWatch.stallWait == 0 || m_azimWatch.stallWait > kStallWaitTicks)) {
    // Example with azimSense true, reading 100 and dead band 3: targets from 104 up start right,
    // targets from 96 down start left, and 97 to 103 start nothing.
    int cur = m_raw.azim, tgt = m_target.azim, band = c.azimDeadBandDec;
    bool above = tgt > cur + band;
    bool below = cur >= band && tgt < cur - band;
    // With azimSense false the reading falls as the rotor turns right, so the two tests swap.
    if (m_derived.azimSense ? above : below)
      startAzim(Way::RightOrUp);
    else if (m_derived.azimSense ? below : above)
      startAzim(Way::LeftOrDown);
  }
  if (m_derived.elevCalibrated() &&
      (m_elevWatch.stallWait == 0 || m_elevWatch.stallWait > kStallWaitTicks)) {
    int cur = m_raw.elev, tgt = m_target.elev, band = c.elevDeadBandDec;
    bool above = tgt > cur + band;
    bool below = cur >= band && tgt < cur - band;
    if (m_derived.elevSense ? above : below)
      startElev(Way::RightOrUp);
    else if (m_derived.elevSense ? below : above)
      startElev(Way::LeftOrDown);
  }
}

std::uint16_t Rotor::setPosition(std::int16_t azim, std::int16_t elev) {
  command(azim, elev);
  return m_status;
}

std::uint16_t Rotor::position(AxisPair& degrees) const {
  degrees = m_current;
  return m_status;
}

void Rotor::watchStall(AxisWatch& w, int raw, std::uint16_t bit, bool running) {
  if (!running) return;
  // A flicker of one count is not motion, but slow movement adds up because lastChanged stays put:
  // 100, 101, 102 counts as moved at 102.
  if (std::abs(raw - w.lastChanged) > 1) {
    w.lastChanged = raw;
    w.unchanged = 0;
    w.stallWait = 0;
    m_status &= static_cast<std::uint16_t>(~bit);
  } else if (++w.unchanged > kStallTicks) {
    m_status |= bit;
    if (bit == kElevStalled)
      stopElev();
    else
      stopAzim();
    w.unchanged = 0;
    // tick() raises this to 1 straight afterwards, and command() then refuses the axis until the
    // count passes kStallWaitTicks.
    w.stallWait = 0;
  }
}

void Rotor::tick(std::uint32_t user) {
  const Calibration& c = m_settings.calibration;
  // Sampled first, so that the park command, stall watch and stop tests below all use the same
  // fresh reading.
  sampleConverter();
  m_current.azim = azimuthDegrees(m_raw.azim, c, m_derived, m_settings.skew);
  m_current.elev = elevationDegrees(m_raw.elev, c, m_derived, m_settings.skew);

  if (user == kParkUser) {
    command(c.parkAzim, c.parkElev);
    if (m_parkId) m_ticks.kill(m_parkId);
    // With the id cleared, onTimer() rejects a park event that arrives late.
    m_parkId = 0;
  }

  watchStall(m_elevWatch, m_raw.elev, kElevStalled, m_latch & (kLatchElevUp | kLatchElevDown));
  watchStall(m_azimWatch, m_raw.azim, kAzimStalled, m_latch & (kLatchAzimRight | kLatchAzimLeft));
  // Saturating: the count only has to pass the stall-wait limit.
  if ((m_status & kElevStalled) && m_elevWatch.stallWait < 10000) ++m_elevWatch.stallWait;
  if ((m_status & kAzimStalled) && m_azimWatch.stallWait < 10000) ++m_azimWatch.stallWait;

  // Stop within one step of the target, approached from either side.
  int cur = m_raw.azim, tgt = m_target.azim;
  if (m_latch & kLatchAzimRight) {
    // With a rising reading and target 120 the motor stops at 119 or anywhere beyond, so a target
    // passed between two ticks still stops it.
    if (m_derived.azimSense ? cur >= tgt - 1 : cur <= tgt + 1) stopAzim();
  } else if (m_latch & kLatchAzimLeft) {
    if (m_derived.azimSense ? cur <= tgt + 1 : cur >= tgt - 1) stopAzim();
  } else {
    stopAzim();
    // Hides the small error the dead band leaves. A stalled axis also reports its commanded
    // position, so a stall shows only in the status bits.
    if (m_tracking) m_current.azim = m_commanded.azim;
  }

  cur = m_raw.elev;
  tgt = m_target.elev;
  if (m_latch & kLatchElevUp) {
    if (m_derived.elevSense ? cur >= tgt - 1 : cur <= tgt + 1) stopElev();
  } else if (m_latch & kLatchElevDown) {
    if (m_derived.elevSense ? cur <= tgt + 1 : cur >= tgt - 1) stopElev();
  } else {
    stopElev();
    if (m_tracking) m_current.elev = m_commanded.elev;
  }
}

bool Rotor::onTimer(std::uint32_t id, std::uint32_t user) {
  // Id 0 means no timer and both members may hold it, so it is refused first. Events from killed
  // timers no longer match and are ignored.
  if (id == 0 || (id != m_tickId && id != m_parkId)) return false;
  tick(user);
  return true;
}

}  // namespace corvan::kestrel
