// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/runner.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace corvan::satsim {

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int) { g_stop = true; }

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The station side of the line: a pty's master, or the one TCP client.
struct Line {
  int listenFd = -1;
  int fd = -1;       // where bytes are read and written; -1 = nobody there (TCP)
  int slaveFd = -1;  // held open so that the master keeps working between clients
  bool tcp = false;
};

bool openPty(Line& line, std::string& path) {
  line.fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (line.fd < 0 || grantpt(line.fd) != 0 || unlockpt(line.fd) != 0) return false;
  const char* name = ptsname(line.fd);
  if (!name) return false;
  path = name;
  line.slaveFd = open(name, O_RDWR | O_NOCTTY);
  if (line.slaveFd < 0) return false;
  // Raw, so that the line discipline neither echoes nor edits the KISS bytes.
  termios t{};
  if (tcgetattr(line.slaveFd, &t) == 0) {
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(line.slaveFd, TCSANOW, &t);
  }
  setNonBlocking(line.fd);
  return true;
}

bool openTcp(Line& line, std::uint16_t port) {
  line.tcp = true;
  line.listenFd = socket(AF_INET, SOCK_STREAM, 0);
  if (line.listenFd < 0) return false;
  int one = 1;
  setsockopt(line.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(line.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  if (listen(line.listenFd, 4) != 0) return false;
  setNonBlocking(line.listenFd);
  return true;
}

}  // namespace

int runRealTime(const Options& options, FileStore store) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto simNow = [&]() -> std::uint64_t {
    const double realMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return static_cast<std::uint64_t>(realMs * options.timeFactor);
  };
  auto logLine = [&](std::string_view text) {
    const double t = static_cast<double>(simNow()) / 1000.0;
    std::fprintf(stderr, "[satsim %9.3f] %.*s\n", t, static_cast<int>(text.size()), text.data());
  };

  std::vector<std::uint8_t> pending;  // bytes for the station not yet written
  std::uint32_t droppedFrames = 0;
  constexpr std::size_t kMaxPending = 32768;
  Line line;

  Simulator sim(
      options.sim, std::move(store),
      [&](std::span<const std::uint8_t> bytes) {
        if (line.fd < 0) return;  // nobody listening: the satellite talks anyway
        if (pending.size() + bytes.size() > kMaxPending) {
          if (droppedFrames++ % 100 == 0) logLine("station not reading; frames dropped");
          return;
        }
        pending.insert(pending.end(), bytes.begin(), bytes.end());
      },
      [&](std::string_view text) { logLine(text); });
  if (!sim.valid()) {
    std::fprintf(stderr, "satsim: bad broadcast or BBS callsign\n");
    return 2;
  }

  std::string where;
  if (options.transport == Transport::Pty) {
    if (!openPty(line, where)) {
      std::fprintf(stderr, "satsim: cannot create a pty: %s\n", std::strerror(errno));
      return 1;
    }
    std::printf("PTY %s\n", where.c_str());
  } else {
    if (!openTcp(line, options.tcpPort)) {
      std::fprintf(stderr, "satsim: cannot listen on 127.0.0.1:%u: %s\n", options.tcpPort, std::strerror(errno));
      return 1;
    }
    std::printf("TCP 127.0.0.1:%u\n", options.tcpPort);
  }
  std::fflush(stdout);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGPIPE, SIG_IGN);
  logLine("serving " + std::to_string(sim.store().size()) + " files as " + options.sim.broadcastCall + " / " +
          options.sim.bbsCall + " at " + std::to_string(options.sim.bitRate) + " bps");

  const double durationMs = options.durationSeconds * 1000.0;
  std::vector<std::uint8_t> buffer(4096);
  while (!g_stop) {
    if (durationMs > 0 &&
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= durationMs)
      break;
    sim.advance(simNow());

    // Sleep in poll() until the simulator has something due, input arrives
    // or output can go on.
    const std::uint64_t now = simNow();
    const std::uint64_t due = sim.nextDueMs();
    int timeout = 1000;
    if (due <= now) timeout = 0;
    else if (due != UINT64_MAX)
      timeout = static_cast<int>(std::min<double>(1000.0, static_cast<double>(due - now) / options.timeFactor + 1));
    pollfd fds[2];
    nfds_t count = 0;
    if (line.fd >= 0) {
      fds[count++] = {line.fd, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
    }
    if (line.listenFd >= 0) fds[count++] = {line.listenFd, POLLIN, 0};
    const int ready = poll(fds, count, timeout);
    if (ready < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < count && ready > 0; ++i) {
      if (fds[i].fd == line.listenFd && (fds[i].revents & POLLIN)) {
        const int client = accept(line.listenFd, nullptr, nullptr);
        if (client >= 0) {
          if (line.fd >= 0) {
            close(client);  // one station at a time on the line
            logLine("second TCP client refused");
          } else {
            setNonBlocking(client);
            line.fd = client;
            pending.clear();
            logLine("TCP client connected");
          }
        }
        continue;
      }
      if (fds[i].fd != line.fd) continue;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = read(line.fd, buffer.data(), buffer.size());
        if (n > 0) {
          sim.receive(std::span(buffer.data(), static_cast<std::size_t>(n)), simNow());
        } else if (line.tcp && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
          close(line.fd);
          line.fd = -1;
          pending.clear();
          logLine("TCP client left");
          continue;
        }
      }
      if (line.fd >= 0 && !pending.empty() && (fds[i].revents & POLLOUT)) {
        const ssize_t n = write(line.fd, pending.data(), pending.size());
        if (n > 0) pending.erase(pending.begin(), pending.begin() + n);
      }
    }
    // Output queued by this round goes out at once when the line takes it.
    if (line.fd >= 0 && !pending.empty()) {
      const ssize_t n = write(line.fd, pending.data(), pending.size());
      if (n > 0) pending.erase(pending.begin(), pending.begin() + n);
    }
  }
  const auto& s = sim.stats();
  logLine("stopping: " + std::to_string(s.framesSent) + " frames sent (" + std::to_string(s.framesLost) +
          " lost), " + std::to_string(s.framesHeard) + " heard, " + std::to_string(s.requests) + " requests, " +
          std::to_string(sim.store().size()) + " files");
  if (line.fd >= 0) close(line.fd);
  if (line.slaveFd >= 0) close(line.slaveFd);
  if (line.listenFd >= 0) close(line.listenFd);
  return 0;
}

}  // namespace corvan::satsim
