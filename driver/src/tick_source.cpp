// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/tick_source.h>

#include <algorithm>
#include <chrono>

namespace corvan::kestrel {

namespace {
std::uint64_t steadyMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

ThreadTickSource::ThreadTickSource() = default;

ThreadTickSource::~ThreadTickSource() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void ThreadTickSource::setCallback(Callback cb) {
  std::unique_lock lock(m_mutex);
  if (std::this_thread::get_id() != m_thread.get_id()) m_idle.wait(lock, [this] { return !m_dispatching; });
  m_callback = std::move(cb);
}

std::uint32_t ThreadTickSource::start(std::uint32_t periodMs, bool periodic, std::uint32_t user) {
  std::lock_guard lock(m_mutex);
  if (periodic && periodMs == 0) periodMs = 1;
  std::uint32_t id = m_nextId++;
  if (m_nextId == 0) m_nextId = 1;
  m_timers[id] = Timer{periodMs, periodic, user, steadyMs() + periodMs};
  // The thread starts with the first timer, so a library that is only
  // loaded and asked about itself runs none.
  if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
  m_wake.notify_all();
  return id;
}

void ThreadTickSource::kill(std::uint32_t id) {
  std::lock_guard lock(m_mutex);
  m_timers.erase(id);
}

std::uint64_t ThreadTickSource::nowMs() const { return steadyMs(); }

void ThreadTickSource::run() {
  std::unique_lock lock(m_mutex);
  while (!m_stop) {
    auto next = std::min_element(m_timers.begin(), m_timers.end(), [](const auto& a, const auto& b) {
      return a.second.due < b.second.due;
    });
    if (next == m_timers.end()) {
      m_wake.wait(lock);
      continue;
    }
    std::uint64_t now = steadyMs();
    if (next->second.due > now) {
      m_wake.wait_for(lock, std::chrono::milliseconds(next->second.due - now));
      continue;
    }
    std::uint32_t id = next->first;
    std::uint32_t user = next->second.user;
    if (next->second.periodic) {
      // Keep the beat; after a long stall start again from now instead of
      // firing a burst of missed ticks.
      next->second.due += next->second.period;
      if (next->second.due <= now) next->second.due = now + next->second.period;
    } else {
      m_timers.erase(next);
    }
    Callback cb = m_callback;
    m_dispatching = true;
    lock.unlock();
    if (cb) cb(id, user);  // without our lock: the callback may start and kill timers
    lock.lock();
    m_dispatching = false;
    m_idle.notify_all();
  }
}

std::uint32_t VirtualTickSource::start(std::uint32_t periodMs, bool periodic, std::uint32_t user) {
  if (periodic && periodMs == 0) periodMs = 1;
  std::uint32_t id = m_nextId++;
  m_timers[id] = Timer{periodMs, periodic, user, m_nowMs + periodMs};
  return id;
}

void VirtualTickSource::advance(std::uint64_t ms) {
  std::uint64_t end = m_nowMs + ms;
  for (;;) {
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
      if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
        next = it;
    if (next == m_timers.end()) break;
    m_nowMs = std::max(m_nowMs, next->second.due);
    std::uint32_t id = next->first;
    std::uint32_t user = next->second.user;
    if (next->second.periodic)
      next->second.due += next->second.period;
    else
      m_timers.erase(next);
    if (m_callback) m_callback(id, user);
  }
  m_nowMs = end;
}

std::vector<VirtualTickSource::Info> VirtualTickSource::running() const {
  std::vector<Info> out;
  for (const auto& [id, t] : m_timers) out.push_back(Info{id, t.period, t.periodic, t.user, t.due});
  return out;
}

}  // namespace corvan::kestrel
