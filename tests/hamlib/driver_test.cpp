// SPDX-License-Identifier: GPL-3.0-or-later
// The driver against the daemons' dummy devices on loopback, and against a
// scripted stand-in daemon for the answers a dummy never gives (a rotor that
// does not move, garbled lines).
#include "daemons.h"

#include <corvan/hamlib/driver.h>
#include <corvan/hamlib/results.h>
#include <corvan/kestrel/kestrel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace corvan::hamlib {
namespace {

using test::Daemon;

// Tries pred every 50 ms and once more after the limit, so a condition that comes true during the
// last sleep still counts. pred runs at least once, and in these tests each run sends the driver a
// message.
template <typename Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pred();
}

// Settings for both devices on loopback. The 200 ms retry and the 1000 ms stall time must stay
// well below the waits of the tests that depend on them, which are five seconds.
Settings at(std::uint16_t rotorPort, std::uint16_t radioPort, bool split = true) {
  Settings s;
  s.rotor.host = s.radio.host = "127.0.0.1";
  s.rotor.port = rotorPort;
  s.radio.port = radioPort;
  s.rotor.retryMs = s.radio.retryMs = 200;
  s.split = split;
  s.stallMs = 1000;
  return s;
}

// A driver already enabled, with its messages addressed to unit 0. The settings callable holds its
// own copy, so changing the caller's Settings afterwards has no effect on the driver.
struct Enabled {
  explicit Enabled(Settings s) : driver([s] { return s; }) { driver.driverProc(DRV_ENABLE); }
  std::uint16_t rotor(std::uint16_t msg, std::uintptr_t a = 0, std::uintptr_t b = 0) {
    return driver.rotorMessage(0, msg, a, b);
  }
  std::uint16_t radio(std::uint16_t msg, std::uintptr_t a = 0, std::uintptr_t b = 0) {
    return driver.radioMessage(0, msg, a, b, 0);
  }
  // The addresses travel as integers in the message's two parameters, and the driver writes
  // through them; both variables must be 16 bits wide. A negative elevation arrives as its two's
  // complement bits.
  std::uint16_t position(std::uint16_t& az, std::uint16_t& el) {
    return rotor(ROTOR_GETPOS, reinterpret_cast<std::uintptr_t>(&az), reinterpret_cast<std::uintptr_t>(&el));
  }
  // Serves frequencies and modes alike: both come back as a receive and a transmit value of 32
  // bits.
  std::uint16_t pair(std::uint16_t msg, std::uint32_t& rx, std::uint32_t& tx) {
    return radio(msg, reinterpret_cast<std::uintptr_t>(&rx), reinterpret_cast<std::uintptr_t>(&tx));
  }
  Driver driver;
};

// Each test gets its own fixture and so two fresh daemons. A failed ASSERT in SetUp skips the test
// body. The test's local driver is destroyed before the daemons, which are members.
class HamlibDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_rot.start()) << "rotctld did not start";
    ASSERT_TRUE(m_rig.start()) << "rigctld did not start";
  }
  Daemon m_rot{"rotctld"}, m_rig{"rigctld"};
};

TEST_F(HamlibDriver, TheRotorReachesAndReportsTheCommandedPosition) {
  Enabled d(at(m_rot.port(), m_rig.port()));
  ASSERT_EQ(d.rotor(ROTOR_OPEN), KESTREL_OK);
  EXPECT_EQ(d.rotor(ROTOR_SETPOS, 12, 6), 0);
  std::uint16_t az = 99, el = 99;
  EXPECT_TRUE(waitFor([&] { return d.position(az, el) == 0 && az == 12 && el == 6; }, std::chrono::seconds(15)))
      << az << " " << el;
  // Azimuths past north go the way the rotor counts.
  EXPECT_EQ(d.rotor(ROTOR_SETPOS, 355, 0), 0);
  // Only that the rotor leaves 12 is checked, not that it arrives at 355.
  EXPECT_TRUE(waitFor([&] { return d.position(az, el) == 0 && az != 12; }, std::chrono::seconds(5)));
  EXPECT_EQ(d.rotor(ROTOR_CLOSE), KESTREL_OK);
  // What the dummy refuses (an elevation above 90) is the daemon's error.
  EXPECT_EQ(d.rotor(ROTOR_SETPOS, 10, 100), HAMLIB_REFUSED | 1);
}

