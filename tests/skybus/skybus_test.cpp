// SPDX-License-Identifier: GPL-3.0-or-later
// libskybus.so over the real libkestrel.so on its emulated card: the calls
// reach the driver (checked with the driver's test entry points) and the
// handle rules hold.
#include <corvan/kestrel/kestrel_test.h>
#include <corvan/skybus/skybus.h>

#include "driver_lookup.h"
#include "share.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

// Passed to the spawned peer, which thereby gets the CORVAN_HOME and CORVAN_RUNTIME set below and
// so finds the same config and sockets.
extern "C" char** environ;

namespace {

// One config folder for the process: the driver reads kestrel.ini once, when
// Skybus first loads it, and stays loaded.
class Home : public ::testing::Environment {
 public:
  void SetUp() override {
    // The call below writes the final name over the X characters, so it needs a string of its own
    // that it may change.
    std::string tmpl = "/tmp/skybus-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    m_root = tmpl;
    ::setenv("CORVAN_HOME", m_root.c_str(), 1);
    // The hosts' sockets go with the folder.
    ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before a test opens the driver.
    std::ofstream(m_root / "kestrel.ini") << "[ZIZ Setup]\r\nCard=Emulated\r\nRadio1=TestRig\r\n"
                                             "Radio1Port=0\r\nRadio1Bands=0102\r\n"
                                             "[Emulated Card]\r\nAzimSpeed=40\r\nElevSpeed=40\r\n"
                                             "[TestRig]\r\nFrequency=BCD4\r\nOpen=\\01\r\n"
                                             "Close=@Open \\0D\r\nFreqTX=\\FE,!TX \\FD\r\n"
                                             "FreqRX=\\FA,!RX \\FB\r\nModeRXFM=\\11\r\nModeTXUSB=\\22\r\n";
  }
  void TearDown() override {
    // With an error code the removal reports a failure there and does not throw during the
    // shutdown of the tests.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

 private:
  std::filesystem::path m_root;
};
// The initializer registers the folder before main runs, and its SetUp then comes before the first
// test. The test framework owns the object and deletes it.
const auto* g_home = ::testing::AddGlobalTestEnvironment(new Home);

// The test entry points of the driver instance that Skybus loaded.
struct Kestrel {
  // RTLD_NOLOAD only looks for a library that is already loaded and gives null otherwise. Making a
  // Kestrel therefore never loads the driver, and a null lib tells that this process does not host
  // it. The answer dates from construction, so a test that wants the current state makes a new
  // one.
  void* lib = ::dlopen(CORVAN_BIN_DIR "/libkestrel.so", RTLD_NOW | RTLD_NOLOAD);
  template <typename F>
  F fn(const char* name) const {
    // Without a loaded driver this is a null pointer, so lib must be set before a function found
    // here is called.
    return reinterpret_cast<F>(lib ? ::dlsym(lib, name) : nullptr);
  }
  std::vector<uint8_t> channel(int c) const {
    std::vector<uint8_t> out(512);
    int n = fn<int (*)(int, uint8_t*, int)>("KestrelTestChannelData")(c, out.data(), 512);
    // A negative count gives an empty vector, the same as a channel with nothing sent.
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
  }
  void clear(int c) const { fn<void (*)(int)>("KestrelTestClearChannel")(c); }
  int raw(int axis) const { return fn<int (*)(int)>("KestrelTestRotorRaw")(axis); }
  int latch() const { return fn<int (*)()>("KestrelTestLatch")(); }
  void stall(int axis, bool on) const { fn<void (*)(int, int)>("KestrelTestSetStalled")(axis, on); }
};

template <typename Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit) {
  // The steady clock does not jump when the system time is set, so the limit holds.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last try after the limit, for a condition that came true during the final sleep.
  return pred();
}

TEST(SkybusRotor, ConvergesOnTheCommandedPosition) {
  uint16_t h = 0;
  ASSERT_EQ(RotorOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, &h), SKYBUS_OK);
  ASSERT_NE(h, 0);
  Kestrel k;
  ASSERT_NE(k.lib, nullptr) << "Skybus did not load the driver beside it";
  EXPECT_EQ(RotorSetPosition(h, 90, 30, 0), 0);
  // Default calibration: 90 degrees azimuth is A/D 191, 30 degrees elevation 43.
  ASSERT_TRUE(waitFor([&] { return k.raw(KESTREL_TEST_AZIMUTH) > 150 && k.raw(KESTREL_TEST_ELEVATION) > 20 &&
                                   (k.latch() & 0x0F) == 0; },
                      std::chrono::seconds(15)));
  // Within 11 counts means 180 to 202 for azimuth and 32 to 54 for elevation. The wait above only
  // asked for more than 150 and 20 with the low latch bits clear.
  EXPECT_NEAR(k.raw(KESTREL_TEST_AZIMUTH), 191, 11);
  EXPECT_NEAR(k.raw(KESTREL_TEST_ELEVATION), 43, 11);
  // From the tick after the stop on, a tracking rotor reports the commanded position.
  uint16_t az = 0, el = 0;
  EXPECT_TRUE(waitFor([&] { return RotorGetPosition(h, &az, &el) == 0 && az == 90 && el == 30; },
                      std::chrono::seconds(2)))
      << az << " " << el;

