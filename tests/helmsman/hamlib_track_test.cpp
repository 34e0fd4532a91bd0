// SPDX-License-Identifier: GPL-3.0-or-later
// A pass tracked end to end: the controller on a virtual clock drives the
// rotor and radio daemons' dummy devices through Skybus and the hamlib
// driver, on loopback. The rotor, read back from its daemon, stands within
// the dead band of the computed track; the radio's frequencies, read back
// from its daemon, are the Doppler-shifted channel.
#include <corvan/helmsman/controller.h>
#include <corvan/helmsman/pass_list.h>
#include <corvan/helmsman/skybus_devices.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "../hamlib/daemons.h"
#include "test_station.h"

using namespace corvan::helmsman;
using corvan::hamlib::test::Daemon;
using corvan::helmsman::fixture::TestStation;

namespace {

// A line-protocol conversation with one daemon, beside the driver's own.
class DaemonQuery {
 public:
  explicit DaemonQuery(std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~DaemonQuery() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // The first `lines` lines of the answer to a command.
  std::vector<double> ask(const std::string& command, int lines) {
    std::vector<double> values;
    if (m_fd < 0) return values;
    const std::string c = command + "\n";
    if (::send(m_fd, c.data(), c.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(c.size())) return values;
    while (static_cast<int>(values.size()) < lines) {
      const auto nl = m_buffer.find('\n');
      if (nl != std::string::npos) {
        values.push_back(std::atof(m_buffer.substr(0, nl).c_str()));
        m_buffer.erase(0, nl + 1);
        continue;
      }
      char buf[256];
      const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
      if (n <= 0) return {};
      m_buffer.append(buf, static_cast<std::size_t>(n));
    }
    return values;
  }

 private:
  int m_fd = -1;
  std::string m_buffer;
};

int azimuthDistance(int a, int b) {
  const int d = std::abs(a - b) % 360;
  return std::min(d, 360 - d);
}

struct QuietLog final : LogSink {
  void log(LogLevel, std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// The driver, once loaded, keeps the daemons' ports of the first test for
// the process: each test needs a process of its own (as ctest runs them).
bool driverLoaded() {
  const std::string driver = std::string(CORVAN_BIN_DIR) + "/libcorvan_hamlib.so";
  return ::dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
}
#define NEEDS_FRESH_PROCESS() \
  if (driverLoaded()) GTEST_SKIP() << "the hamlib driver is loaded already: one test per process"

// The test's station with the hamlib driver on the daemons' ports, following one satellite.
corvan::platform::Profile onHamlib(const TestStation& station, std::uint16_t rotorPort, std::uint16_t radioPort,
                                   const std::string& satellite) {
  station.becomeHome();
  std::ofstream(station.dir() / "skybus.ini")
      << "[Drivers]\nRotor=corvan_hamlib\nRadio=corvan_hamlib\n[Hamlib]\nRotorHost=127.0.0.1\nRotorPort="
      << rotorPort << "\nRadioHost=127.0.0.1\nRadioPort=" << radioPort << "\nSplit=1\n";
  auto ini = station.ini();
  ini.writeString("General", "Satellites", "1");
  ini.writeString("Satellite 1", "Name", satellite);
  ini.writeString("Satellite 1", "Uplink 1", "145900000");
  ini.writeString("Satellite 1", "Downlink 1", "437026250");
  return ini;
}

int said(const QuietLog& log, const std::string& text) {
  int n = 0;
  for (const auto& l : log.lines) n += l.find(text) != std::string::npos;
  return n;
}

// AO-16's pass of the reference list from azimuth 26 through the south-east to 149, up to 18 degrees.
constexpr double kAos = 786795415.2;
constexpr double kLos = 786796206.0;

}  // namespace

TEST(HamlibTrackTest, RotorAndRadioFollowThePass) {
  NEEDS_FRESH_PROCESS();
  Daemon rot("rotctld"), rig("rigctld");
  ASSERT_TRUE(rot.start()) << "rotctld did not start";
  ASSERT_TRUE(rig.start()) << "rigctld did not start";

  TestStation station;
  auto ini = onHamlib(station, rot.port(), rig.port(), "AO-16");
  ini.writeString("Helmsman", "Dead Band", "3");
  ini.writeString("Helmsman", "Lead", "2");
  ini.writeString("Helmsman", "Park Azimuth", "180");
  ini.writeString("Helmsman", "Park Time", "120");
  const HelmsmanSettings settings = readSettings(ini);

  SkybusRotor rotor;
  SkybusRadio radio;
  QuietLog log;
  Controller c(settings, log, &rotor, &radio, nullptr);
  c.reloadKeps(kAos - 60);
  const auto& model = *c.satellites().front().model;
  DaemonQuery rotorQuery(rot.port()), radioQuery(rig.port());

  int checked = 0;
  double lowest = 1e12, highest = 0;
  for (double t = kAos + 5; t < kLos - 60; t += 45) {
    c.tick(t);
    ASSERT_EQ(c.tracker().tracking(), "AO-16") << rotor.lastError() << radio.lastError();
    const auto sent = c.tracker().lastRotorCommand();
    ASSERT_TRUE(sent);
    // The dummy rotor turns at a few degrees a second: wait (bounded) until it is there.
    std::vector<double> pos;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      pos = rotorQuery.ask("p", 2);
      ASSERT_EQ(pos.size(), 2u);
      if (std::lround(pos[0]) == sent->first && std::lround(pos[1]) == sent->second) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    const auto aim = rotorPosition(*lookAnglesAt(model, *settings.station, t + settings.lead));
    EXPECT_LE(azimuthDistance(static_cast<int>(std::lround(pos[0])), aim.first), 3) << t;
    EXPECT_LE(std::abs(static_cast<int>(std::lround(pos[1])) - aim.second), 3) << t;

    const double rate = lookAnglesAt(model, *settings.station, t)->rangeRate;
    const auto rx = radioQuery.ask("f", 1);
    const auto tx = radioQuery.ask("i", 1);
    ASSERT_EQ(rx.size(), 1u);
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_LE(std::fabs(rx[0] - receiveFrequency(437026250, rate)), 10.0) << t;
    EXPECT_LE(std::fabs(tx[0] - transmitFrequency(145900000, rate)), 10.0) << t;
    lowest = std::min(lowest, rx[0]);
    highest = std::max(highest, rx[0]);
    ++checked;
  }
  EXPECT_GE(checked, 15);
  // Doppler really moves the tuning: from above to below the channel, kHz on 70 cm.
  EXPECT_GT(highest, 437026250 + 5000.0);
  EXPECT_LT(lowest, 437026250 - 5000.0);

  // The program ends before LOS: the antenna is parked before the rotor is
  // stopped, so the daemon reads the park position as soon as stop returns.
  ASSERT_TRUE(c.tracker().lastRotorCommand());
  c.stop();
  const auto pos = rotorQuery.ask("p", 2);
  ASSERT_EQ(pos.size(), 2u);
  EXPECT_EQ(std::lround(pos[0]), 180);
  EXPECT_EQ(std::lround(pos[1]), 0);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Antenna parked at 180/0"), 1);
}

TEST(HamlibTrackTest, DaemonsThatAreMissingOrDieAreSaidAndUsedAgainInThePass) {
  NEEDS_FRESH_PROCESS();
  Daemon rot("rotctld"), rig("rigctld");
  const std::uint16_t rotorPort = corvan::hamlib::test::freeLoopbackPort();
  ASSERT_TRUE(rig.start()) << "rigctld did not start";
  const std::string rotorAt = "127.0.0.1:" + std::to_string(rotorPort);
  const std::string radioAt = "127.0.0.1:" + std::to_string(rig.port());

  TestStation station;
  const HelmsmanSettings settings = readSettings(onHamlib(station, rotorPort, rig.port(), "AO-16"));
  SkybusRotor rotor;
  SkybusRadio radio;
  QuietLog log;
  Controller c(settings, log, &rotor, &radio, nullptr);
  c.start(kAos - 60);
  // At start, long before AOS: where each device is, and why the rotor is not there.
  EXPECT_EQ(said(log, "The rotor at " + rotorAt + " cannot be opened: Connection refused"), 1);
  EXPECT_EQ(said(log, "The radio at " + radioAt + " is ready"), 1);

  const auto& model = *c.satellites().front().model;
  // The driver waits a second before it calls on a daemon that was not there again.
  auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1200)); };
  double t = kAos + 5;
  c.tick(t);
  ASSERT_EQ(c.tracker().tracking(), "AO-16");
  EXPECT_FALSE(c.tracker().lastRotorCommand());

