// SPDX-License-Identifier: GPL-3.0-or-later
// The real programs over a real pty: satsim serving its sample files, read
// first by the test itself and then by `tavo --headless`.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "child_program.h"

#include <corvan/satsim/ax25_frame.h>
#include <corvan/satsim/kiss.h>
#include <corvan/shared/ax25_address.h>
#include <corvan/shared/crc16.h>

namespace fs = std::filesystem;

namespace {

using corvan::harness::builtProgram;

// Runs the built programs as child processes and checks what they send over a pty, a loopback TCP
// socket or a recording on disk. The live satsim tests follow one path: start satsim with its
// sample files in a scratch directory, wait for the line that names its endpoint, connect, then
// send and decode KISS. The Scratch is declared before the child, so the child object is destroyed
// before the directory it uses is removed. The recording test instead waits for satsim to exit
// before it reads the result.
std::unique_ptr<corvan::harness::ChildProgram> start(const std::vector<std::string>& argv,
                                                      const std::vector<std::string>& env = {}) {
  return std::make_unique<corvan::harness::ChildProgram>(argv, env);
}

struct Scratch {
  fs::path root;
  Scratch() {
    std::string t = "/tmp/cvs-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable string; root is set only when the
    // directory was made.
    if (mkdtemp(t.data())) root = t;
  }
  ~Scratch() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root, ec);
  }
};

// Returns what stands between "PTY " and the end of that line. For "PTY /dev/pts/4\n", at is 0 and
// end is 14, so 10 characters are taken from position 4. Without a newline the rest of the text is
// taken; without the marker the result is empty, which callers must check.
std::string ptyOf(const std::string& text) {
  const auto at = text.find("PTY ");
  if (at == std::string::npos) return {};
  const auto end = text.find('\n', at);
  return text.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
}

// Reads KISS from fd for a while: broadcast frames (and bad CRCs among them)
// and the texts of UI frames addressed to N0CALL.
struct Listened {
  int broadcast = 0, bad = 0;
  std::vector<std::string> answers;
};

// Feeds whatever arrives on fd to a KISS decoder and counts in its callback. It returns when the
// limit is reached, or sooner when read gives end of file or an error. The caller keeps ownership
// of fd.
Listened listen(int fd, std::chrono::milliseconds limit) {
  Listened l;
  const auto qst = *corvan::shared::encodeAddress("QST-1");
  const auto me = *corvan::shared::encodeAddress("N0CALL");
  corvan::satsim::KissDecoder decoder([&](std::span<const std::uint8_t> f) {
    // The information field starts at offset 16, after two 7-byte addresses, the control byte and
    // the PID. Requiring 17 bytes leaves at least one byte there for the code below.
    if (f.size() < 17) return;
    auto dest = corvan::shared::readAddress(f);
    // This must come before the QST-1 filter, which drops every frame with another destination,
    // answers to N0CALL included.
    if (dest && corvan::shared::addressEqual(*dest, me)) l.answers.emplace_back(f.begin() + 16, f.end());
    if (!dest || !corvan::shared::addressEqual(*dest, qst)) return;
    ++l.broadcast;
    // The CRC runs over the whole information field, its own trailing check bytes included; an
    // undamaged field then gives 0.
    if (corvan::shared::crc16Xmodem(f.subspan(16)) != 0) ++l.bad;
  });
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // The short wait lets the loop look at the clock again on a silent line, so the limit is
    // overrun by about 100 ms at most.
    if (poll(&p, 1, 100) <= 0) continue;
    std::uint8_t buf[1024];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    decoder.feed(std::span(buf, static_cast<std::size_t>(n)));
  }
  return l;
}

// A request for file 0x100 from N0CALL, as KISS bytes.
std::vector<std::uint8_t> fileRequestKiss() {
  // Bytes 1 to 4 are the file number, low byte first: 00 01 00 00 is 0x100.
  const std::vector<std::uint8_t> info{0x10, 0x00, 0x01, 0x00, 0x00, 244, 0};
  const auto frame = corvan::satsim::buildUiFrame(*corvan::shared::encodeAddress("PACSIM-11"),
                                                  *corvan::shared::encodeAddress("N0CALL"), 0xBB, info);
  std::vector<std::uint8_t> kiss;
  corvan::satsim::appendKissFrame(frame, kiss);
  return kiss;
}

}  // namespace

