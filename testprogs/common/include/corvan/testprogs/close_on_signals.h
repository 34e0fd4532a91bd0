// SIGTERM and SIGINT end a test program as closing its window does: the
// signal becomes a byte on a socket pair that the event loop reads.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvan::testprogs {

inline int g_signalFds[2] = {-1, -1};

inline void onSignal(int) {
  const char b = 1;
  [[maybe_unused]] const auto n = ::write(g_signalFds[1], &b, 1);
}

inline void closeOnSignals(QObject* context, std::function<void()> close) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalFds[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [close] {
    char b = 0;
    [[maybe_unused]] const auto n = ::read(g_signalFds[0], &b, 1);
    close();
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  ::sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

}  // namespace corvan::testprogs
