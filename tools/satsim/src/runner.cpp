// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/runner.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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

// Runs the simulator against the real clock, over a pty or loopback TCP, until a signal or the set
// duration ends it. One loop does everything: advance the simulator, wait in poll(), hand the
// bytes read to receive(), write what is queued. The simulator never writes to a descriptor
// itself; its output callbacks fill Client::pending, which flushClient() empties. A client's index
// in Line::clients is also its station number in the simulator, and input, output and log lines
// all rely on that.
std::atomic<bool> g_stop{false};

// Only sets the flag, since little else is allowed in a signal handler. The signal also interrupts
// poll(), so the loop sees the flag promptly.
void onSignal(int) { g_stop = true; }

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The stations' side: a pty's master, or the TCP clients, each a station of
// its own (client k is the simulator's station k, with its own loss).
struct Client {
  int fd = -1;                         // -1 = nobody there
  std::vector<std::uint8_t> pending;   // bytes for the station not yet written
  std::uint32_t dropped = 0;           // frames it did not read in time
};

struct Line {
  int listenFd = -1;
  int slaveFd = -1;  // held open so that the master keeps working between clients
  bool tcp = false;
  std::vector<Client> clients;
};

constexpr std::size_t kMaxClients = 16;
constexpr std::size_t kMaxPending = 32768;

// One write per call. The descriptor is non-blocking, so a full line takes part of the bytes or
// none; whatever is left stays at the front of pending, in order, for the next call.
void flushClient(Client& c) {
  if (c.fd < 0 || c.pending.empty()) return;
  const ssize_t n = write(c.fd, c.pending.data(), c.pending.size());
  if (n > 0) c.pending.erase(c.pending.begin(), c.pending.begin() + n);
}

// Puts the master in clients[0], so the vector must already have an element, and returns in path
// the slave's name, which the station program opens. On false, errno is still that of the failed
// call, for the caller's message.
bool openPty(Line& line, std::string& path) {
  int& fd = line.clients[0].fd;
  fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0) return false;
  const char* name = ptsname(fd);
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
  setNonBlocking(fd);
  return true;
}

bool openTcp(Line& line, std::uint16_t port) {
  line.tcp = true;
  line.listenFd = socket(AF_INET, SOCK_STREAM, 0);
  if (line.listenFd < 0) return false;
  int one = 1;
  // Lets a restarted simulator bind the port while connections of the last run are still in
  // TIME_WAIT.
  setsockopt(line.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  // Loopback only: clients on other machines cannot connect.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(line.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  if (listen(line.listenFd, 8) != 0) return false;
  // A client may vanish between poll() and accept(); a blocking accept() would then stall the
  // whole loop.
  setNonBlocking(line.listenFd);
  return true;
}

// A new TCP client takes the first free place; the simulator's station of
// that place is made on its first use, with the seed moved on by its number
// so that each station loses frames of its own.
template <typename OutputFor, typename LogLine>
void acceptClient(Line& line, Simulator& sim, const SimConfig& config, OutputFor& outputFor, LogLine& logLine) {
  const int fd = accept(line.listenFd, nullptr, nullptr);
  if (fd < 0) return;
  auto free = std::find_if(line.clients.begin(), line.clients.end(), [](const Client& c) { return c.fd < 0; });
  // With every place taken the connection is still accepted and then closed. Left in the backlog,
  // it would make poll() return at once on each round.
  if (free == line.clients.end()) {
    close(fd);
    logLine("TCP client refused: " + std::to_string(line.clients.size()) + " stations served already");
    return;
  }
  const auto k = static_cast<std::size_t>(free - line.clients.begin());
  // Stations are only ever added, so a place used before keeps its station and that station's
  // counters. Station 0 comes from the Simulator's constructor; the second client gets station 1
  // with seed + 1.
  while (sim.stationCount() <= k) {
    const auto n = static_cast<std::uint32_t>(sim.stationCount());
    sim.addStation(outputFor(n), GroundStation{config.lossRate, config.seed + n});
  }
  setNonBlocking(fd);
  free->fd = fd;
  free->pending.clear();
  logLine("TCP client " + std::to_string(k) + " connected");
}

}  // namespace

