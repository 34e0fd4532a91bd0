// SPDX-License-Identifier: GPL-3.0-or-later
// The real programs: `tavo --headless` against `satsim` on loopback TCP, as
// a software TNC serves its KISS port, when that TNC stops and comes back in
// the middle of a pass, and when it starts only after the engine; and
// against a pty whose far end hangs up and comes back under the same link.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using corvan::harness::builtProgram;

class Program : public corvan::harness::ChildProgram {
 public:
  Program(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
      : ChildProgram(argv, env, Errors::Merge) {}
};

using corvan::harness::freeLoopbackPort;

bool has(const std::string& text, const std::string& what, std::size_t from = 0) {
  return text.find(what, from) != std::string::npos;
}

bool allSamplesDownloaded(const std::string& log) {
  for (int n = 0x100; n <= 0x103; ++n) {
    char line[32];
    std::snprintf(line, sizeof line, "File %X downloaded", n);
    if (!has(log, line)) return false;
  }
  return true;
}

class TncRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(builtProgram("tavo"))) GTEST_SKIP() << "tavo not built (no Qt)";
    std::string t = "/tmp/cvr-XXXXXX";
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    m_root = t;
    fs::create_directories(m_root / "home");
    fs::create_directories(m_root / "sat");
    m_port = freeLoopbackPort();
  }
  void TearDown() override {
    m_tavo.reset();
    m_sim.reset();
    std::error_code ec;
    if (!m_root.empty()) fs::remove_all(m_root, ec);
  }

  // The station's configuration: the port and nothing about the TNC, so the
  // defaults of a software TNC hold.
  void writeConfiguration(const std::string& device) {
    std::ofstream(m_root / "home" / "CORVAN.INI")
        << "[General]\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=N0TEST\n"
        << "[Ports]\nCOM1=" << device << "\n"
        << "[Satellite 1]\nName=PACSIM\nSatellite Directory=" << (m_root / "sat").string()
        << "\nComms Setting=SIM\nBBS Callsign=PACSIM-12\nBdcst Callsign=PACSIM-11\nRun Postie=0\nProcess Threshold=0\n"
           "[Comms 1]\nName=SIM\nPort=1\n";
  }
  void startSatsim() {
    std::vector<std::string> argv = {builtProgram("satsim"), "--tcp", std::to_string(m_port), "--time-factor", "4"};
    if (fs::exists(m_root / "files")) {
      argv.insert(argv.end(), {"--files", (m_root / "files").string()});
    } else {
      argv.insert(argv.end(), {"--make-samples", (m_root / "files").string(), "--station", "N0TEST"});
    }
    m_sim = std::make_unique<Program>(argv);
    ASSERT_TRUE(m_sim->readUntil(10s, [](const std::string& t) { return has(t, "TCP 127.0.0.1:"); })) << m_sim->text();
  }
  void startTavo() {
    m_tavo = std::make_unique<Program>(std::vector<std::string>{builtProgram("tavo"), "--headless", "PACSIM"},
                                       std::vector<std::string>{"CORVAN_HOME=" + (m_root / "home").string(),
                                                                "CORVAN_RUNTIME=" + (m_root / "run").string()});
  }
  bool tavoPrints(const std::string& line, std::chrono::seconds limit, std::size_t from = 0) {
    return m_tavo->readUntil(limit, [&](const std::string& t) { return has(t, line, from); });
  }

  fs::path m_root;
  int m_port = 0;
  std::unique_ptr<Program> m_sim, m_tavo;
};

