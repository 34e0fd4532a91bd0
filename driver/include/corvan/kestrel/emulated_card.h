// SPDX-License-Identifier: GPL-3.0-or-later
// An emulated card for tests and the driver test programs: an A/D converter
// fed by a rotor model that turns while its direction lines are set, and two
// serial channels in the manner of a 2651 that record every byte written.
// Every call takes the card's own lock, so a test may look at it while the
// driver's timer thread ticks.
#pragma once

#include <corvan/kestrel/card.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace corvan::kestrel {

struct EmulatedCardOptions {
  double azimStepsPerSecond = 5.0;  // rotor speed in A/D steps
  double elevStepsPerSecond = 5.0;
  double azimStart = 128.0;  // start position in A/D steps
  double elevStart = 0.0;
  bool azimRisesRight = true;  // wiring: RIGHT raises the azimuth reading
  bool elevRisesUp = true;     // UP raises the elevation reading
  // Status reads a conversion takes before it reports done; -1: never done.
  int conversionPolls = 1;
};

class EmulatedCard final : public Card {
 public:
  // now gives the time in milliseconds that moves the rotor model.
  using ClockFn = std::function<std::uint64_t()>;
  explicit EmulatedCard(ClockFn now, EmulatedCardOptions options = {});

  bool open(std::uint16_t base, std::string& error) override;
  void close() override {}
  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

  // One write to a serial channel: the register select in force and the byte.
  struct ChannelWrite {
    std::uint8_t select;
    std::uint8_t value;
    bool operator==(const ChannelWrite&) const = default;
  };
  struct ChannelState {
    std::vector<ChannelWrite> writes;  // every write, oldest first
    std::vector<std::uint8_t> data;    // the bytes written to the data register
    std::uint8_t mode1 = 0, mode2 = 0, command = 0;
    int statusReads = 0;
  };
  ChannelState channel(int index) const;  // 0 = port A, 1 = port B
  void clearChannel(int index);
  // A transmitter that never reports ready.
  void setTransmitterStuck(int index, bool stuck);

  double rotorRaw(Axis axis) const;
  void setRotorRaw(Axis axis, double raw);
  void setStalled(Axis axis, bool stalled);
  void setConversionPolls(int polls);

  std::uint8_t latch() const;
  std::vector<std::uint8_t> latchWrites() const;  // the latest writes to the control latch
  std::size_t writeCount() const;                  // writes to any register since creation
  int statusPolls() const;                         // reads of the A/D status
  int conversions(Axis axis) const;                // conversions started per channel

 private:
  static constexpr std::size_t kHistory = 65536;  // recorded writes kept per list
  struct Channel {
    ChannelState state;
    bool modePointerSecond = false;
    bool stuck = false;
  };
  void advance();  // moves the rotor model to the present
  std::uint8_t sample(Axis axis) const;
  template <typename T>
  static void keep(std::vector<T>& list, const T& item);

  mutable std::mutex m_mutex;
  ClockFn m_now;
  EmulatedCardOptions m_options;
  std::uint64_t m_lastMs = 0;
  std::uint16_t m_base = 0x3E0;
  double m_raw[2];
  bool m_stalled[2] = {false, false};
  std::uint8_t m_latch = 0;
  std::deque<std::uint8_t> m_latchWrites;
  std::uint8_t m_select = 0;
  std::uint8_t m_result = 0;
  int m_pollsLeft = 0;
  int m_statusPolls = 0;
  int m_conversions[2] = {0, 0};
  std::size_t m_writes = 0;
  Channel m_channels[2];
};

}  // namespace corvan::kestrel
