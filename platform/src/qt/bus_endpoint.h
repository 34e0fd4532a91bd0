// SPDX-License-Identifier: GPL-3.0-or-later
// The bus endpoint's state, shared by the server side (bus_server.cpp, which
// accepts and answers) and the client side (bus_client.cpp, whose waiting
// send serves this thread's endpoints meanwhile).
#pragma once

#include <corvan/platform/bus.h>

#include <QObject>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace corvan::platform {

namespace detail {

using Clock = std::chrono::steady_clock;

// Milliseconds until deadline, 0 when it has passed.
inline int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

struct Connection {
  int fd = -1;
  std::vector<std::uint8_t> in;
  QSocketNotifier* notifier = nullptr;
};

}  // namespace detail

struct BusEndpoint::Impl : std::enable_shared_from_this<BusEndpoint::Impl> {
  std::string windowClass;
  std::string title;
  Handler handler;
  std::string base;  // runtimeDir()/ep-...
  int listenFd = -1;
  bool registered = false;
  std::thread::id thread = std::this_thread::get_id();
  QObject* context = nullptr;
  QSocketNotifier* listenNotifier = nullptr;
  std::vector<std::shared_ptr<detail::Connection>> connections;
  std::deque<BusMessage> posted;
  bool drainScheduled = false;

  std::string socketPath() const { return base + ".sock"; }
  std::string idPath() const { return base + ".id"; }

  bool open();
  void close();
  void acceptAll();
  // Reads every connection with input waiting (answering, or dropping those
  // whose caller hung up), without waiting for the event loop's notices.
  void serveWaitingConnections();
  void readConnection(const std::shared_ptr<detail::Connection>& c);
  void dropConnection(const std::shared_ptr<detail::Connection>& c);
  void scheduleDrain();
  void drainOne();
};

namespace detail {

// This thread's registered endpoints: the ones a waiting sendMessage serves.
std::vector<std::shared_ptr<BusEndpoint::Impl>> ownEndpoints();

}  // namespace detail

}  // namespace corvan::platform
