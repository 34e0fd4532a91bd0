// SPDX-License-Identifier: GPL-3.0-or-later
// Comm ports on ttys, ptys and KISS-over-TCP sockets. Both kinds are a
// non-blocking descriptor with the two queues of the Windows comm driver in
// front of it: received bytes are read from the device in bulk into the
// receive queue, written bytes wait in the transmit queue until the device
// takes them.
#include <corvan/platform/comm.h>

#include <corvan/platform/profile.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "text_util.h"

namespace corvan::platform {

namespace {

constexpr std::size_t kDefaultQueue = 4096;
constexpr std::size_t kMaxQueue = 1u << 20;
constexpr int kConnectWaitMs = 2000;

// "COM<n>" -> n (1..255); 0 when the name is not a comm port.
int portNumber(std::string_view name) {
  if (name.size() < 4 || !detail::equalsNoCase(name.substr(0, 3), "COM")) return 0;
  int n = 0;
  for (char c : name.substr(3)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    if (n > 255) return 0;
  }
  return n;
}

class FdPort : public CommPort {
 public:
  FdPort(int fd, std::string device, std::size_t rx, std::size_t tx)
      : m_fd(fd), m_device(std::move(device)), m_rxCap(rx), m_txCap(tx) {}
  ~FdPort() override {
    if (m_fd >= 0) {
      pump();  // hand over what the device will take without waiting
      ::close(m_fd);
    }
  }

  int write(const std::uint8_t* data, std::size_t size) override {
    if (m_broken) return -1;
    // All or nothing: a frame cut at the queue's end would go on the air
    // as garbage, and its tail would start the next frame.
    pump();
    const std::size_t room = m_txCap > m_tx.size() ? m_txCap - m_tx.size() : 0;
    const std::size_t take = size <= room ? size : 0;
    m_tx.insert(m_tx.end(), data, data + take);
    if (!pump()) return -1;
    return static_cast<int>(take);
  }