  // The rotor daemon comes: opened and pointed at once, in this pass.
  ASSERT_TRUE(rot.start(rotorPort));
  pause();
  c.tick(t += 30);
  EXPECT_EQ(said(log, "The rotor at " + rotorAt + " answers again"), 1);
  EXPECT_TRUE(c.tracker().lastRotorCommand());

  // The radio daemon dies: said once over several steps.
  rig.stop();
  for (int i = 0; i < 3; ++i) c.tick(t += 30);
  EXPECT_EQ(said(log, "The radio at " + radioAt + " stopped answering"), 1);

  // It is started again (forgetting split): the driver gives it the set-up
  // before the first frequency, and Helmsman retunes at once.
  ASSERT_TRUE(rig.start(rig.port()));
  pause();
  c.tick(t += 30);
  EXPECT_EQ(said(log, "The radio at " + radioAt + " answers again"), 1);
  DaemonQuery radioQuery(rig.port());
  const auto split = radioQuery.ask("s", 2);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0], 1.0);
  const double rate = lookAnglesAt(model, *settings.station, t)->rangeRate;
  const auto rx = radioQuery.ask("f", 1);
  const auto tx = radioQuery.ask("i", 1);
  ASSERT_EQ(rx.size(), 1u);
  ASSERT_EQ(tx.size(), 1u);
  EXPECT_LE(std::fabs(rx[0] - receiveFrequency(437026250, rate)), 10.0);
  EXPECT_LE(std::fabs(tx[0] - transmitFrequency(145900000, rate)), 10.0);
  EXPECT_NE(rx[0], tx[0]);
  c.stop();
}

