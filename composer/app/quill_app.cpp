#include "app/quill_app.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

#include <corvan/platform/profile.h>

#include "app/quill_window.h"
#include "core/start_args.h"

namespace corvan::composer {

namespace {
int g_signalPipe[2] = {-1, -1};
void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}
}  // namespace

int runQuill(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(true);
  QuillWindow window(platform::corvanIni(), commandLineFromArgs(argc, argv));
  // The Corvan directory is the composer's working folder (the Attach Files
  // dialog starts there).
  std::error_code ec;
  std::filesystem::current_path(window.composer().corvanDir(), ec);
  window.show();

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

}  // namespace corvan::composer