  int read(std::uint8_t* out, std::size_t max) override {
    fill();
    if (m_rx.empty()) return m_broken ? -1 : 0;
    std::size_t n = std::min(max, m_rx.size());
    std::copy(m_rx.begin(), m_rx.begin() + static_cast<std::ptrdiff_t>(n), out);
    m_rx.erase(m_rx.begin(), m_rx.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
  }

  std::size_t outputQueued() override {
    pump();
    int pending = 0;
    if (!m_broken && ::ioctl(m_fd, TIOCOUTQ, &pending) != 0) pending = 0;
    return m_tx.size() + static_cast<std::size_t>(pending > 0 ? pending : 0);
  }

  std::size_t inputQueued() override {
    fill();
    int waiting = 0;
    if (!m_broken && ::ioctl(m_fd, FIONREAD, &waiting) != 0) waiting = 0;
    return m_rx.size() + static_cast<std::size_t>(waiting > 0 ? waiting : 0);
  }

  int readableFd() const override { return m_fd; }
  std::string deviceName() const override { return m_device; }

  bool pump() override {
    if (m_broken) return false;
    if (!ready()) return !m_broken;
    while (!m_tx.empty()) {
      std::uint8_t buf[4096];
      std::size_t n = std::min(m_tx.size(), sizeof buf);
      std::copy(m_tx.begin(), m_tx.begin() + static_cast<std::ptrdiff_t>(n), buf);
      ssize_t w = writeSome(buf, n);
      if (w > 0) {
        m_tx.erase(m_tx.begin(), m_tx.begin() + w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      m_broken = true;
      return false;
    }
    return true;
  }

 protected:
  virtual ssize_t writeSome(const std::uint8_t* data, std::size_t size) {
    return ::write(m_fd, data, size);
  }
  // False while the device cannot take bytes yet (a TCP connect under way).
  virtual bool ready() { return true; }
  // A socket reads 0 only at its end; a raw tty (VMIN=0, VTIME=0) also when
  // nothing is there.
  virtual bool zeroReadIsEnd() { return true; }

  void fill() {
    if (m_broken || !ready()) return;
    while (m_rx.size() < m_rxCap) {
      std::uint8_t buf[4096];
      std::size_t want = std::min(sizeof buf, m_rxCap - m_rx.size());
      ssize_t n = ::read(m_fd, buf, want);
      if (n > 0) {
        m_rx.insert(m_rx.end(), buf, buf + n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n == 0 && !zeroReadIsEnd()) break;
      m_broken = true;  // end of file, hang-up or I/O error
      break;
    }
  }

  void clearRx() { m_rx.clear(); }
  void clearTx() { m_tx.clear(); }

  int m_fd;
  bool m_broken = false;

 private:
  std::string m_device;
  std::size_t m_rxCap, m_txCap;
  std::deque<std::uint8_t> m_rx, m_tx;
};

speed_t speedFor(std::uint32_t baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
  }
}

class TtyPort final : public FdPort {
 public:
  using FdPort::FdPort;

  bool configure(const CommSettings& s) override {
    speed_t speed = speedFor(s.baud);
    if (speed == B0) return false;
    termios t{};
    if (::tcgetattr(m_fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    switch (s.byteSize) {
      case 5: t.c_cflag |= CS5; break;
      case 6: t.c_cflag |= CS6; break;
      case 7: t.c_cflag |= CS7; break;
      default: t.c_cflag |= CS8; break;
    }
    if (s.parity == 1) t.c_cflag |= PARENB | PARODD;  // odd
    if (s.parity == 2) t.c_cflag |= PARENB;           // even
    if (s.stopBits != 0) t.c_cflag |= CSTOPB;         // 1.5 is not in termios: two
    if (s.rtsFlow) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0) return false;
    // Raise DTR and RTS as the Windows driver does on open; a pty has no
    // modem lines, so the result is not checked.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
    return true;
  }

  bool zeroReadIsEnd() override {
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
  }

  void flush(bool input) override {
    if (input) {
      clearRx();
      ::tcflush(m_fd, TCIFLUSH);
    } else {
      clearTx();
      ::tcflush(m_fd, TCOFLUSH);
    }
  }
};

class TcpPort final : public FdPort {
 public:
  TcpPort(int fd, std::string device, std::size_t rx, std::size_t tx, bool connecting)
      : FdPort(fd, std::move(device), rx, tx), m_connecting(connecting) {}

  // A network TNC has no line settings.
  bool configure(const CommSettings&) override { return !m_broken; }

  void flush(bool input) override {
    if (input) {
      clearRx();
      if (!ready()) return;
      std::uint8_t buf[4096];
      while (::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
      }
    } else {
      clearTx();
    }
  }

 protected:
  ssize_t writeSome(const std::uint8_t* data, std::size_t size) override {
    return ::send(m_fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  bool ready() override {
    if (!m_connecting) return true;
    pollfd p{m_fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      m_broken = true;
      return false;
    }
    m_connecting = false;
    return true;
  }

 private:
  bool m_connecting;
};

CommOpenResult openTty(const std::string& device, std::size_t rx, std::size_t tx) {
  CommOpenResult r;
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    r.error = CommError::NoDevice;
    return r;
  }
  // One program per port, as the Windows driver allows.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    r.error = CommError::Open;
    return r;
  }
  r.port = std::make_unique<TtyPort>(fd, device, rx, tx);
  return r;
}

// "tcp:HOST:PORT", HOST may be "[v6 address]".
bool splitTcp(std::string_view device, std::string& host, std::string& port) {
  device.remove_prefix(4);
  std::size_t colon = device.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == device.size()) return false;
  host = std::string(device.substr(0, colon));
  port = std::string(device.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  for (char c : port) {
    if (c < '0' || c > '9') return false;
  }
  return !host.empty() && port.size() <= 5;
}

CommOpenResult openTcp(const std::string& device, std::size_t rx, std::size_t tx) {
  CommOpenResult r;
  r.error = CommError::NoDevice;
  std::string host, port;
  if (!splitTcp(device, host, port)) return r;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return r;
  for (addrinfo* a = list; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // KISS frames are small
    bool connecting = false;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        ::close(fd);
        continue;
      }
      // Wait briefly so a refused or unreachable TNC is an open error; a slow
      // one is left connecting and finishes in the background.
      pollfd p{fd, POLLOUT, 0};
      int n = ::poll(&p, 1, kConnectWaitMs);
      if (n > 0) {
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
          ::close(fd);
          continue;
        }
      } else {
        connecting = true;
      }
    }
    ::freeaddrinfo(list);
    r.port = std::make_unique<TcpPort>(fd, device, rx, tx, connecting);
    r.error = CommError::None;
    return r;
  }
  ::freeaddrinfo(list);
  return r;
}

}  // namespace

std::string commDevice(std::string_view portName) {
  int n = portNumber(portName);
  if (n == 0) return {};
  std::string key = "COM" + std::to_string(n);
  std::string mapped = corvanIni().getString("Ports", key, "", 255);
  if (!mapped.empty()) return mapped;
  return "/dev/ttyS" + std::to_string(n - 1);
}

CommOpenResult openComm(std::string_view portName, std::size_t rxQueueSize, std::size_t txQueueSize) {
  CommOpenResult r;
  if (portNumber(portName) == 0) {
    r.error = CommError::BadId;
    return r;
  }
  if (rxQueueSize > kMaxQueue || txQueueSize > kMaxQueue) {
    r.error = CommError::Memory;
    return r;
  }
  if (rxQueueSize == 0) rxQueueSize = kDefaultQueue;
  if (txQueueSize == 0) txQueueSize = kDefaultQueue;
  std::string device = commDevice(portName);
  if (device.size() > 4 && detail::equalsNoCase(device.substr(0, 4), "tcp:")) {
    return openTcp(device, rxQueueSize, txQueueSize);
  }
  return openTty(device, rxQueueSize, txQueueSize);
}

}  // namespace corvan::platform