TEST(PtySmoke, SatsimBroadcastsValidFramesOnItsPty) {
  Scratch dir;
  const std::string satsim = builtProgram("satsim");
  ASSERT_TRUE(fs::exists(satsim));
  auto sim = start({satsim, "--pty", "--make-samples", (dir.root / "files").string()});
  const std::string pty = ptyOf(sim->readFor(std::chrono::seconds(5), "\n"));
  ASSERT_FALSE(pty.empty());
  // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process.
  const int fd = open(pty.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);

  const auto request = fileRequestKiss();
  // The request goes out before listening starts, so that its answer falls within the three
  // seconds counted below.
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  const Listened heard = listen(fd, std::chrono::seconds(3));
  close(fd);
  // About 1200 bytes a second at 9600 bps: a dozen broadcast frames at least.
  EXPECT_GE(heard.broadcast, 10);
  EXPECT_EQ(heard.bad, 0);
  // Comparing the whole list demands exactly one answer: a repeated or additional one fails as
  // well.
  EXPECT_EQ(heard.answers, std::vector<std::string>{"OK N0CALL"});
  // The low seven bits of a wait status hold the signal that killed the process. Death by SIGTERM
  // would leave 15 here; a normal exit leaves 0.
  EXPECT_EQ(sim->end() & 0x7F, 0) << "ends on SIGTERM by itself";
}

TEST(PtySmoke, HeadlessEngineWorksAPassWithSatsim) {
  const std::string tavo = builtProgram("tavo");
  if (!fs::exists(tavo)) GTEST_SKIP() << "tavo not built (no Qt)";
  Scratch dir;
  const fs::path home = dir.root / "home", sat = dir.root / "sat";
  fs::create_directories(home);
  fs::create_directories(sat);
  auto sim = start({builtProgram("satsim"), "--pty", "--make-samples", (dir.root / "files").string(),
                            "--station", "N0TEST"});
  const std::string pty = ptyOf(sim->readFor(std::chrono::seconds(5), "\n"));
  ASSERT_FALSE(pty.empty());
  // The pty name is known only now, so satsim has to be running before this file can be written.
  // The sections refer to each other: the satellite names comms setting SIM, SIM uses port 1, and
  // COM1 is satsim's pty. The temporary stream closes at the end of the statement, so the file is
  // complete before tavo starts.
  std::ofstream(home / "CORVAN.INI") << "[General]\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=N0TEST\n"
                                        "[Ports]\nCOM1=" << pty << "\n"
                                     << "[Satellite 1]\nName=PACSIM\nSatellite Directory=" << sat.string()
                                     << "\nComms Setting=SIM\nBBS Callsign=PACSIM-12\nBdcst Callsign=PACSIM-11\n"
                                        "Run Postie=0\n[Comms 1]\nName=SIM\nPort=1\nTNC Type=8\n";
  auto engine = start({tavo, "--headless", "PACSIM"},
                              {"CORVAN_HOME=" + home.string(), "CORVAN_RUNTIME=" + (dir.root / "run").string()});
  std::string log = engine->readFor(std::chrono::seconds(20), "TNC set for SMACK mode");
  // The satellite's status comes every few seconds; on a loaded machine it may
  // trail the TNC set-up.
  if (log.find("| B:") == std::string::npos) log += engine->readFor(std::chrono::seconds(20), "| B:");
  EXPECT_NE(log.find("COM1 Initialised"), std::string::npos) << log;
  EXPECT_NE(log.find("TNC set for Full Duplex"), std::string::npos) << "frames from satsim heard\n" << log;
  EXPECT_NE(log.find("| B:"), std::string::npos) << "satellite status shown\n" << log;
  const int status = engine->end();
  // WIFEXITED holds for any exit code; it fails only if a signal ended the process.
  EXPECT_TRUE(WIFEXITED(status)) << "tavo ends cleanly on SIGTERM";
}

TEST(TcpSmoke, SatsimServesKissOverLoopbackTcp) {
  // A free port: bind to 0, note the number, let it go.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // addr was zeroed, so the port asked for is 0 and the system picks a free one.
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  // Writes the chosen port back into addr, which the connect below uses again unchanged.
  getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  // Closed before satsim starts, because satsim has to bind the same port.
  close(probe);

  Scratch dir;
  auto sim = start({builtProgram("satsim"), "--tcp", std::to_string(port), "--make-samples",
                           (dir.root / "files").string()});
  const std::string said = sim->readFor(std::chrono::seconds(5), "\n");
  ASSERT_EQ(said, "TCP 127.0.0.1:" + std::to_string(port) + "\n");
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const auto request = fileRequestKiss();
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  const Listened heard = listen(fd, std::chrono::seconds(2));
  close(fd);
  EXPECT_GE(heard.broadcast, 5);
  EXPECT_EQ(heard.bad, 0);
  EXPECT_EQ(heard.answers, std::vector<std::string>{"OK N0CALL"});
}

