#include "app/cabinet_app.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <corvan/platform/bus.h>
#include <corvan/platform/launch.h>
#include <corvan/platform/profile.h>

#include "app/bus_link.h"
#include "app/main_window.h"
#include "core/commands.h"

namespace corvan::browser {

namespace {
int g_signalPipe[2] = {-1, -1};
void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}
}  // namespace

int runCabinet(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string commandLine = platform::joinArguments(argc, argv);

  // One browser per station: a second start brings the first one forward.
  if (const auto running = platform::findWindow(kBrowserClass)) {
    platform::BusMessage m;
    m.msg = kShowRunningBrowser;
    platform::sendMessage(*running, m, 2000);
    return 0;
  }

  MainWindow window(platform::corvanIni(), MainWindow::Options{});
  const bool named = window.start(commandLine);
  window.showAsPlaced();
  // Without a satellite named, the operator chooses one once the window is up.
  if (!named) QTimer::singleShot(0, &window, [&window] { window.runCommand(cmd::kSatellite); });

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

}  // namespace corvan::browser