TEST_F(HamlibDriver, FrequenciesAndModesAreSetAndReadBack) {
  // The first value is receive, the second transmit. Without split the radio has one frequency and
  // one mode, so the transmit side reads back as the receive side: 435100000 instead of 145800000.
  for (bool split : {true, false}) {
    Enabled d(at(m_rot.port(), m_rig.port(), split));
    ASSERT_EQ(d.radio(RADIO_OPEN), KESTREL_OK);
    EXPECT_EQ(d.radio(RADIO_SETFREQ, 435100000, 145800000), 0);
    std::uint32_t rx = 0, tx = 0;
    EXPECT_EQ(d.pair(RADIO_GETFREQ, rx, tx), 0);
    EXPECT_EQ(rx, 435100000u);
    EXPECT_EQ(tx, split ? 145800000u : 435100000u) << split;
    EXPECT_EQ(d.radio(RADIO_SETMODE, KESTREL_MODE_USB, KESTREL_MODE_FM), 0);
    EXPECT_EQ(d.pair(RADIO_GETMODE, rx, tx), 0);
    EXPECT_EQ(rx, 2u);
    EXPECT_EQ(tx, split ? 1u : 2u) << split;
    // A zero frequency and an unknown mode leave the radio as it is.
    EXPECT_EQ(d.radio(RADIO_SETFREQ, 0, 0), 0);
    EXPECT_EQ(d.radio(RADIO_SETMODE, 0x10001, 0), 0);
    EXPECT_EQ(d.pair(RADIO_GETFREQ, rx, tx), 0);
    EXPECT_EQ(rx, 435100000u);
    EXPECT_EQ(d.pair(RADIO_GETMODE, rx, tx), 0);
    EXPECT_EQ(rx, 2u);
    EXPECT_EQ(d.radio(RADIO_CLOSE), 0);
  }
}

TEST_F(HamlibDriver, ADaemonThatGoesAwayIsAnErrorAndIsReachedAgainWhenBack) {
  Enabled d(at(m_rot.port(), m_rig.port()));
  ASSERT_EQ(d.radio(RADIO_OPEN), 0);
  ASSERT_EQ(d.rotor(ROTOR_OPEN), 0);
  EXPECT_EQ(d.radio(RADIO_SETFREQ, 145800000, 0), 0);
  EXPECT_EQ(d.radio(RADIO_SETMODE, 2, 1), 0);  // receive USB, transmit FM
  std::uint16_t az, el;
  EXPECT_EQ(d.position(az, el), 0);

  // The driver's settings hold these port numbers, so the daemons have to come back on the same
  // ones to be found again.
  const std::uint16_t rotPort = m_rot.port(), rigPort = m_rig.port();
  m_rig.stop();
  m_rot.stop();
  std::uint32_t rx = 0, tx = 0;
  EXPECT_EQ(d.pair(RADIO_GETFREQ, rx, tx), HAMLIB_DOWN);
  // Where, and why: for the messages of the programs above.
  char text[128];
  // The third argument picks the text: 0 gives the address, 1 the reason of the failure.
  EXPECT_GT(d.driver.deviceText(1, 0, 0, text, sizeof text), 0);
  EXPECT_EQ(std::string(text), "127.0.0.1:" + std::to_string(rigPort));
  d.driver.deviceText(1, 0, 1, text, sizeof text);
  EXPECT_EQ(std::string(text), "Connection refused");
  EXPECT_EQ(d.position(az, el), HAMLIB_DOWN);
  EXPECT_EQ(d.rotor(ROTOR_SETPOS, 10, 10), HAMLIB_DOWN);

  ASSERT_TRUE(m_rig.start(rigPort));
  ASSERT_TRUE(m_rot.start(rotPort));
  // A fresh dummy radio: its own frequency, set again through the driver.
  EXPECT_TRUE(waitFor([&] { return d.radio(RADIO_SETFREQ, 145825000, 435100000) == 0; }, std::chrono::seconds(5)));
  EXPECT_EQ(d.pair(RADIO_GETFREQ, rx, tx), 0);
  EXPECT_EQ(rx, 145825000u);
  EXPECT_EQ(tx, 435100000u);
  // The fresh daemon was given the modes again before the frequencies.
  EXPECT_EQ(d.pair(RADIO_GETMODE, rx, tx), 0);
  EXPECT_EQ(rx, 2u);
  EXPECT_EQ(tx, 1u);
  d.driver.deviceText(1, 0, 1, text, sizeof text);
  EXPECT_EQ(std::string(text), "");
  EXPECT_TRUE(waitFor([&] { return d.position(az, el) == 0; }, std::chrono::seconds(5)));
}

TEST(HamlibDriverDown, OpensSayThatNoDaemonAnswers) {
  const std::uint16_t nobody = test::freeLoopbackPort();
  Enabled d(at(nobody, nobody));
  EXPECT_EQ(d.rotor(ROTOR_OPEN), HAMLIB_DOWN);
  EXPECT_EQ(d.radio(RADIO_OPEN), HAMLIB_DOWN);
  // Before the driver is enabled, and for another unit, as the card driver.
  Driver off([] { return Settings{}; });
  EXPECT_EQ(off.rotorMessage(0, ROTOR_OPEN, 0, 0), KESTREL_UNSUPPORTED);
  EXPECT_EQ(d.driver.rotorMessage(1, ROTOR_QUERY, 0, 0), KESTREL_BAD_UNIT);
  // A query is answered although no daemon can be reached.
  EXPECT_EQ(d.driver.radioMessage(0, RADIO_QUERY, 0, 0, 0), KESTREL_QUERY_ANSWER);
  EXPECT_EQ(d.driver.driverProc(DRV_QUERYCONFIGURE), 0);
}

