// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/timers.h>

#include <chrono>
#include <limits>

namespace corvan::platform {

bool VirtualTimers::start(int id, std::uint32_t periodMs) {
  // SetTimer with 0 still fires (at the system's shortest period).
  if (periodMs == 0) periodMs = 1;
  m_timers[id] = Entry{periodMs, m_nowMs + periodMs};
  return true;
}

void VirtualTimers::kill(int id) { m_timers.erase(id); }

std::uint32_t VirtualTimers::period(int id) const {
  auto it = m_timers.find(id);
  return it == m_timers.end() ? 0 : it->second.period;
}

void VirtualTimers::advance(std::uint64_t ms) {
  const std::uint64_t target = m_nowMs + ms;
  for (;;) {
    // The earliest expiry not after target; std::map order breaks ties by id.
    int nextId = 0;
    std::uint64_t nextDue = std::numeric_limits<std::uint64_t>::max();
    for (const auto& [id, e] : m_timers) {
      if (e.due <= target && e.due < nextDue) {
        nextDue = e.due;
        nextId = id;
      }
    }
    if (nextDue == std::numeric_limits<std::uint64_t>::max()) break;
    m_nowMs = nextDue;
    Entry& e = m_timers[nextId];
    e.due += e.period;
    // The callback may kill or restart any timer, this one included; the map
    // is searched afresh on every round.
    fire(nextId);
  }
  m_nowMs = target;
}

void VirtualTimers::fireNow(int id) {
  if (isRunning(id)) fire(id);
}

std::uint64_t SystemClock::nowMs() const {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t SystemClock::unixTime() const {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace corvan::platform
