// SPDX-License-Identifier: GPL-3.0-or-later
// The real `tavo --headless` against a pty that plays the TNC: the bytes it
// writes, the lines it prints, and the shut-down on SIGTERM.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <corvan/shared/ax25_address.h>
#include <corvan/shared/crc16.h>

#include "testing/frames.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Starts the built program as a child process and plays its TNC on the master side of a pty. SetUp
// writes an ini whose COM1 is the slave side, startTavo runs the child with its stdout in a pipe,
// and pumpUntil gathers both streams in m_tnc and m_stdout until a condition holds. The one test
// is a sequence in which each stage needs the one before: TNC set-up, a second start that must
// give way, a status frame in SMACK, then SIGTERM. TearDown kills a child that is still running.
Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

class HeadlessTnc : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so it needs a buffer it may change.
    std::string tmpl = "/tmp/cvh-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    m_root = tmpl;
    std::filesystem::create_directories(m_root / "sat");
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(m_master, 0);
    ASSERT_EQ(::grantpt(m_master), 0);
    ASSERT_EQ(::unlockpt(m_master), 0);
    // Valid only once the pty is granted and unlocked. The string copies the name out of ptsname's
    // static buffer.
    const std::string slave = ::ptsname(m_master);
    // Keep one slave descriptor open in raw mode, so the line stays up and
    // nothing is echoed or translated whoever opens it.
    m_slave = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(m_slave, 0);
    termios t{};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the child can read it.
    std::ofstream(m_root / "CORVAN.INI")
        << "[General]\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=G0ABC\n"
           "[Satellite 1]\nName=SAT\nSatellite Directory="
        << (m_root / "sat").string()
        << "\nComms Setting=Radio\nBBS Callsign=SAT1-12\nBdcst Callsign=SAT1-11\nRun Postie=0\nPrint Headers=1\n"
           "[Comms 1]\nName=Radio\nPort=1\nTNC Type=1\nTest SMACK=1\n"
           "[Ports]\nCOM1="
        << slave << "\n";
  }
  void TearDown() override {
    // m_pid goes back to -1 once the child has been reaped, so a process number that may have been
    // reused is not signalled.
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) ::close(m_out);
    ::close(m_slave);
    ::close(m_master);
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

  void startTavo() {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    m_pid = ::fork();
    ASSERT_GE(m_pid, 0);
    if (m_pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::close(m_master);
      ::close(m_slave);
      ::setenv("CORVAN_HOME", m_root.c_str(), 1);
      ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
      // If execl fails, the child must leave through _exit; returning would run the rest of the
      // test a second time in the forked copy.
      const std::string bin = std::string(CORVAN_BIN_DIR) + "/tavo";
      ::execl(bin.c_str(), "tavo", "--headless", "SAT", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // With the parent's write end closed, the pipe reaches its end when the child exits.
    m_out = out[0];
  }

  // Reads from the TNC side and stdout until pred holds or the time is up.
  template <class Pred>
  bool pumpUntil(Pred pred, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      // Waits at most 50 ms at a time, so that pred and the deadline are looked at again even when
      // neither side sends anything.
      pollfd fds[2] = {{m_master, POLLIN, 0}, {m_out, POLLIN, 0}};
      ::poll(fds, 2, static_cast<int>(std::min<long>(left, 50)));
      std::uint8_t buf[4096];
      if (fds[0].revents & POLLIN) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) m_tnc.insert(m_tnc.end(), buf, buf + n);
      }
      // A closed pipe may report POLLHUP without POLLIN; the read then returns 0, which marks the
      // end.
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(m_out, buf, sizeof buf);
        if (n > 0) m_stdout.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
        if (n == 0) m_outClosed = true;
      }
    }
    return true;
  }
  // The newline makes this wait for the end of the line. Text standing before the match on that
  // line is not checked.
  bool printed(const std::string& line) const { return m_stdout.find(line + "\n") != std::string::npos; }
  void send(const Bytes& b) { ASSERT_EQ(::write(m_master, b.data(), b.size()), static_cast<ssize_t>(b.size())); }

  std::filesystem::path m_root;
  int m_master = -1, m_slave = -1, m_out = -1;
  pid_t m_pid = -1;
  Bytes m_tnc;
  std::string m_stdout;
  bool m_outClosed = false;
};

