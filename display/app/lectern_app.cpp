#include "app/lectern_app.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <corvan/platform/launch.h>
#include <corvan/platform/profile.h>

#include "app/lectern_window.h"

namespace corvan::display {

namespace {
int g_signalPipe[2] = {-1, -1};
void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}
}  // namespace

int runLectern(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string commandLine = platform::joinArguments(argc, argv);
  LecternWindow window(platform::corvanIni());
  if (!window.start(commandLine)) return 1;
  switch (platform::startShowState()) {
    case platform::ShowState::Hidden:
      break;
    case platform::ShowState::Minimized:
    case platform::ShowState::MinNoActive:
      window.showMinimized();
      break;
    default:
      window.show();
      break;
  }
  window.setFocus();

  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
      char c;
      [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
      window.close();
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
  }
  return app.exec();
}

}  // namespace corvan::display
