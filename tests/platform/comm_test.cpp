// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/comm.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "temp_home.h"

namespace corvan::platform {
namespace {

// Reads from fd until n bytes or a time-out.
std::string readFd(int fd, std::size_t n, int timeoutMs = 3000) {
  std::string out;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Short polls of 50 ms let the loop look at the deadline again while the line is silent.
  while (out.size() < n && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    // Takes no more than is still missing, so bytes after the first n stay in the descriptor for
    // the next call.
    ssize_t r = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
    if (r <= 0) break;
    out.append(buf, static_cast<std::size_t>(r));
  }
  return out;
}

// Reads from the port until n bytes, pumping, or a time-out.
std::string readPort(CommPort& port, std::size_t n, std::size_t chunk = 1000, int timeoutMs = 3000) {
  std::string out;
  std::vector<std::uint8_t> buf(chunk);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < n && std::chrono::steady_clock::now() < end) {
    // A negative result means the line is gone, 0 that nothing is there yet. Since whole chunks
    // are read, the returned text can be longer than n.
    int r = port.read(buf.data(), buf.size());
    if (r < 0) break;
    if (r == 0) {
      // Waits up to 20 ms for input instead of spinning; the next port.read then fetches it.
      pollfd p{port.readableFd(), POLLIN, 0};
      ::poll(&p, 1, 20);
      continue;
    }
    out.append(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(r));
  }
  return out;
}

int writeStr(CommPort& port, const std::string& s) {
  return port.write(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  // The values run 7, 38, 69 and so on, and i = 9 gives 286 & 255 = 30. As 31 is odd, all 256 byte
  // values occur before the sequence repeats, so a lost or swapped byte shows up in a comparison.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + 7) & 0xFF);
  return s;
}

// Gives each test a fresh pseudo-terminal: the port under test opens the slave by name, and the
// test acts as the device through the master. The master does not block, so reads and writes on it
// can come back empty-handed and must be retried.
class CommTest : public test::TempHome {
 protected:
  void SetUp() override {
    test::TempHome::SetUp();
    ASSERT_EQ(::openpty(&m_master, &m_slave, m_slaveName, nullptr, nullptr), 0);
    // Raw on the far side too, so bytes pass unchanged both ways.
    termios t{};
    ::tcgetattr(m_master, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_master, TCSANOW, &t);
    ::fcntl(m_master, F_SETFL, O_NONBLOCK);
  }
  // A descriptor that a test closes itself must be set to -1, or it would be closed a second time
  // here.
  void TearDown() override {
    if (m_master >= 0) ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
    test::TempHome::TearDown();
  }
  // Must run before openComm, which finds the device for the port through this entry.
  void mapPort(const std::string& port, const std::string& device) {
    writeFile(home() / "CORVAN.INI", "[Ports]\n" + port + "=" + device + "\n");
  }
  int m_master = -1;
  int m_slave = -1;
  char m_slaveName[256] = {};
};

TEST_F(CommTest, PortNamesAndDevices) {
  // Section and key are in mixed case on purpose: the lookup has to ignore case.
  writeFile(home() / "CORVAN.INI", "[ports]\ncom2=/dev/pts/9\nCOM4=tcp:localhost:8001\n");
  struct Case {
    const char* name;
    const char* device;
  } cases[] = {
      {"COM1", "/dev/ttyS0"},          {"com2", "/dev/pts/9"},  {"Com4", "tcp:localhost:8001"},
      {"COM12", "/dev/ttyS11"},        {"COM0", ""},            {"LPT1", ""},
      {"COM", ""},                     {"COM1:", ""},           {"COM256", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(commDevice(c.name), c.device) << c.name;
  EXPECT_EQ(openComm("LPT1", 4096, 4096).error, CommError::BadId);
  mapPort("COM3", "/nonexistent/tty");
  auto r = openComm("COM3", 4096, 4096);
  EXPECT_EQ(r.error, CommError::NoDevice);
  EXPECT_FALSE(r.port);
}

TEST_F(CommTest, PtyBothWaysRawAndConfigured) {
  mapPort("COM3", m_slaveName);
  auto r = openComm("com3", 4096, 4096);
  ASSERT_EQ(r.error, CommError::None);
  ASSERT_TRUE(r.port);
  CommPort& port = *r.port;
  EXPECT_EQ(port.deviceName(), m_slaveName);
  CommSettings s;
  s.baud = 4800;
  s.stopBits = 2;
  s.rtsFlow = true;
  ASSERT_TRUE(port.configure(s));
  termios t{};
  // The slave descriptor refers to the same terminal the port has open, so it shows the settings
  // that configure made.
  ASSERT_EQ(::tcgetattr(m_slave, &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B4800));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST);
  // 12345 is not a standard termios speed, and configure has to refuse it rather than pick one
  // nearby.
  s.baud = 12345;
  EXPECT_FALSE(port.configure(s));
  s.baud = 9600;
  s.stopBits = 0;
  s.rtsFlow = false;
  ASSERT_TRUE(port.configure(s));

  // Every byte value, line ends and KISS specials included, arrives unchanged.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(writeStr(port, all), 256);
  EXPECT_EQ(readFd(m_master, 256), all);
  ASSERT_EQ(::write(m_master, all.data(), all.size()), 256);
  // Reads of at most 7 bytes need at least 37 rounds for 256 bytes, so what one read leaves must
  // be kept for the next.
  EXPECT_EQ(readPort(port, 256, 7), all);
  EXPECT_EQ(port.read(nullptr, 0), 0);
}

TEST_F(CommTest, BulkReceiveThroughASmallQueue) {
  mapPort("COM1", m_slaveName);
  // 3000 bytes go through a 512-byte receive queue, so the port has to keep refilling it as the
  // reader empties it.
  auto r = openComm("COM1", 512, 512);
  ASSERT_TRUE(r.port);
  ASSERT_TRUE(r.port->configure(CommSettings{}));
  const std::string data = pattern(3000);
  // Writing happens in a second thread because the reader must run meanwhile. The master may take
  // only part of the data or none, so the loop goes on from what was taken.
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t n = ::write(m_master, data.data() + done, data.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_TRUE(readPort(*r.port, data.size(), 333) == data);
  writer.join();
  EXPECT_EQ(r.port->inputQueued(), 0u);
}

TEST_F(CommTest, TransmitQueueLimitsAndDrains) {
  mapPort("COM1", m_slaveName);
  auto r = openComm("COM1", 4096, 1024);
  ASSERT_TRUE(r.port);
  ASSERT_TRUE(r.port->configure(CommSettings{}));
  CommPort& port = *r.port;
  // The far side does not read, so the kernel's buffer fills (the pty moves
  // bytes to the master asynchronously: wait until it takes no more) and the
  // transmit queue holds the rest. Each 100-byte frame is taken whole or
  // refused whole.
  const std::string data = pattern(400000);
  std::size_t taken = 0;
  // Five refusals in a row, 5 ms apart, count as full. The limits on rounds and data end the loop
  // if that never happens.
  for (int refused = 0, rounds = 0; refused < 5 && rounds < 20000 && taken + 100 <= data.size(); ++rounds) {
    int n = port.write(reinterpret_cast<const std::uint8_t*>(data.data()) + taken, 100);
    ASSERT_TRUE(n == 0 || n == 100) << n;
    taken += static_cast<std::size_t>(n);
    if (n == 0) {
      ++refused;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
      // An accepted frame shows that the kernel had moved more bytes on, so the count starts
      // again.
      refused = 0;
    }
  }
  EXPECT_LT(taken, data.size());  // fewer taken than offered
  // 1025 bytes can never fit a queue of 1024, however empty it is.
  EXPECT_EQ(port.write(reinterpret_cast<const std::uint8_t*>(data.data()), 1025), 0) << "more than the queue holds";
  // A 100-byte frame is refused only when fewer than 100 of the 1024 bytes are free, so at least
  // 1024 - 99 = 925 must be queued.
  EXPECT_GE(port.outputQueued(), 925u);
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.size() < taken && std::chrono::steady_clock::now() < end) {
    // Reading makes room in the kernel, and pump then moves queued bytes into it. Both have to
    // alternate, as neither alone empties the queue.
    got += readFd(m_master, taken - got.size(), 20);
    port.pump();
  }
  EXPECT_EQ(got.size(), taken);
  EXPECT_TRUE(got == data.substr(0, taken));
  EXPECT_EQ(port.outputQueued(), 0u);
}

TEST_F(CommTest, FlushAndExclusiveOpen) {
  mapPort("COM1", m_slaveName);
  auto r = openComm("COM1", 4096, 4096);
  ASSERT_TRUE(r.port);
  ASSERT_TRUE(r.port->configure(CommSettings{}));
  // The port is still held by r, so a second open must fail.
  EXPECT_EQ(openComm("COM1", 4096, 4096).error, CommError::Open);
  ASSERT_EQ(::write(m_master, "stale", 5), 5);
  // The pty passes bytes on asynchronously; without the pause the flush could run before "stale"
  // arrives and leave it for the next read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(r.port->inputQueued(), 5u);
  r.port->flush(true);
  EXPECT_EQ(r.port->inputQueued(), 0u);
  ASSERT_EQ(::write(m_master, "new", 3), 3);
  EXPECT_EQ(readPort(*r.port, 3), "new");
  r.port.reset();
  EXPECT_EQ(openComm("COM1", 4096, 4096).error, CommError::None);  // closed: free again
}

TEST_F(CommTest, HangUpReadsAsGone) {
  mapPort("COM1", m_slaveName);
  auto r = openComm("COM1", 4096, 4096);
  ASSERT_TRUE(r.port);
  ::close(m_slave);
  // Marks the descriptor as closed for TearDown.
  m_slave = -1;
  ::close(m_master);
  m_master = -1;
  std::uint8_t buf[16];
  // The port still has its own descriptor open, but with the master gone it must report -1, not 0
  // for no data yet.
  EXPECT_EQ(r.port->read(buf, sizeof buf), -1);
}

// A loopback listener for a single connection. Connections complete in the listen backlog, so a
// test can call openComm first and accept afterwards in the same thread.
class TcpServer {
 public:
  TcpServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port field stays 0, so the kernel picks a free port; getsockname then tells which one.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    ::listen(m_listen, 4);
  }
  ~TcpServer() {
    if (m_conn >= 0) ::close(m_conn);
    if (m_listen >= 0) ::close(m_listen);
  }
  int port() const { return m_port; }
  // Blocks until a client has connected, so call it only after a successful open.
  int accept() {
    m_conn = ::accept(m_listen, nullptr, nullptr);
    return m_conn;
  }
  void closeAll() {
    ::close(m_conn);
    ::close(m_listen);
    m_conn = m_listen = -1;
  }

 private:
  int m_listen = -1;
  int m_conn = -1;
  int m_port = 0;
};

TEST_F(CommTest, KissOverTcp) {
  TcpServer server;
  mapPort("COM2", "tcp:127.0.0.1:" + std::to_string(server.port()));
  auto r = openComm("COM2", 4096, 4096);
  ASSERT_EQ(r.error, CommError::None);
  ASSERT_TRUE(r.port);
  int conn = server.accept();
  ASSERT_GE(conn, 0);
  EXPECT_TRUE(r.port->configure(CommSettings{}));
  const std::string frame = "\xC0\x00\x96\x70\xDB\xDC\xDB\xDD\xC0";
  EXPECT_EQ(writeStr(*r.port, frame), static_cast<int>(frame.size()));
  EXPECT_EQ(readFd(conn, frame.size()), frame);
  // Nearly five times the 4096-byte receive queue, and sent before the first read.
  const std::string big = pattern(20000);
  ASSERT_EQ(::send(conn, big.data(), big.size(), 0), static_cast<ssize_t>(big.size()));
  EXPECT_TRUE(readPort(*r.port, big.size()) == big);
  server.closeAll();
  std::uint8_t buf[8];
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int n = 0;
  // The close may take a moment to arrive, and until then a read gives 0.
  while ((n = r.port->read(buf, sizeof buf)) == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(n, -1);
}

TEST_F(CommTest, TcpRefusedOrMalformedIsNoDevice) {
  int port;
  {
    // The listener is closed at the end of this block, leaving a port number where a connection is
    // refused.
    TcpServer gone;
    port = gone.port();
  }
  // After the refused port come an address without a port, one without a host and a port with a
  // letter in it. Each must give the same error.
  for (std::string device : {"tcp:127.0.0.1:" + std::to_string(port), std::string("tcp:127.0.0.1"),
                           std::string("tcp::8001"), std::string("tcp:127.0.0.1:80x1")}) {
    mapPort("COM2", device);
    EXPECT_EQ(openComm("COM2", 4096, 4096).error, CommError::NoDevice) << device;
  }
}

}  // namespace
}  // namespace corvan::platform