int runRealTime(const Options& options, FileStore store) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Simulated milliseconds since the start: with a timeFactor of 10, two real seconds are 20000.
  auto simNow = [&]() -> std::uint64_t {
    const double realMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return static_cast<std::uint64_t>(realMs * options.timeFactor);
  };
  auto logLine = [&](std::string_view text) {
    const double t = static_cast<double>(simNow()) / 1000.0;
    std::fprintf(stderr, "[satsim %9.3f] %.*s\n", t, static_cast<int>(text.size()), text.data());
  };

  Line line;
  // Sized once and never resized, so an index stays valid for the whole run; a place is free while
  // its fd is -1.
  line.clients.resize(options.transport == Transport::Tcp ? kMaxClients : 1);
  // What the satellite sends to station k waits for client k; nobody
  // listening: the satellite talks anyway.
  auto toClient = [&](std::size_t k) {
    return [&, k](std::span<const std::uint8_t> bytes) {
      Client& c = line.clients[k];
      if (c.fd < 0) return;
      // Output is dropped by the whole call, which is one framed frame, so a slow reader loses
      // frames but never gets half of one.
      if (c.pending.size() + bytes.size() > kMaxPending) {
        // Logs the first drop and then every hundredth, so a stalled client does not flood the
        // log.
        if (c.dropped++ % 100 == 0) logLine("station " + std::to_string(k) + " not reading; frames dropped");
        return;
      }
      c.pending.insert(c.pending.end(), bytes.begin(), bytes.end());
    };
  };

  Simulator sim(options.sim, std::move(store), toClient(0), [&](std::string_view text) { logLine(text); });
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
  // Stdout is fully buffered when it is a pipe; without the flush, a program waiting for this line
  // to learn the address would hang.
  std::fflush(stdout);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // Writing to a client that has closed its socket then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  logLine("serving " + std::to_string(sim.store().size()) + " files as " + options.sim.broadcastCall + " / " +
          options.sim.bbsCall + " at " + std::to_string(options.sim.bitRate) + " bps");

  // Real time, not simulated; zero or less means no limit.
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
    // Simulated time is turned back into real time, plus 1 ms so as not to wake too early: 500 ms
    // ahead at factor 10 gives 51. The cap of one second keeps the duration check above running
    // even when nothing is due.
    int timeout = 1000;
    if (due <= now) timeout = 0;
    else if (due != UINT64_MAX)
      timeout = static_cast<int>(std::min<double>(1000.0, static_cast<double>(due - now) / options.timeFactor + 1));
    std::vector<pollfd> fds;
    // POLLOUT is asked for only while bytes wait; an idle descriptor is nearly always writable and
    // would turn the loop into a busy one.
    for (const Client& c : line.clients)
      if (c.fd >= 0) fds.push_back({c.fd, static_cast<short>(POLLIN | (c.pending.empty() ? 0 : POLLOUT)), 0});
    if (line.listenFd >= 0) fds.push_back({line.listenFd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), timeout);
    // An interrupted poll() is no failure: the round goes on without events, and the loop
    // condition then looks at g_stop.
    if (ready < 0 && errno != EINTR) break;
    for (std::size_t i = 0; i < fds.size() && ready > 0; ++i) {
      if (fds[i].fd == line.listenFd) {
        if (fds[i].revents & POLLIN) acceptClient(line, sim, options.sim, toClient, logLine);
        continue;
      }
      // Free places are left out of fds, so a position there is not a station number; the
      // descriptor leads back to it.
      const auto k = static_cast<std::size_t>(
          std::find_if(line.clients.begin(), line.clients.end(), [&](const Client& c) { return c.fd == fds[i].fd; }) -
          line.clients.begin());
      if (k == line.clients.size()) continue;
      Client& c = line.clients[k];
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = read(c.fd, buffer.data(), buffer.size());
        if (n > 0) {
          sim.receive(k, std::span(buffer.data(), static_cast<std::size_t>(n)), simNow());
        } else if (line.tcp && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
          // Reached in TCP mode only. Zero bytes is an orderly close; EAGAIN and EINTR leave the
          // client connected. The place becomes free for the next client.
          close(c.fd);
          c.fd = -1;
          c.pending.clear();
          logLine("TCP client " + std::to_string(k) + " left");
          continue;
        }
      }
      if (fds[i].revents & POLLOUT) flushClient(c);
    }
    // Output queued by this round goes out at once when the line takes it.
    for (Client& c : line.clients) flushClient(c);
  }
  const auto& s = sim.stats();
  logLine("stopping: " + std::to_string(s.framesSent) + " frames sent (" + std::to_string(s.framesLost) +
          " lost), " + std::to_string(s.framesHeard) + " heard, " + std::to_string(s.requests) + " requests, " +
          std::to_string(sim.store().size()) + " files");
  if (sim.stationCount() > 1)
    for (std::size_t k = 0; k < sim.stationCount(); ++k) {
      const LineStats& l = sim.lineStats(k);
      logLine("station " + std::to_string(k) + ": " + std::to_string(s.framesSent - l.framesLost) + " of " +
              std::to_string(s.framesSent) + " frames heard, " + std::to_string(l.framesHeard) + " of its own heard");
    }
  for (const Client& c : line.clients)
    if (c.fd >= 0) close(c.fd);
  if (line.slaveFd >= 0) close(line.slaveFd);
  if (line.listenFd >= 0) close(line.listenFd);
  return 0;
}

}  // namespace corvan::satsim
