// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/comm_notifier.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "temp_home.h"

namespace corvan::platform {
namespace {

// Runs a CommNotifier on one end of a pseudo-terminal while the test plays the device on the other
// end. The slave's name goes into CORVAN.INI as COM1, the port is opened and configured, and the
// notifier's signals are served by a local event loop. Three stages follow on the same port:
// input, a large output, then loss of the line.
class CommNotifierTest : public test::TempHome {};

template <class Pred>
bool spinUntil(QCoreApplication& app, Pred done, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    app.processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

TEST_F(CommNotifierTest, NoticesInputPumpsOutputAndReportsLoss) {
  int argc = 1;
  char name[] = "comm_notifier_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  int master = -1, slave = -1;
  char slaveName[256];
  ASSERT_EQ(::openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
  termios t{};
  ::tcgetattr(master, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(master, TCSANOW, &t);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  writeFile(home() / "CORVAN.INI", std::string("[Ports]\nCOM1=") + slaveName + "\n");
  auto r = openComm("COM1", 4096, 100000);
  ASSERT_TRUE(r.port);
  ASSERT_TRUE(r.port->configure(CommSettings{}));

  CommNotifier notifier(*r.port, 5);
  std::string received;
  bool lost = false;
  int readResult = 0;
  // The last result is kept outside the handler, because the end of the test checks that a read
  // gave -1.
  QObject::connect(&notifier, &CommNotifier::readable, &app, [&] {
    std::uint8_t buf[256];
    readResult = r.port->read(buf, sizeof buf);
    if (readResult > 0) received.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(readResult));
  });
  QObject::connect(&notifier, &CommNotifier::deviceLost, &app, [&] { lost = true; });

  // The explicit length 8 carries the zero byte, which would end a plain C string.
  ASSERT_EQ(::write(master, "\xC0\x00hello\xC0", 8), 8);
  ASSERT_TRUE(spinUntil(app, [&] { return received.size() == 8; }));
  EXPECT_EQ(received, std::string("\xC0\x00hello\xC0", 8));

  // More than the kernel takes at once: the rest goes out from the timer.
  std::string big(90000, 'k');
  // 90000 bytes fit the 100000-byte transmit queue, so write must accept them whole.
  ASSERT_EQ(r.port->write(reinterpret_cast<const std::uint8_t*>(big.data()), big.size()), 90000);
  std::string out;
  // The predicate drains the non-blocking master between event loop turns; without that the
  // kernel's buffer would stay full.
  ASSERT_TRUE(spinUntil(app, [&] {
    char buf[8192];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    return out.size() == big.size();
  }));
  EXPECT_TRUE(out == big);

  ::close(slave);
  ::close(master);
  ASSERT_TRUE(spinUntil(app, [&] { return lost; }));
  EXPECT_EQ(readResult, -1);
}

}  // namespace
}  // namespace corvan::platform
