// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/signals.h>

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace corvan::platform {

namespace {

int g_signalFds[2] = {-1, -1};

void onSignal(int) {
  const char b = 1;
  // Non-blocking: a full pair already holds a close, so a lost byte is harmless.
  [[maybe_unused]] const auto n = ::write(g_signalFds[1], &b, 1);
}

}  // namespace

void catchCloseSignals() {
  if (g_signalFds[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) != 0) {
    g_signalFds[0] = g_signalFds[1] = -1;
    return;
  }
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

void closeOnSignals(QObject* context, std::function<void()> close) {
  catchCloseSignals();
  if (g_signalFds[0] < 0) return;
  // A signal caught before this point is still in the pair: the notifier
  // fires as soon as the event loop runs.
  auto* notifier = new QSocketNotifier(g_signalFds[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [close = std::move(close)] {
    char buf[16];
    while (::read(g_signalFds[0], buf, sizeof buf) > 0) {
    }
    close();
  });
}

}  // namespace corvan::platform