TEST_F(TncRestart, TheTncStopsAndComesBackMidPassAndThePassCompletes) {
  writeConfiguration("tcp:127.0.0.1:" + std::to_string(m_port));
  startSatsim();
  startTavo();
  // A software TNC: plain KISS from the first moment, no text, no probe.
  ASSERT_TRUE(tavoPrints("TNC set for Full Duplex", 20s)) << m_tavo->text();
  EXPECT_TRUE(has(m_tavo->text(), "Initialising your KISS TNC."));
  EXPECT_FALSE(has(m_tavo->text(), "Baud Rate"));
  ASSERT_TRUE(tavoPrints(" downloaded", 120s)) << m_tavo->text();
  ASSERT_FALSE(allSamplesDownloaded(m_tavo->text())) << "the pass is to be cut in its middle";

  m_sim->end();
  const std::size_t cut = m_tavo->text().size();
  ASSERT_TRUE(tavoPrints("has gone away.", 20s, cut)) << m_tavo->text().substr(cut);
  // The engine waits for it, trying again 1 s, 2 s ... apart.
  ASSERT_TRUE(tavoPrints("again in 2 s.", 20s, cut)) << m_tavo->text().substr(cut);
  startSatsim();
  ASSERT_TRUE(tavoPrints("is back.", 30s, cut)) << m_tavo->text().substr(cut);
  ASSERT_TRUE(m_tavo->readUntil(180s, allSamplesDownloaded)) << m_tavo->text().substr(cut);

  const int status = m_tavo->end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::size_t dl = 0;
  for (const auto& e : fs::directory_iterator(m_root / "sat")) dl += e.path().extension() == ".DL";
  EXPECT_EQ(dl, 4u) << m_tavo->text();
}

TEST_F(TncRestart, TheTncStartsOnlyAfterTheEngine) {
  writeConfiguration("tcp:127.0.0.1:" + std::to_string(m_port));
  startTavo();
  ASSERT_TRUE(tavoPrints("Unable to initialise communications port.", 20s)) << m_tavo->text();
  ASSERT_TRUE(tavoPrints("again in 2 s.", 20s)) << m_tavo->text();
  startSatsim();
  ASSERT_TRUE(tavoPrints("is back.", 30s)) << m_tavo->text();
  ASSERT_TRUE(m_tavo->readUntil(180s, allSamplesDownloaded)) << m_tavo->text();
  const int status = m_tavo->end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A pty made by the test, under a link the station's configuration names (as
// a software TNC links its pty): the bytes the engine writes to it.
class TestPty {
 public:
  explicit TestPty(const fs::path& link) : m_link(link) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    // Not inherited by the engine: its end must go when the test closes it.
    if (m_master >= 0) fcntl(m_master, F_SETFD, FD_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
    const std::string slave = ptsname(m_master);
    // Raw, so the engine's bytes arrive as written.
    const int s = open(slave.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(s, &t);
    cfmakeraw(&t);
    tcsetattr(s, TCSANOW, &t);
    close(s);
    const fs::path tmp = link.string() + ".new";
    std::error_code ec;
    fs::remove(tmp, ec);
    fs::create_symlink(slave, tmp);
    fs::rename(tmp, link);
  }
  ~TestPty() {
    if (m_master >= 0) close(m_master);
  }
  // Waits for n bytes from the engine.
  std::string read(std::size_t n, std::chrono::milliseconds limit) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (got.size() < n && std::chrono::steady_clock::now() < end) {
      pollfd p{m_master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[256];
      const ssize_t r = ::read(m_master, buf, sizeof buf);
      if (r > 0) got.append(buf, static_cast<std::size_t>(r));
    }
    return got;
  }

 private:
  fs::path m_link;
  int m_master = -1;
};

TEST_F(TncRestart, APtyThatHangsUpIsOpenedAgainUnderItsLink) {
  const fs::path link = m_root / "kisstnc";
  const std::string ready("\xC0\xC0\x05\x01\xC0\xC0\x01\x12\xC0\xC0\x04\x03\xC0", 13);
  auto pty = std::make_unique<TestPty>(link);
  writeConfiguration(link.string());
  startTavo();
  EXPECT_EQ(pty->read(ready.size(), 20s), ready) << "plain KISS at once" << m_tavo->text();
  // The far end goes: the engine notices the hang-up.
  pty.reset();
  ASSERT_TRUE(tavoPrints("has gone away.", 20s)) << m_tavo->text();
  const std::size_t cut = m_tavo->text().size();
  pty = std::make_unique<TestPty>(link);
  ASSERT_TRUE(tavoPrints("is back.", 30s, cut)) << m_tavo->text().substr(cut);
  EXPECT_EQ(pty->read(ready.size(), 10s), ready) << "the TNC set up again";
  const int status = m_tavo->end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
