// SPDX-License-Identifier: GPL-3.0-or-later
// Window timers as the protocol code sees them: numbered timers with a period,
// started and killed by id, firing on the owner's event loop. Starting an id
// that runs already restarts it with the new period (SetTimer semantics).
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace corvan::platform {

class Timers {
 public:
  using Callback = std::function<void(int id)>;
  virtual ~Timers() = default;
  // Starts (or restarts) timer id firing every periodMs milliseconds.
  virtual bool start(int id, std::uint32_t periodMs) = 0;
  // Stops timer id; a timer that is not running is ignored.
  virtual void kill(int id) = 0;
  virtual bool isRunning(int id) const = 0;
  // Where expiries go; one callback for all ids, like WM_TIMER.
  void setCallback(Callback cb) { m_callback = std::move(cb); }

 protected:
  void fire(int id) {
    if (m_callback) m_callback(id);
  }

 private:
  Callback m_callback;
};

// A clock in milliseconds that tests can drive (see VirtualTimers).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t nowMs() const = 0;       // monotonic milliseconds
  virtual std::uint32_t unixTime() const = 0;    // seconds since 1970 UTC
};

// Timers and a clock in virtual time: nothing fires until advance() moves the
// clock; expiries then fire in time order (ties by id), each timer at most once
// per period crossed, as a busy Windows message queue would coalesce them.
class VirtualTimers final : public Timers, public Clock {
 public:
  explicit VirtualTimers(std::uint32_t unixStart = 1000000000u) : m_unixStart(unixStart) {}
  bool start(int id, std::uint32_t periodMs) override;
  void kill(int id) override;
  bool isRunning(int id) const override { return m_timers.count(id) != 0; }
  std::uint32_t period(int id) const;

  std::uint64_t nowMs() const override { return m_nowMs; }
  std::uint32_t unixTime() const override {
    return m_unixStart + static_cast<std::uint32_t>(m_nowMs / 1000);
  }

  // Moves virtual time forward by ms, firing every timer that expires on the way.
  void advance(std::uint64_t ms);
  // Fires timer id now if it runs (as a test's hand on the WM_TIMER).
  void fireNow(int id);

 private:
  struct Entry {
    std::uint32_t period;
    std::uint64_t due;
  };
  std::map<int, Entry> m_timers;
  std::uint64_t m_nowMs = 0;
  std::uint32_t m_unixStart;
};

// The real clock (steady clock for nowMs, system clock for unixTime).
class SystemClock final : public Clock {
 public:
  std::uint64_t nowMs() const override;
  std::uint32_t unixTime() const override;
};

}  // namespace corvan::platform