  // A monitor handle reads the same driver but may not command it.
  uint16_t m = 0;
  ASSERT_EQ(RotorOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &m), SKYBUS_OK);
  EXPECT_NE(m, h);
  // Cleared so that the 90 below has to come from the monitor handle and not from the earlier
  // read.
  az = el = 0;
  EXPECT_EQ(RotorGetPosition(m, &az, &el), 0);
  EXPECT_EQ(az, 90);
  EXPECT_EQ(RotorSetPosition(m, 10, 10, 0), SKYBUS_BAD_MODE);
  EXPECT_EQ(SkybusIsEmulated(m), 1);
  EXPECT_EQ(RotorClose(m), SKYBUS_OK);
  EXPECT_EQ(RotorClose(h), SKYBUS_OK);
  // A closed handle is no longer known, and closing it again is reported without harm to later
  // opens.
  EXPECT_EQ(RotorClose(h), SKYBUS_BAD_HANDLE);
  // A handle that is not open gives 0 here and no error code, so this call cannot be used to test
  // a handle.
  EXPECT_EQ(SkybusIsEmulated(h), 0);
}

TEST(SkybusRotor, StallBitsComeBackFromTheDriver) {
  uint16_t h = 0;
  ASSERT_EQ(RotorOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, &h), SKYBUS_OK);
  Kestrel k;
  // Set before the command, so that the axis is already stuck when it is told to move.
  k.stall(KESTREL_TEST_AZIMUTH, true);
  EXPECT_EQ(RotorSetPosition(h, 90, 0, 0), 0);
  uint16_t az, el;
  // The driver's stall bits arrive as the return value. The comparison is for equality, so the
  // elevation axis must not be reported along with azimuth.
  EXPECT_TRUE(waitFor([&] { return RotorGetPosition(h, &az, &el) == KESTREL_AZIM_STALLED; },
                      std::chrono::seconds(6)));
  // The driver stays loaded for the life of the process, so a stall left on would reach the tests
  // that follow.
  k.stall(KESTREL_TEST_AZIMUTH, false);
  EXPECT_EQ(RotorClose(h), SKYBUS_OK);
}

TEST(SkybusRadio, FrequencyAndModeReachTheRadiosPort) {
  uint16_t h = 0;
  ASSERT_EQ(RadioOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, &h), SKYBUS_OK);
  Kestrel k;
  ASSERT_NE(k.lib, nullptr);
  EXPECT_EQ(k.channel(0), (std::vector<uint8_t>{0x01}));  // "Open"
  // The channel collects bytes until cleared, so each comparison clears it first to see one call's
  // output alone.
  k.clear(0);
  EXPECT_EQ(RadioSetFrequency(h, 435100000, 145800000, 0), SKYBUS_OK);
  // BCD4 puts eight decimal digits in four bytes, in steps of 10 Hz: 145800000 Hz is 14580000
  // steps and goes out as 14 58 00 00. The call takes the receive frequency first, but the
  // transmit string is sent first.
  EXPECT_EQ(k.channel(0), (std::vector<uint8_t>{0xFE, 0x14, 0x58, 0x00, 0x00, 0xFD,    // transmit
                                                0xFA, 0x43, 0x51, 0x00, 0x00, 0xFB}));  // receive
  uint32_t rx = 0, tx = 0;
  EXPECT_EQ(RadioGetFrequency(h, &rx, &tx), SKYBUS_OK);
  EXPECT_EQ(rx, 435100000u);
  EXPECT_EQ(tx, 145800000u);
  k.clear(0);
  EXPECT_EQ(RadioSetMode(h, KESTREL_MODE_FM, KESTREL_MODE_USB, 0), SKYBUS_OK);
  EXPECT_EQ(k.channel(0), (std::vector<uint8_t>{0x22, 0x11}));  // transmit mode first
  EXPECT_EQ(RadioGetMode(h, &rx, &tx), SKYBUS_OK);
  EXPECT_EQ(rx, 1u);
  EXPECT_EQ(tx, 2u);
  // The ini puts the radio on port 0, so nothing may turn up on another channel.
  EXPECT_TRUE(k.channel(1).empty());

  // A monitor sees the values while the radio is open, and "not available" after.
  uint16_t m = 0;
  ASSERT_EQ(RadioOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &m), SKYBUS_OK);
  EXPECT_EQ(RadioGetFrequency(m, &rx, &tx), SKYBUS_OK);
  EXPECT_EQ(RadioSetFrequency(m, 1, 1, 0), SKYBUS_BAD_MODE);
  k.clear(0);
  EXPECT_EQ(RadioClose(h), SKYBUS_OK);
  EXPECT_EQ(k.channel(0), (std::vector<uint8_t>{0x01, 0x0D}));  // "Close" = "Open" and 0D
  // Values no call above returned, to show that a failing read leaves the caller's variables as
  // they were.
  rx = tx = 7;
  EXPECT_EQ(RadioGetFrequency(m, &rx, &tx), SKYBUS_NOT_AVAILABLE);
  EXPECT_EQ(RadioGetMode(m, &rx, &tx), SKYBUS_NOT_AVAILABLE);
  EXPECT_EQ(rx, 7u);
  EXPECT_EQ(RadioClose(m), SKYBUS_OK);
}

