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
  [[maybe_unused]] const auto n = ::write(g_signalFds[1], &b, 1);
}

}  // namespace

void closeOnSignals(QObject* context, std::function<void()> close) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalFds[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [close = std::move(close)] {
    char b = 0;
    [[maybe_unused]] const auto n = ::read(g_signalFds[0], &b, 1);
    close();
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

}  // namespace corvan::platform