// A one-connection stand-in daemon: each command line gets reply(line).
class ScriptedDaemon {
 public:
  // Port 0 lets the kernel choose, and getsockname reads the choice back. The thread starts last
  // because serve() uses the listening socket and m_reply.
  explicit ScriptedDaemon(std::function<std::string(const std::string&)> reply) : m_reply(std::move(reply)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_listen, 4);
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  // The shutdown wakes a waiting accept, which ends serve(). It does not end a recv on an open
  // connection: join then waits until the client closes. Declare the daemon before the driver, so
  // that the driver is destroyed first.
  ~ScriptedDaemon() {
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    m_thread.join();
  }
  std::uint16_t port() const { return m_port; }

 private:
  // Clients are served one after another. Reading byte by byte keeps commands apart however they
  // arrive, and the reply function gets the line without its newline.
  void serve() {
    for (;;) {
      int fd = ::accept(m_listen, nullptr, nullptr);
      if (fd < 0) return;
      std::string line;
      char c;
      while (::recv(fd, &c, 1, 0) == 1) {
        if (c != '\n') {
          line += c;
          continue;
        }
        const std::string out = m_reply(line);
        ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        line.clear();
      }
      ::close(fd);
    }
  }
  // Called on the server thread, so whatever it shares with the test needs to be atomic or
  // constant.
  std::function<std::string(const std::string&)> m_reply;
  int m_listen;
  std::uint16_t m_port;
  std::thread m_thread;
};

TEST(HamlibDriverStall, ARotorThatStandsWhileCommandedIsStalled) {
  std::atomic<bool> azimuthTurns{false};
  std::atomic<int> azimuth{0};
  ScriptedDaemon rotor([&](const std::string& line) -> std::string {
    if (line == "p") {
      // The azimuth moves 5 degrees per position query, not with time.
      if (azimuthTurns) azimuth += 5;
      return std::to_string(azimuth.load()) + ".00\n0.00\n";
    }
    return "RPRT 0\n";
  });
  Enabled d(at(rotor.port(), test::freeLoopbackPort()));
  ASSERT_EQ(d.rotor(ROTOR_OPEN), 0);
  EXPECT_EQ(d.rotor(ROTOR_SETPOS, 90, 45), 0);
  std::uint16_t az, el;
  // The first reading comes right after the command, before the stall time has passed, so nothing
  // is stalled yet.
  EXPECT_EQ(d.position(az, el), 0);
  EXPECT_TRUE(waitFor([&] { return d.position(az, el) == (KESTREL_AZIM_STALLED | KESTREL_ELEV_STALLED); },
                      std::chrono::seconds(5)));
  // Commanding the same target again does not clear the stall; the set itself reports it.
  EXPECT_EQ(d.rotor(ROTOR_SETPOS, 90, 45), KESTREL_AZIM_STALLED | KESTREL_ELEV_STALLED);
  azimuthTurns = true;  // the azimuth moves again: only the elevation stays stalled
  // This query takes the azimuth from 0 to 5, and that one reading is enough to clear its flag.
  EXPECT_EQ(d.position(az, el), KESTREL_ELEV_STALLED);
  EXPECT_EQ(d.rotor(ROTOR_CLOSE), 0);
  // Closing ends the watch: the elevation still stands at 0 but is no longer reported.
  EXPECT_EQ(d.position(az, el), 0);
}

// A refusal carries the daemon's error number in its low bits: -8 gives 8, while -999 is too large
// for them and gives 253.
TEST(HamlibDriverAnswers, AnswersOutOfStepAreGarbled) {
  const struct {
    const char* reply;
    std::uint16_t result;
  } cases[] = {
      {"RPRT 0\n", HAMLIB_GARBLED},        // a query answered like a set
      {"north\n0\n", HAMLIB_GARBLED},      // not a number
      {"RPRT -8\n", HAMLIB_REFUSED | 8},   // the daemon's error
      {"RPRT -999\n", HAMLIB_REFUSED | 253},
      {"10\n", HAMLIB_GARBLED},            // one line of two, then nothing
      {"45.4\n-3.6\n", 0},
  };
  // A new daemon and driver for each case, so no unread reply or open connection carries over into
  // the next.
  for (const auto& c : cases) {
    ScriptedDaemon rotor([&](const std::string&) { return std::string(c.reply); });
    Settings s = at(rotor.port(), test::freeLoopbackPort());
    // The case with one line of two has to wait this time out before it counts as garbled.
    s.rotor.replyTimeoutMs = 300;
    Enabled d(s);
    std::uint16_t az = 0, el = 0;
    // No ROTOR_OPEN comes first: a position query connects by itself.
    EXPECT_EQ(d.position(az, el), c.result) << c.reply;
    if (c.result == 0) {
      EXPECT_EQ(az, 45) << c.reply;
      // -3.6 rounds to -4, which the unsigned variable holds as 65532; the cast restores the sign.
      EXPECT_EQ(static_cast<std::int16_t>(el), -4) << c.reply;
    }
  }
}

}  // namespace
}  // namespace corvan::hamlib
