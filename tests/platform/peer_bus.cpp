// SPDX-License-Identifier: GPL-3.0-or-later
// The second program of the bus tests:
//   peer_bus serve CLASS TITLE
// registers one endpoint, prints "ready", and answers:
//   WM_USER+1  wParam*2 + lParam
//   WM_USER+2  sends WM_USER+3 to the endpoint of class <payload> and returns its result + 1
//   WM_USER+4  payload size + the sum of its bytes
//   WM_USER+5  takes the payload as its new title, returns 1
//   WM_USER+6  (posted) sends WM_USER+3 to class <payload> and prints "called <result>"
//   WM_USER+7  sleeps 2 s, returns 9
//   WM_CLOSE   quits
// and prints every other posted message as "posted <msg> <wParam> <payload>".
#include <corvan/platform/bus.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>

#include <unistd.h>

using namespace corvan::platform;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4 || std::string(argv[1]) != "serve") return 64;
  BusEndpoint* self = nullptr;
  BusEndpoint endpoint(argv[2], argv[3], [&](const BusMessage& m) -> std::int32_t {
    std::string text(m.payload.begin(), m.payload.end());
    switch (m.msg) {
      case WM_USER + 1:
        return static_cast<std::int32_t>(m.wParam * 2) + m.lParam;
      case WM_USER + 2: {
        auto to = findWindow(text);
        if (!to) return -1;
        return sendMessage(*to, BusMessage{WM_USER + 3, 0, 0, {}}) + 1;
      }
      case WM_USER + 4: {
        std::int32_t sum = static_cast<std::int32_t>(m.payload.size());
        for (auto b : m.payload) sum += b;
        return sum;
      }
      case WM_USER + 5:
        return self->setTitle(text) ? 1 : 0;
      case WM_USER + 6: {
        auto to = findWindow(text);
        std::int32_t r = to ? sendMessage(*to, BusMessage{WM_USER + 3, 0, 0, {}}) : -1;
        std::printf("called %d\n", r);
        std::fflush(stdout);
        return 0;
      }
      case WM_USER + 7:
        ::sleep(2);
        return 9;
      case WM_CLOSE:
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return 1;
      default:
        std::printf("posted %u %u %s\n", m.msg, m.wParam, text.c_str());
        std::fflush(stdout);
        return 0;
    }
  });
  self = &endpoint;
  if (!endpoint.isRegistered()) return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
