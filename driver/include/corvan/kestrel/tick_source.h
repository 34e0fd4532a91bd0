// SPDX-License-Identifier: GPL-3.0-or-later
// The timers of the rotor loop: periodic and one-shot timers carrying a user
// value, delivered to one callback. ThreadTickSource runs them on a timer
// thread in real time; VirtualTickSource fires them only when a test moves
// its clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace corvan::kestrel {

class TickSource {
 public:
  using Callback = std::function<void(std::uint32_t id, std::uint32_t user)>;
  virtual ~TickSource() = default;
  // Where expiries go. Replacing it waits until a callback in progress on
  // another thread has returned, so the old target may go away afterwards.
  virtual void setCallback(Callback cb) = 0;
  // Starts a timer that fires after periodMs and, when periodic, every
  // periodMs after that. Its id is never 0 and never reused.
  virtual std::uint32_t start(std::uint32_t periodMs, bool periodic, std::uint32_t user) = 0;
  // Stops a timer; unknown ids are ignored. An expiry already on its way
  // may still arrive, so the receiver checks the id.
  virtual void kill(std::uint32_t id) = 0;
  // The time that timers run on, in milliseconds.
  virtual std::uint64_t nowMs() const = 0;
};

class ThreadTickSource final : public TickSource {
 public:
  ThreadTickSource();
  ~ThreadTickSource() override;
  ThreadTickSource(const ThreadTickSource&) = delete;
  ThreadTickSource& operator=(const ThreadTickSource&) = delete;

  void setCallback(Callback cb) override;
  std::uint32_t start(std::uint32_t periodMs, bool periodic, std::uint32_t user) override;
  void kill(std::uint32_t id) override;
  std::uint64_t nowMs() const override;

 private:
  struct Timer {
    std::uint32_t period;
    bool periodic;
    std::uint32_t user;
    std::uint64_t due;
  };
  void run();

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::map<std::uint32_t, Timer> m_timers;
  std::uint32_t m_nextId = 1;
  Callback m_callback;
  bool m_dispatching = false;
  bool m_stop = false;
  std::thread m_thread;  // started by the first start()
};

class VirtualTickSource final : public TickSource {
 public:
  void setCallback(Callback cb) override { m_callback = std::move(cb); }
  std::uint32_t start(std::uint32_t periodMs, bool periodic, std::uint32_t user) override;
  void kill(std::uint32_t id) override { m_timers.erase(id); }
  std::uint64_t nowMs() const override { return m_nowMs; }

  // Moves the clock forward by ms, firing every expiry on the way in time
  // order (ties by id).
  void advance(std::uint64_t ms);

  struct Info {
    std::uint32_t id;
    std::uint32_t period;
    bool periodic;
    std::uint32_t user;
    std::uint64_t due;
  };
  std::vector<Info> running() const;  // the timers that run, by id

 private:
  struct Timer {
    std::uint32_t period;
    bool periodic;
    std::uint32_t user;
    std::uint64_t due;
  };
  Callback m_callback;
  std::map<std::uint32_t, Timer> m_timers;
  std::uint32_t m_nextId = 1;
  std::uint64_t m_nowMs = 0;
};

}  // namespace corvan::kestrel