namespace {

// A pass of the reference window whose track goes through north, and its satellite.
std::optional<SatellitePass> passThroughNorth(const std::vector<TrackedSatellite>& sats, const Station& st) {
  PassSearch search;
  search.from = corvan::helmsman::fixture::kReferenceStart;
  for (const auto& sp : passList(sats, st, search)) {
    if (sp.pass.startsBefore || sp.pass.maxElevation < 5) continue;
    const auto* sat = &sats.front();
    for (const auto& s : sats)
      if (s.config.name == sp.satellite) sat = &s;
    double az = sp.pass.aosAzimuth, low = az, high = az;
    for (double t = sp.pass.aos; t <= sp.pass.los; t += 5) {
      az += std::remainder(lookAnglesAt(*sat->model, st, t)->azimuth - az, 360.0);
      low = std::min(low, az), high = std::max(high, az);
    }
    if (low < 0 || high >= 360) return sp;
  }
  return std::nullopt;
}

}  // namespace

TEST(HamlibTrackTest, APassThroughNorthGoesOnPastTheStopOfAnOverlapRotor) {
  NEEDS_FRESH_PROCESS();
  TestStation station;
  const HelmsmanSettings plain = readSettings(station.ini());
  const auto north = passThroughNorth(buildCatalogue(plain, readAllElements(plain)), *plain.station);
  ASSERT_TRUE(north) << "no pass through north in the reference window";

  Daemon rot("rotctld"), rig("rigctld");
  ASSERT_TRUE(rot.start()) << "rotctld did not start";
  ASSERT_TRUE(rig.start()) << "rigctld did not start";
  auto ini = onHamlib(station, rot.port(), rig.port(), north->satellite);
  // The dummy rotor's own range.
  ini.writeString("Helmsman", "Azimuth Min", "-180");
  ini.writeString("Helmsman", "Azimuth Max", "450");
  const HelmsmanSettings settings = readSettings(ini);
  SkybusRotor rotor;
  SkybusRadio radio;
  QuietLog log;
  Controller c(settings, log, &rotor, &radio, nullptr);
  c.start(north->pass.aos - 60);
  std::vector<int> azimuths;
  for (double t = north->pass.aos + 2; t < north->pass.los - 2; t += 10) {
    c.tick(t);
    if (const auto sent = c.tracker().lastRotorCommand(); sent && (azimuths.empty() || sent->first != azimuths.back()))
      azimuths.push_back(sent->first);
  }
  SCOPED_TRACE(north->satellite + " at " + utcText(north->pass.aos));
  ASSERT_GT(azimuths.size(), 5u);
  // The plan said at AOS, and no swing the long way round: each command a few degrees from the last.
  EXPECT_EQ(said(log, "AOS " + north->satellite + ": tracking, the rotor azimuth "), 1);
  EXPECT_EQ(said(log, "turning round"), 0);
  for (std::size_t i = 1; i < azimuths.size(); ++i) EXPECT_LT(std::abs(azimuths[i] - azimuths[i - 1]), 30) << i;
  const auto [low, high] = std::minmax_element(azimuths.begin(), azimuths.end());
  EXPECT_TRUE(*low < 0 || *high >= 360) << *low << " " << *high;
  // The daemon takes the place past the stop as it is: the dummy rotor turns
  // on past north towards it (not back round the other way).
  const bool below = azimuths.back() < 0;
  DaemonQuery rotorQuery(rot.port());
  std::vector<double> pos;
  auto past = [&] { return below ? pos[0] < -2 : pos[0] > 362; };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  do {
    pos = rotorQuery.ask("p", 2);
    ASSERT_EQ(pos.size(), 2u);
    if (past()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  EXPECT_TRUE(past()) << pos[0] << " towards " << azimuths.back();
  c.stop();
}

TEST(HamlibTrackTest, WhereAndWhyComeFromTheProgramThatHostsTheDriver) {
  NEEDS_FRESH_PROCESS();
  TestStation station;
  const std::uint16_t nobody = corvan::hamlib::test::freeLoopbackPort();
  onHamlib(station, nobody, nobody, "AO-16");
  int toHost[2], fromHost[2];
  ASSERT_EQ(::pipe(toHost), 0);
  ASSERT_EQ(::pipe(fromHost), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, toHost[0], 0);
  posix_spawn_file_actions_adddup2(&fa, fromHost[1], 1);
  posix_spawn_file_actions_addclose(&fa, toHost[1]);
  posix_spawn_file_actions_addclose(&fa, fromHost[0]);
  const std::string host = std::string(CORVAN_BIN_DIR) + "/helmsman_skybus_host";
  char* argv[] = {const_cast<char*>(host.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, host.c_str(), &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(toHost[0]);
  ::close(fromHost[1]);
  char ready[6] = {};
  ASSERT_EQ(::read(fromHost[0], ready, 6), 6);

  SkybusRotor rotor;
  EXPECT_FALSE(rotor.open());
  EXPECT_EQ(rotor.where(), "127.0.0.1:" + std::to_string(nobody));
  EXPECT_EQ(rotor.why(), "Connection refused");
  // Asked of the host: the driver was not loaded here.
  EXPECT_FALSE(driverLoaded());

  ::close(toHost[1]);
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(fromHost[0]);
}