TEST(SkybusRadio, NoRadioForABandIsTheDriversAnswer) {
  uint16_t h = 0;
  // The ini gives its only radio the bands 0102, so no radio fits. The driver's own code comes
  // through and is not turned into a Skybus one.
  EXPECT_EQ(RadioOpen(SKYBUS_MODE_CONTROL, 0x0808, 0, 0, &h), KESTREL_UNSUPPORTED);
  EXPECT_EQ(h, 0);  // untouched
}

TEST(SkybusHandles, CallsWithBadArgumentsAreRefused) {
  uint16_t rotor = 0, radio = 0;
  ASSERT_EQ(RotorOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, &rotor), SKYBUS_OK);
  ASSERT_EQ(RadioOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &radio), SKYBUS_OK);
  uint16_t w = 0;
  uint32_t d = 0;
  // The calls run while the array is being filled, in the order listed and with both handles open;
  // the loop afterwards only compares. The variables w and d just take up results.
  struct Case {
    const char* what;
    uint16_t result, expected;
  } cases[] = {
      {"open mode 1", RotorOpen(1, 0, 0, 0, &w), SKYBUS_BAD_MODE},
      {"open without out pointer", RadioOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, nullptr), SKYBUS_BAD_POINTER},
      {"open unit 1", RotorOpen(SKYBUS_MODE_MONITOR, 0, 0, 1, &w), KESTREL_BAD_UNIT},
      {"handle 0", RotorGetPosition(0, &w, &w), SKYBUS_BAD_HANDLE},
      {"unknown handle", RadioClose(999), SKYBUS_BAD_HANDLE},
      {"rotor handle for the radio", RadioGetFrequency(rotor, &d, &d), SKYBUS_BAD_HANDLE},
      {"radio handle for the rotor", RotorClose(radio), SKYBUS_BAD_HANDLE},
      {"null position pointer", RotorGetPosition(rotor, &w, nullptr), SKYBUS_BAD_POINTER},
      {"null mode pointer", RadioGetMode(radio, nullptr, &d), SKYBUS_BAD_POINTER},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(RotorClose(rotor), SKYBUS_OK);
  // Also shows that the attempt to close this handle as a rotor, in the table above, left it open.
  EXPECT_EQ(RadioClose(radio), SKYBUS_OK);
}

TEST(SkybusDrivers, AMissingOrUnsafeDriverNameFailsTheOpen) {
  // The first four are names, one of them merely absent and three with characters a name may not
  // have. The last two are paths: one to no file, and one to the system's maths library, which can
  // be present and still has no driver's functions.
  const char* names[] = {"nosuchdriver", "../kestrel", ".hidden", "a b", "/nonexistent/libkestrel.so",
                         "/lib/x86_64-linux-gnu/libm.so.6"};
  for (const char* name : names) {
    // The choice takes effect at the next open, which is where a bad name is reported.
    SkybusSelectDriver(SKYBUS_RADIO, name);
    uint16_t h = 0;
    EXPECT_EQ(RadioOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &h), SKYBUS_NO_DRIVER) << name;
    // With no buffer the call just returns a length, so a caller can ask whether there is a
    // message before fetching it.
    EXPECT_GT(SkybusLastError(nullptr, 0), 0) << name;
  }
  char why[16];
  EXPECT_GT(SkybusLastError(why, sizeof why), 0);
  // The message is longer than the buffer, so it is cut to 15 characters, and the terminating zero
  // still fits.
  EXPECT_EQ(std::strlen(why), sizeof why - 1);
  // The built driver by path, then back to the setting's default.
  SkybusSelectDriver(SKYBUS_RADIO, CORVAN_BIN_DIR "/libkestrel.so");
  uint16_t h = 0;
  EXPECT_EQ(RadioOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &h), SKYBUS_OK);
  EXPECT_EQ(RadioClose(h), SKYBUS_OK);
  // Null goes back to the default. The choice outlives this test, so leaving the path in place
  // would affect later opens.
  SkybusSelectDriver(SKYBUS_RADIO, nullptr);
  EXPECT_EQ(RadioOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &h), SKYBUS_OK);
  EXPECT_EQ(RadioClose(h), SKYBUS_OK);
}

