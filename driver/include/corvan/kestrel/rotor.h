// SPDX-License-Identifier: GPL-3.0-or-later
// The rotor loop: samples the two position voltages every tick, converts
// them to degrees, starts and stops the direction lines to reach the
// commanded position, detects a stalled rotor and parks the antenna some
// time after the rotor is closed.
//
// Not locked itself: the driver calls every member with its one mutex held
// (the timer callback included), which stands for "interrupts disabled".
#pragma once

#include <corvan/kestrel/calibration.h>
#include <corvan/kestrel/card.h>
#include <corvan/kestrel/tick_source.h>

#include <cstdint>

namespace corvan::kestrel {

inline constexpr std::uint16_t kElevStalled = 0x1000;
inline constexpr std::uint16_t kAzimStalled = 0x2000;

inline constexpr std::uint32_t kIdlePeriodMs = 1000;
inline constexpr std::uint32_t kTrackingPeriodMs = 250;
inline constexpr std::uint32_t kParkUser = 1;  // user value of the park timer
inline constexpr int kConverterPolls = 1000;   // status reads before the result is taken anyway
inline constexpr int kStallTicks = 8;          // unchanged ticks tolerated; the next one stalls
inline constexpr int kStallWaitTicks = 60;     // ticks a stalled axis refuses commands
inline constexpr int kMaxParkSeconds = 65;

struct RotorSettings {
  std::uint16_t base = kDefaultBase;
  Calibration calibration;
  AxisSkews skew;
};

struct AxisPair {
  std::int16_t azim = 0;
  std::int16_t elev = 0;
  bool operator==(const AxisPair&) const = default;
};

class Rotor {
 public:
  Rotor(Card& card, TickSource& ticks) : m_card(card), m_ticks(ticks) {}

  // DRV_ENABLE: derives the calibration values, clears the positions, stops
  // both axes and starts the 1 s tick.
  void enable(const RotorSettings& settings);
  // DRV_DISABLE: kills the tick and a pending park, stops both axes.
  void disable();
  // ROTOR_OPEN: 250 ms ticks, commanded := current, tracking on; cancels a park.
  void open();
  // ROTOR_CLOSE: tracking off, 1 s ticks, park after ParkTime seconds (at
  // most 65), stall bits and their counters cleared, both axes stopped.
  void close();
  // ROTOR_SETPOS in whole degrees; the status word.
  std::uint16_t setPosition(std::int16_t azim, std::int16_t elev);
  // ROTOR_GETPOS: the current degrees; the status word.
  std::uint16_t position(AxisPair& degrees) const;
  // One tick; user value kParkUser makes it the park tick.
  void tick(std::uint32_t user);
  // A timer expiry: ticks unless the timer has been killed meanwhile.
  bool onTimer(std::uint32_t id, std::uint32_t user);

  // Runs both conversions now (for the calibration dialog).
  AxisPair sampleConverter();

  bool enabled() const { return m_enabled; }
  bool tracking() const { return m_tracking; }
  std::uint16_t status() const { return m_status; }
  AxisPair raw() const { return m_raw; }
  AxisPair current() const { return m_current; }
  AxisPair target() const { return m_target; }
  std::uint8_t latch() const { return m_latch; }
  const DerivedCalibration& derived() const { return m_derived; }

 private:
  struct AxisWatch {
    int lastChanged = 0;
    int unchanged = 0;
    int stallWait = 0;
  };
  enum class Way { RightOrUp, LeftOrDown };

  std::uint8_t readChannel(bool azimuth);
  void writeLatch();
  void startAzim(Way way);
  void startElev(Way way);
  void stopAzim();
  void stopElev();
  void command(std::int16_t azim, std::int16_t elev);
  void watchStall(AxisWatch& w, int raw, std::uint16_t bit, bool running);
  void killTimers();

  Card& m_card;
  TickSource& m_ticks;
  RotorSettings m_settings;
  DerivedCalibration m_derived;
  bool m_enabled = false;
  bool m_tracking = false;
  std::uint8_t m_latch = 0;
  AxisPair m_raw, m_current, m_commanded, m_target;
  std::uint16_t m_status = 0;
  AxisWatch m_azimWatch, m_elevWatch;
  std::uint32_t m_tickId = 0;
  std::uint32_t m_parkId = 0;
};

}  // namespace corvan::kestrel