// Several TCP clients are several stations: all hear the one broadcast, each
// loses frames of its own, a request of one is answered on everybody's air.
TEST(TcpSmoke, EachTcpClientIsAStationWithLossOfItsOwn) {
  const int port = corvan::harness::freeLoopbackPort();
  Scratch dir;
  auto sim = start({builtProgram("satsim"), "--tcp", std::to_string(port), "--make-samples",
                    (dir.root / "files").string(), "--loss", "0.3", "--time-factor", "20"});
  ASSERT_EQ(sim->readFor(std::chrono::seconds(5), "\n"), "TCP 127.0.0.1:" + std::to_string(port) + "\n");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  constexpr int kClients = 3;
  int fds[kClients];
  using Frame = std::vector<std::uint8_t>;
  // A multiset, because the same frame can be heard more than once and each hearing counts towards
  // the total.
  std::vector<std::multiset<Frame>> heard(kClients);
  std::vector<std::vector<std::string>> answers(kClients);
  std::vector<std::unique_ptr<corvan::satsim::KissDecoder>> decoders;
  const auto me = *corvan::shared::encodeAddress("N0CALL");
  for (int k = 0; k < kClients; ++k) {
    fds[k] = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fds[k], reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // k is captured by value because the loop variable changes; heard and answers already have
    // their full size, so indexing them from the callback stays valid.
    decoders.push_back(std::make_unique<corvan::satsim::KissDecoder>([&, k](std::span<const std::uint8_t> f) {
      heard[k].emplace(f.begin(), f.end());
      auto dest = corvan::shared::readAddress(f);
      if (f.size() > 16 && dest && corvan::shared::addressEqual(*dest, me)) answers[k].emplace_back(f.begin() + 16, f.end());
    }));
  }
  // The last client asks; with 30 % loss each way it asks again until every
  // client has heard an answer.
  const auto request = fileRequestKiss();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  // Set a second back, so the first pass of the loop asks at once instead of waiting out the 300
  // ms.
  auto lastAsk = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < end) {
    const bool allAnswered = std::all_of(answers.begin(), answers.end(), [](const auto& a) { return !a.empty(); });
    if (!allAnswered && std::chrono::steady_clock::now() - lastAsk > std::chrono::milliseconds(300)) {
      ASSERT_EQ(write(fds[kClients - 1], request.data(), request.size()), static_cast<ssize_t>(request.size()));
      lastAsk = std::chrono::steady_clock::now();
    }
    pollfd p[kClients];
    for (int k = 0; k < kClients; ++k) p[k] = {fds[k], POLLIN, 0};
    if (poll(p, kClients, 100) <= 0) continue;
    for (int k = 0; k < kClients; ++k) {
      // Only sockets with data are read; a blocking read on a quiet client would hold up the
      // others.
      if (!(p[k].revents & POLLIN)) continue;
      std::uint8_t buf[4096];
      const ssize_t n = read(fds[k], buf, sizeof buf);
      if (n > 0) decoders[k]->feed(std::span(buf, static_cast<std::size_t>(n)));
    }
  }
  for (int fd : fds) close(fd);
  std::multiset<Frame> all;
  for (const auto& h : heard) all.insert(h.begin(), h.end());
  for (int k = 0; k < kClients; ++k) {
    SCOPED_TRACE("client " + std::to_string(k));
    EXPECT_GE(heard[k].size(), 30u);
    EXPECT_FALSE(answers[k].empty()) << "the answer to one is on everybody's air";
    // What the others heard and this one did not: its own losses.
    std::size_t missed = 0;
    // Adds one for each frame another client heard and this one never did. A frame that both
    // others heard counts twice, which does no harm since only a total above zero matters. If all
    // clients shared the same losses, the total would be 0.
    for (int j = 0; j < kClients; ++j)
      if (j != k)
        for (const Frame& f : heard[j]) missed += heard[k].count(f) == 0;
    EXPECT_GT(missed, 0u);
  }
}

TEST(RecordSmoke, RecordedPassHoldsAPacedBroadcast) {
  Scratch dir;
  const fs::path kss = dir.root / "pass.kss";
  auto sim = start({builtProgram("satsim"), "--record", kss.string(), "--duration", "60", "--make-samples",
                           (dir.root / "files").string()});
  // The recording has a set duration, so satsim exits by itself; the file is read only after that.
  const int status = sim->wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(kss, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // A minute at 9600 bps, less the flags and checks that do not reach the station.
  EXPECT_GT(bytes.size(), 60000u);
  // 9600 bps for 60 seconds is 72000 bytes. The upper bound leaves some room above that, as KISS
  // adds delimiters and escapes of its own.
  EXPECT_LT(bytes.size(), 76000u);
  const int fd = open(kss.c_str(), O_RDONLY);
  // A regular file always polls as readable and read returns 0 at its end, so listen stops there
  // without waiting out the limit.
  const Listened heard = listen(fd, std::chrono::milliseconds(500));
  close(fd);
  EXPECT_GT(heard.broadcast, 200);
  EXPECT_EQ(heard.bad, 0);
}