TEST(SkybusDrivers, CandidatesOfAName) {
  using corvan::skybus::driverCandidates;
  const std::vector<std::filesystem::path> dirs = {"/opt/a", "/opt/b"};
  // The folders come in the order given, and the bare file name last, which leaves the search to
  // the system loader.
  EXPECT_EQ(driverCandidates("kestrel", dirs),
            (std::vector<std::string>{"/opt/a/libkestrel.so", "/opt/b/libkestrel.so", "libkestrel.so"}));
  // An absolute path is taken as it stands, with no folders or lib prefix added.
  EXPECT_EQ(driverCandidates("/x/y.so", dirs), (std::vector<std::string>{"/x/y.so"}));
  EXPECT_EQ(driverCandidates("rig-2_v1.0", {}), (std::vector<std::string>{"librig-2_v1.0.so"}));
  // A refused name gives no list at all, which differs from a list with nothing in it.
  for (const char* bad : {"", ".x", "a\\b", "a b", "a;b", "a\nb"})
    EXPECT_FALSE(driverCandidates(bad, dirs)) << bad;
}

// Two programs, one driver: the first to open hosts it, the second forwards
// to it, and takes over when the first ends.
TEST(SkybusShare, ASecondProgramSeesTheFirstProgramsDriver) {
  // The test needs a process that has not loaded the driver yet. Once an earlier test has done so,
  // this process is the host and the peer could not be.
  if (Kestrel().lib) GTEST_SKIP() << "this process already hosts the driver";
  // Index 0 is the reading end and 1 the writing end: the first pipe becomes the peer's stdin, the
  // second its stdout.
  int toPeer[2], fromPeer[2];
  ASSERT_EQ(::pipe(toPeer), 0);
  ASSERT_EQ(::pipe(fromPeer), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, toPeer[0], 0);
  posix_spawn_file_actions_adddup2(&fa, fromPeer[1], 1);
  // The peer must not keep a writing end of its own stdin. Otherwise it would never see the end of
  // input when this process closes its end, and waitpid below would hang.
  posix_spawn_file_actions_addclose(&fa, toPeer[1]);
  posix_spawn_file_actions_addclose(&fa, fromPeer[0]);
  const std::string peer = CORVAN_BIN_DIR "/skybus_test_peer";
  // The order is azimuth, elevation, receive, transmit, as the peer reads them. The casts only fit
  // the parameter type; the strings are not changed.
  char* argv[] = {const_cast<char*>(peer.c_str()), const_cast<char*>("90"), const_cast<char*>("30"),
                  const_cast<char*>("435100000"), const_cast<char*>("145800000"), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, peer.c_str(), &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(toPeer[0]);
  ::close(fromPeer[1]);
  char ready[6] = {};
  // Waits until the peer has given its commands, so it is the host by the time this process opens
  // anything. The writing end was closed here above, so a peer that fails early causes an end of
  // file and not an endless wait.
  ASSERT_EQ(::read(fromPeer[0], ready, 6), 6);
  ASSERT_EQ(std::string(ready, 6), "ready\n");

  uint16_t rotor = 0, radio = 0;
  ASSERT_EQ(RotorOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &rotor), SKYBUS_OK);
  ASSERT_EQ(RadioOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &radio), SKYBUS_OK);
  EXPECT_EQ(Kestrel().lib, nullptr) << "the driver was loaded here instead of shared";
  // Asked of the host: its driver runs on the emulated card. Its set-up
  // dialogs open only in the host.
  EXPECT_EQ(SkybusIsEmulated(rotor), 1);
  EXPECT_EQ(SkybusConfigure(nullptr), SKYBUS_CONFIGURE_ELSEWHERE);
  uint32_t rx = 0, tx = 0;
  EXPECT_EQ(RadioGetFrequency(radio, &rx, &tx), SKYBUS_OK);  // the peer holds the radio open
  EXPECT_EQ(rx, 435100000u);
  EXPECT_EQ(tx, 145800000u);
  uint16_t az = 0, el = 0;
  // The peer reports ready once it has commanded the rotor, not once the rotor has arrived, so the
  // position needs time.
  EXPECT_TRUE(waitFor([&] { return RotorGetPosition(rotor, &az, &el) == 0 && az == 90 && el == 30; },
                      std::chrono::seconds(15)))
      << az << " " << el;

  // The peer ends: the next call finds no host and hosts the driver here.
  ::close(toPeer[1]);
  int status = 0;
  // The peer must be gone before the next call, or that call could still reach the old host.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The handles opened through the peer stay usable: this call loads the driver here and gets its
  // answer from the new instance.
  EXPECT_EQ(RadioGetFrequency(radio, &rx, &tx), SKYBUS_NOT_AVAILABLE);  // nobody has the radio open now
  EXPECT_NE(Kestrel().lib, nullptr);
  EXPECT_EQ(RotorGetPosition(rotor, &az, &el), 0);
  EXPECT_EQ(RotorClose(rotor), SKYBUS_OK);
  EXPECT_EQ(RadioClose(radio), SKYBUS_OK);
  ::close(fromPeer[0]);
}