TEST_F(HeadlessTnc, SetsUpTheTncPrintsTheLogAndLeavesKissOnSigterm) {
  startTavo();
  ASSERT_TRUE(pumpUntil([&] { return printed("Initialising your TNC-2 TNC."); }, std::chrono::seconds(10)))
      << m_stdout;
  const auto initialised = Clock::now();
  // A pty has no line speed: no baud rate line.
  EXPECT_TRUE(pumpUntil([&] { return printed("COM1 Initialised"); }, std::chrono::seconds(2))) << m_stdout;
  // A missing text gives npos, which is not below the size, so this also proves that the two lines
  // follow each other directly.
  EXPECT_LT(m_stdout.find("Initialising your TNC-2 TNC.\nCOM1 Initialised\n"), m_stdout.size());
  EXPECT_FALSE(printed("Baud Rate 9600"));
  ASSERT_TRUE(pumpUntil([&] { return printed("TNC set for Full Duplex"); }, std::chrono::seconds(10))) << m_stdout;
  const auto ready = Clock::now() - initialised;
  // The measurement begins when the test sees the line, somewhat after it was printed, so the wait
  // is checked against a range.
  EXPECT_GE(ready, std::chrono::milliseconds(4500));
  EXPECT_LE(ready, std::chrono::milliseconds(7000));

  Bytes probe = {0x80};
  const Bytes text = bytesOf("<SMACK Test message>");
  probe.insert(probe.end(), text.begin(), text.end());
  // The CRC covers the type byte as well as the text and is sent low byte first: 0x1234 would go
  // out as 34 12.
  const std::uint16_t crc = corvan::shared::crc16Arc(probe);
  probe.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  probe.push_back(static_cast<std::uint8_t>(crc >> 8));
  Bytes expected = bytesOf("\rkiss on\rrestart\r");
  // After a lone C0 come three KISS parameter frames: 05 01 turns full duplex on, 01 12 sets
  // TXDELAY to 18 units of 10 ms, and 04 03 sets TXtail to 3.
  for (std::uint8_t b : {0xC0, 0xC0, 0x05, 0x01, 0xC0, 0xC0, 0x01, 0x12, 0xC0, 0xC0, 0x04, 0x03, 0xC0})
    expected.push_back(b);
  Bytes smack{0xC0};
  // C0 would end the frame early, so it is sent as DB DC, and DB itself as DB DD. Either value may
  // turn up in the CRC.
  for (auto b : probe) {
    if (b == 0xC0) smack.insert(smack.end(), {0xDB, 0xDC});
    else if (b == 0xDB) smack.insert(smack.end(), {0xDB, 0xDD});
    else smack.push_back(b);
  }
  smack.push_back(0xC0);
  expected.insert(expected.end(), smack.begin(), smack.end());
  ASSERT_TRUE(pumpUntil([&] { return m_tnc.size() >= expected.size(); }, std::chrono::seconds(2)));
  EXPECT_EQ(m_tnc, expected);

  // A second start of the same configuration says so and ends with its
  // status, without touching the port.
  {
    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::setenv("CORVAN_HOME", m_root.c_str(), 1);
      ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
      const std::string bin = std::string(CORVAN_BIN_DIR) + "/tavo";
      ::execl(bin.c_str(), "tavo", "--headless", "SAT", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int st = -1;
    const auto until = Clock::now() + std::chrono::seconds(5);
    pid_t done = 0;
    while (done == 0 && Clock::now() < until) {
      // Serves as a 20 ms wait that still collects the first program's output, so stray bytes from
      // the second start would show up in m_tnc.
      pumpUntil([] { return false; }, std::chrono::milliseconds(20));
      done = ::waitpid(second, &st, WNOHANG);
    }
    if (done == 0) {
      ::kill(second, SIGKILL);
      ::waitpid(second, nullptr, 0);
    }
    ASSERT_EQ(done, second) << "the second start did not end";
    // Status 7 is the program's own answer; a failed execl would give 127.
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 7);
    EXPECT_EQ(m_tnc, expected);
  }

  // The TNC answers in SMACK with the satellite's status.
  const auto field = corvan::shared::buildAddressField(*corvan::shared::encodeAddress("STATUS"),
                                                       *corvan::shared::encodeAddress("SAT1-12"),
                                                       corvan::shared::CommandResponse::Neither);
  // The frame is the SMACK type byte, the address field, 03 for a UI frame, F0 for no layer 3
  // protocol, and the text.
  Bytes status{0x80};
  status.insert(status.end(), field.begin(), field.end());
  for (std::uint8_t b : bytesOf("\x03\xF0" "Open ABCD\r")) status.push_back(b);
  const std::uint16_t scrc = corvan::shared::crc16Arc(status);
  status.push_back(static_cast<std::uint8_t>(scrc & 0xFF));
  status.push_back(static_cast<std::uint8_t>(scrc >> 8));
  // The SMACK type byte is covered by the CRC and leads the KISS frame.
  const Bytes wire = corvan::engine::doubles::kissFrame(Bytes(status.begin() + 1, status.end()), status[0]);
  // Drops the set-up bytes, so that the four bytes compared below can only be the reaction to this
  // frame.
  m_tnc.clear();
  send(wire);
  ASSERT_TRUE(pumpUntil([&] { return printed("| Open ABCD"); }, std::chrono::seconds(5))) << m_stdout;
  EXPECT_TRUE(printed("TNC set for SMACK mode"));
  EXPECT_TRUE(printed("| [SAT1-12 to STATUS] PID 0xF0"));
  // The first frame of the pass turns full duplex on again.
  ASSERT_TRUE(pumpUntil([&] { return m_tnc.size() >= 4; }, std::chrono::seconds(2)));
  EXPECT_EQ(m_tnc, Bytes({0xC0, 0x05, 0x01, 0xC0}));

  m_tnc.clear();
  ASSERT_EQ(::kill(m_pid, SIGTERM), 0);
  int status_ = -1;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    // Keeps emptying the pipe and the pty while waiting, so the child cannot block on a full
    // buffer as it shuts down.
    pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    if (::waitpid(m_pid, &status_, WNOHANG) == m_pid) {
      // Marks the child as reaped, both for the check below and for TearDown.
      m_pid = -1;
      break;
    }
  }
  ASSERT_EQ(m_pid, -1) << "tavo did not end";
  EXPECT_TRUE(WIFEXITED(status_));
  EXPECT_EQ(WEXITSTATUS(status_), 0);
  // The last bytes may still be in the pty after the child has ended; the slave descriptor held by
  // the fixture keeps them readable.
  pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  // Full duplex goes off first, then C0 FF C0 takes the TNC out of KISS. Only after that can it
  // understand the text commands that follow.
  Bytes leave = {0xC0, 0x05, 0x00, 0xC0, 0xC0, 0xFF, 0xC0, 0x0D};
  for (auto b : bytesOf("\rmon off\rfulldup off\r")) leave.push_back(b);
  EXPECT_EQ(m_tnc, leave);
}

}  // namespace