// What another program may send the host: malformed requests cost that
// program its connection, messages outside the call table are refused.
TEST(SkybusShare, TheHostRefusesWhatIsNotARequest) {
  uint16_t h = 0;
  // Opening comes first, because a process creates the socket only when it hosts the driver.
  ASSERT_EQ(RotorOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &h), SKYBUS_OK);
  std::filesystem::path socket;
  for (const auto& e : std::filesystem::directory_iterator(std::getenv("CORVAN_RUNTIME")))
    if (e.path().extension() == ".sock") socket = e.path();
  if (!Kestrel().lib || socket.empty()) GTEST_SKIP() << "another process hosts the driver";
  using namespace corvan::skybus;
  // Sends one request and waits up to 2000 ms for the reply. False covers both a failed write and
  // a closed connection, and reply then keeps its old contents.
  auto ask = [&](int fd, const std::array<uint8_t, kRequestSize>& bytes, Reply& reply) {
    uint8_t buf[kReplySize];
    if (!writeFull(fd, bytes.data(), bytes.size()) || !readFull(fd, buf, sizeof buf, 2000)) return false;
    reply = decodeReply(buf);
    return true;
  };
  Request query;
  query.op = Op::Message, query.device = 0, query.message = ROTOR_QUERY;
  Request outside = query;
  outside.message = 99;
  // The two refused requests are put together byte by byte, with the op in byte 0 and the device
  // in byte 1. Their result is not compared, since no reply comes.
  struct Case {
    const char* what;
    std::array<uint8_t, kRequestSize> bytes;
    bool answered;
    uint16_t result;
  } cases[] = {
      {"query", encode(query), true, KESTREL_QUERY_ANSWER},
      {"message outside the table", encode(outside), true, KESTREL_UNSUPPORTED},
      {"unknown op", [] { std::array<uint8_t, kRequestSize> b{}; b[0] = 9; return b; }(), false, 0},
      {"unknown device", [] { std::array<uint8_t, kRequestSize> b{}; b[0] = 1; b[1] = 7; return b; }(), false, 0},
  };
  for (const Case& c : cases) {
    // A new connection for each case, because the host drops the one that carried a malformed
    // request.
    const int fd = connectHost(socket);
    ASSERT_GE(fd, 0) << c.what;
    Reply reply;
    EXPECT_EQ(ask(fd, c.bytes, reply), c.answered) << c.what;
    if (c.answered) EXPECT_EQ(reply.result, c.result) << c.what;
    ::close(fd);
  }
  // A half request and a hang-up leave the host serving.
  int fd = connectHost(socket);
  ASSERT_GE(fd, 0);
  // The length is given explicitly because the second byte is zero, which would end a C string.
  writeFull(fd, "\x01\x00", 2);
  ::close(fd);
  fd = connectHost(socket);
  Reply reply;
  // A proper query on a new connection proves that the host still accepts and answers.
  EXPECT_TRUE(ask(fd, encode(query), reply));
  EXPECT_EQ(reply.result, KESTREL_QUERY_ANSWER);
  ::close(fd);
  EXPECT_EQ(RotorClose(h), SKYBUS_OK);
}

}  // namespace
