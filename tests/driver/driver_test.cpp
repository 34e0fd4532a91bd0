// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/driver.h>
#include <corvan/kestrel/kestrel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "kestrel_home.h"

namespace corvan::kestrel {
namespace {

// Port access that records what would go to the ports; ioperm fails or
// succeeds as the test says. Never touches a real port.
struct FakePorts {
  // The state is static because the three port functions are static members with no object to
  // reach it through. Every test therefore shares it, and access() is what resets it.
  static inline bool grant = false;
  static inline std::vector<std::pair<std::uint16_t, std::uint8_t>> outs;
  static inline int ins = 0;
  static int ioperm(unsigned long, unsigned long, int) {
    // A refusal looks like the system call's own: -1 with errno set to EPERM, as an unprivileged
    // process gets.
    if (grant) return 0;
    errno = EPERM;
    return -1;
  }
  static std::uint8_t inb(std::uint16_t) {
    ++ins;
    return 0x01;  // conversion done, transmitter ready
  }
  // The value arrives first and the port second, but the pair is stored port first, so expected
  // pairs in the tests read {port, value}.
  static void outb(std::uint8_t v, std::uint16_t port) { outs.emplace_back(port, v); }
  static PortAccess access() {
    // Taking the access clears whatever an earlier test left behind. It also withdraws the grant,
    // so a test that wants privilege has to set grant after this call.
    grant = false;
    outs.clear();
    ins = 0;
    return PortAccess{ioperm, inb, outb};
  }
};

class KestrelDriverTest : public test::KestrelHome {
 protected:
  // A driver on the emulated card unless the file says otherwise.
  std::unique_ptr<Driver> make(const std::string& extra = "") {
    // extra follows directly after the Card line, so its leading keys still belong to [ZIZ Setup]
    // until it opens a section of its own. The Radio1 keys used below rely on this.
    writeIni("[ZIZ Setup]\nCard=Emulated\n" + extra);
    auto d = std::make_unique<Driver>(platform::Profile(ini()), ticks, FakePorts::access());
    return d;
  }
  static std::uintptr_t ptr(void* p) { return reinterpret_cast<std::uintptr_t>(p); }

  // The driver is given this source, and each test keeps its driver in a local variable, so the
  // driver is gone before the fixture and its ticks are destroyed.
  VirtualTickSource ticks;
};

TEST_F(KestrelDriverTest, DriverProcResults) {
  auto d = make();
  struct Case {
    std::uint16_t msg;
    std::int32_t result;
  };
  // The messages run in this order on one driver, so DRV_DISABLE stands last and the others after
  // DRV_ENABLE meet an enabled driver. DRV_CONFIGURE gives DRVCNF_CANCEL here because no setup
  // runner has been set.
  const Case cases[] = {{DRV_LOAD, 1},   {DRV_ENABLE, 1},        {DRV_OPEN, 1},    {DRV_CLOSE, 1},
                        {DRV_FREE, 1},   {DRV_CONFIGURE, DRVCNF_CANCEL},         {DRV_QUERYCONFIGURE, 1},
                        {DRV_INSTALL, 2}, {DRV_REMOVE, 2},       {11, 0},          {0x4000, 0},
                        {DRV_DISABLE, 1}};
  for (auto c : cases) EXPECT_EQ(d->driverProc(1, 2, c.msg, 0, 0), c.result) << c.msg;
}

TEST_F(KestrelDriverTest, ConfigureRunsTheSetupWithItsOwner) {
  auto d = make();
  std::intptr_t owner = 0;
  d->setSetupRunner([&](std::intptr_t o, Driver& drv) {
    owner = o;
    EXPECT_EQ(&drv, d.get());
    EXPECT_FALSE(drv.enabled());  // not holding the lock: the dialog may call in
    return DRVCNF_RESTART;
  });
  // The fourth argument reaches the runner as its owner, and what the runner returns becomes the
  // result of the message.
  EXPECT_EQ(d->driverProc(0, 0, DRV_CONFIGURE, 0x1234, 0), DRVCNF_RESTART);
  EXPECT_EQ(owner, 0x1234);
}

TEST_F(KestrelDriverTest, UnitOtherThanZero) {
  auto d = make();
  d->driverProc(0, 0, DRV_ENABLE, 0, 0);
  // Both start at 7 so that a write through the pointers would show as a changed value.
  std::uint16_t az = 7, el = 7;
  // The range takes in numbers that unit 0 does not know, such as 0 and 8, so the wrong unit is
  // reported whatever the message is.
  for (std::uint16_t msg = 0; msg <= 8; ++msg) {
    EXPECT_EQ(d->rotorMessage(1, msg, ptr(&az), ptr(&el)), KESTREL_BAD_UNIT) << msg;
    EXPECT_EQ(d->radioMessage(1, msg, ptr(&az), ptr(&el), 0), KESTREL_BAD_UNIT) << msg;
  }
  EXPECT_EQ(d->rotorMessage(0xFFFF, ROTOR_QUERY, 0, 0), KESTREL_BAD_UNIT);
  EXPECT_EQ(az, 7);  // nothing happened
  EXPECT_TRUE(d->emulatedCard().channel(0).data.empty());
}

TEST_F(KestrelDriverTest, QueriesAndUnknownMessages) {
  auto d = make();
  d->driverProc(0, 0, DRV_ENABLE, 0, 0);
  EXPECT_EQ(d->rotorMessage(0, ROTOR_QUERY, 0, 0), 1);
  EXPECT_EQ(d->radioMessage(0, RADIO_QUERY, 0, 0, 0), 1);
  for (std::uint16_t msg : {0, 6, 8, 0xFFFF}) EXPECT_EQ(d->rotorMessage(0, msg, 0, 0), 11) << msg;
  for (std::uint16_t msg : {0, 8, 9, 0xFFFF}) EXPECT_EQ(d->radioMessage(0, msg, 0, 0, 0), 11) << msg;
}

TEST_F(KestrelDriverTest, MessagesBeforeEnableTouchNothing) {
  // The radio is fully defined and serves the default bands, so the refusals below come from the
  // missing enable and not from a missing radio.
  auto d = make("Radio1=Rig\nRadio1Bands=0102\n[Rig]\nOpen=X\n");
  std::uint16_t az = 7, el = 7;
  EXPECT_EQ(d->rotorMessage(0, ROTOR_OPEN, 0, 0), 11);
  EXPECT_EQ(d->rotorMessage(0, ROTOR_SETPOS, 90, 10), 11);
  EXPECT_EQ(d->rotorMessage(0, ROTOR_GETPOS, ptr(&az), ptr(&el)), 11);
  EXPECT_EQ(d->radioMessage(0, RADIO_OPEN, 0, 0, 0), 11);
  EXPECT_EQ(d->radioMessage(0, RADIO_SETFREQ, 1, 2, 0), 11);
  EXPECT_EQ(az, 7);
  EXPECT_EQ(d->emulatedCard().writeCount(), 0u);
  EXPECT_TRUE(ticks.running().empty());
}

TEST_F(KestrelDriverTest, RotorThroughMessages) {
  auto d = make("[Emulated Card]\nAzimSpeed=20\nElevSpeed=20\nAzimStart=0\n");
  ASSERT_EQ(d->driverProc(0, 0, DRV_ENABLE, 0, 0), 1);
  // Position queries answer from what the ticks have read, so virtual time has to move on before
  // the first one.
  ticks.advance(1000);
  // el starts at 99 so that the expected 0 proves a write.
  std::uint16_t az = 0, el = 99;
  EXPECT_EQ(d->rotorMessage(0, ROTOR_GETPOS, ptr(&az), ptr(&el)), 0);
  // AzimStart=0 puts the raw azimuth at 0, which reads as 180 degrees. Raw 128 reads as 0 degrees
  // in HandTickAndReadingsForTheDialogs, so the scale starts at south and has north in the middle.
  EXPECT_EQ(az, 180);
  EXPECT_EQ(el, 0);
  EXPECT_EQ(d->rotorMessage(0, ROTOR_OPEN, 0xDEAD, 0), 0);
  // Only the low words carry the degrees.
  EXPECT_EQ(d->rotorMessage(0, ROTOR_SETPOS, 0x7FFF0000u + 200, 0x12340000u + 10), 0);
  // Twenty virtual seconds are enough for both axes to arrive. The checks are exact, so the
  // readings have to settle on the very degrees asked for.
  ticks.advance(20000);
  EXPECT_EQ(d->rotorMessage(0, ROTOR_GETPOS, ptr(&az), ptr(&el)), 0);
  EXPECT_EQ(az, 200);
  EXPECT_EQ(el, 10);
  // Null pointers are skipped.
  EXPECT_EQ(d->rotorMessage(0, ROTOR_GETPOS, 0, 0), 0);

  // A stalled elevation shows in the status word of the next ROTOR_GETPOS.
  d->emulatedCard().setStalled(Axis::Elevation, true);
  d->rotorMessage(0, ROTOR_SETPOS, 200, 60);
  // Nine periods of 250 ms make 2250 ms in which the elevation is told to go from 10 to 60 and
  // does not move, long enough to count as a stall.
  ticks.advance(9 * 250);
  EXPECT_EQ(d->rotorMessage(0, ROTOR_GETPOS, ptr(&az), ptr(&el)), KESTREL_ELEV_STALLED);
  EXPECT_EQ(d->rotorMessage(0, ROTOR_CLOSE, 0, 0), 0);
  // The card is still set to stalled, but closing has dropped the status, so the same query
  // returns 0 again.
  EXPECT_EQ(d->rotorMessage(0, ROTOR_GETPOS, ptr(&az), ptr(&el)), 0);

  EXPECT_EQ(d->driverProc(0, 0, DRV_DISABLE, 0, 0), 1);
  EXPECT_TRUE(ticks.running().empty());
  // The mask leaves bits 4 to 6 out of the check; the other latch bits must be 0 once the driver
  // is disabled.
  EXPECT_EQ(d->emulatedCard().latch() & 0x8F, 0);
}

TEST_F(KestrelDriverTest, HandTickAndReadingsForTheDialogs) {
  auto d = make("[Emulated Card]\nAzimStart=128\nElevStart=255\n");
  d->trackerTick(0);  // before enable: nothing
  EXPECT_EQ(d->emulatedCard().conversions(Axis::Azimuth), 0);
  // There is no reading to hand out until a tick has run on an enabled driver, and callers have to
  // test for that.
  EXPECT_FALSE(d->readings());
  d->driverProc(0, 0, DRV_ENABLE, 0, 0);
  d->trackerTick(0);
  auto r = d->readings();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->raw, (AxisPair{128, 255}));
  // Pairs hold azimuth first. Raw 128 becomes 0 degrees of azimuth and raw 255 becomes 180 degrees
  // of elevation.
  EXPECT_EQ(r->degrees, (AxisPair{0, 180}));
  d->emulatedCard().setRotorRaw(Axis::Azimuth, 10);
  // The converter is sampled on the spot: raw 10 shows up although no tick has run since it was
  // set.
  EXPECT_EQ(d->sampleConverter(), (AxisPair{10, 255}));
}

TEST_F(KestrelDriverTest, RadioThroughMessages) {
  auto d = make(
      "Radio1=IC-Test\nRadio1Port=1\nRadio1Bands=0102\n"
      "[IC-Test]\nFrequency=BCD4\nOpen=\\FE \\01\n"
      "FreqTX=\\FE,\\FE,\\28,\\E0,\\07,!TX \\FC\n"
      "FreqRX=\\FE,\\FE,\\28,\\E0,\\05,!RX \\FD\n"
      "ModeRXFM=R\nModeTXUSB=T\n");
  ASSERT_EQ(d->driverProc(0, 0, DRV_ENABLE, 0, 0), 1);
  EmulatedCard& card = d->emulatedCard();
  EXPECT_EQ(card.channel(1).writes.size(), 4u);  // programmed
  card.clearChannel(1);

  // Closing, tuning and modes before an open write nothing.
  EXPECT_EQ(d->radioMessage(0, RADIO_SETFREQ, 145800000, 145800000, 0), 11);
  EXPECT_TRUE(card.channel(1).writes.empty());

  // The band mask is the high word of lParam3; 0x0400 (1200 MHz) has no radio.
  EXPECT_EQ(d->radioMessage(0, RADIO_OPEN, 0, 0, 0x04040000u), 11);
  EXPECT_TRUE(card.channel(1).writes.empty());
  // The high word is 0, which stands for the mask 0x0102, and Radio1 serves both halves of it. The
  // 0xFFFF in the low word plays no part in the choice.
  EXPECT_EQ(d->radioMessage(0, RADIO_OPEN, 0, 0, 0x0000FFFFu), 0);  // zero mask
  EXPECT_EQ(card.channel(1).data, (std::vector<std::uint8_t>{0xFE, 0x01}));
  card.clearChannel(1);

  EXPECT_EQ(d->radioMessage(0, RADIO_SETFREQ, 145800000, 435100000, 0), 0);
  // The arguments are receive, then transmit, but the transmit macro goes out first. 435100000 Hz
  // becomes 43 51 00 00 between the FreqTX bytes and FC, then 145800000 Hz becomes 14 58 00 00
  // between the FreqRX bytes and FD.
  EXPECT_EQ(card.channel(1).data,
            (std::vector<std::uint8_t>{0xFE, 0xFE, 0x28, 0xE0, 0x07, 0x43, 0x51, 0x00, 0x00, 0xFC,
                                       0xFE, 0xFE, 0x28, 0xE0, 0x05, 0x14, 0x58, 0x00, 0x00, 0xFD}));
  std::uint32_t rx = 0, tx = 0;
  EXPECT_EQ(d->radioMessage(0, RADIO_GETFREQ, ptr(&rx), ptr(&tx), 0), 0);
  EXPECT_EQ(rx, 145800000u);
  EXPECT_EQ(tx, 435100000u);

  card.clearChannel(1);
  EXPECT_EQ(d->radioMessage(0, RADIO_SETMODE, KESTREL_MODE_FM, KESTREL_MODE_USB, 0), 0);
  // As with frequencies, the transmit macro is sent before the receive macro.
  EXPECT_EQ(card.channel(1).data, (std::vector<std::uint8_t>{'T', 'R'}));
  EXPECT_EQ(d->radioMessage(0, RADIO_GETMODE, ptr(&rx), ptr(&tx), 0), 0);
  EXPECT_EQ(rx, 1u);
  EXPECT_EQ(tx, 2u);

  EXPECT_EQ(d->radioMessage(0, RADIO_CLOSE, 0, 0, 0), 0);
  // After the close the query still succeeds but reports 0 for both values, where before it gave
  // the last ones set.
  EXPECT_EQ(d->radioMessage(0, RADIO_GETFREQ, ptr(&rx), ptr(&tx), 0), 0);
  EXPECT_EQ(rx | tx, 0u);
}

TEST_F(KestrelDriverTest, PortsWithoutPrivilegeFailClearly) {
  writeIni("[ZIZ Setup]\nCard=Ports\nPort=2A0\n");
  auto d = std::make_unique<Driver>(platform::Profile(ini()), ticks, FakePorts::access());
  EXPECT_EQ(d->driverProc(0, 0, DRV_ENABLE, 0, 0), 0);
  EXPECT_FALSE(d->enabled());
  // Port=2A0 is read as hexadecimal, and the message names the four addresses starting there.
  EXPECT_NE(d->lastError().find("0x2A0-0x2A3"), std::string::npos) << d->lastError();
  EXPECT_TRUE(FakePorts::outs.empty());
  EXPECT_EQ(FakePorts::ins, 0);
  EXPECT_TRUE(ticks.running().empty());
  // A failed enable leaves the driver as if it had never been enabled, so messages get the same
  // 11.
  EXPECT_EQ(d->rotorMessage(0, ROTOR_OPEN, 0, 0), 11);
}

TEST_F(KestrelDriverTest, PortsWithPrivilegeDriveTheBaseAddress) {
  writeIni("[ZIZ Setup]\nCard=Ports\nPort=2A0\n");
  auto access = FakePorts::access();
  // This has to follow access(), which sets grant back to false.
  FakePorts::grant = true;
  Driver d(platform::Profile(ini()), ticks, access);
  ASSERT_EQ(d.driverProc(0, 0, DRV_ENABLE, 0, 0), 1);
  EXPECT_FALSE(d.usesEmulatedCard());
  ASSERT_FALSE(FakePorts::outs.empty());
  for (auto [port, value] : FakePorts::outs) {
    EXPECT_GE(port, 0x2A0);
    EXPECT_LE(port, 0x2A3);
  }
  // Motors off first, then the channel programming through the select register.
  EXPECT_EQ(FakePorts::outs.front(), (std::pair<std::uint16_t, std::uint8_t>{0x2A0, 0x00}));
  EXPECT_NE(std::find(FakePorts::outs.begin(), FakePorts::outs.end(),
                      std::pair<std::uint16_t, std::uint8_t>{0x2A2, 0x11}),
            FakePorts::outs.end());
}

TEST_F(KestrelDriverTest, AutoFallsBackToTheEmulatedCardOutLoud) {
  // With no Card key the driver tries the ports first. When they are refused it still enables, on
  // the emulated card, and says so on stderr.
  writeIni("[ZIZ Setup]\n");
  Driver d(platform::Profile(ini()), ticks, FakePorts::access());  // ioperm refused
  EXPECT_EQ(d.driverProc(0, 0, KESTREL_DRV_QUERYEMULATED, 0, 0), 0);  // not enabled yet
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(d.driverProc(0, 0, DRV_ENABLE, 0, 0), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(d.usesEmulatedCard());
  EXPECT_EQ(d.driverProc(0, 0, KESTREL_DRV_QUERYEMULATED, 0, 0), 1);
  EXPECT_NE(said.find("using the emulated card"), std::string::npos) << said;
  EXPECT_TRUE(FakePorts::outs.empty());
}

TEST_F(KestrelDriverTest, NoPortIsTouchedOutsideTheCardsAddresses) {
  const struct {
    const char* card;
    const char* port;
    bool enables;  // Auto falls back to the emulated card
  } cases[] = {{"Ports", "70", false}, {"Ports", "3E2", false}, {"Ports", "400", false}, {"Auto", "70", true},
               {"Auto", "1F0", true}};
  // 70 and 1F0 lie below the range and 400 just above it. 3E2 lies inside it and is refused all
  // the same, so being in range is not enough.
  for (const auto& c : cases) {
    writeIni(std::string("[ZIZ Setup]\nCard=") + c.card + "\nPort=" + c.port + "\n");
    auto access = FakePorts::access();
    // Privilege is granted, so only the address can be the reason for a refusal.
    FakePorts::grant = true;
    Driver d(platform::Profile(ini()), ticks, access);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(d.driverProc(0, 0, DRV_ENABLE, 0, 0), c.enables ? 1 : 0) << c.card << " " << c.port;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("not one of the card's (0x200-0x3FC"), std::string::npos) << said;
    if (!c.enables) EXPECT_NE(d.lastError().find("not one of the card's"), std::string::npos) << d.lastError();
    // The one column serves both checks: Auto enables and does so on the emulated card, while
    // Ports neither enables nor falls back.
    EXPECT_EQ(d.usesEmulatedCard(), c.enables);
    EXPECT_TRUE(FakePorts::outs.empty()) << c.card << " " << c.port;
    EXPECT_EQ(FakePorts::ins, 0) << c.card << " " << c.port;
  }
}

TEST_F(KestrelDriverTest, AutoLeavesAnEmptyBusAlone) {
  // Privileged, but nothing answers at the address: reads only, then emulated.
  writeIni("[ZIZ Setup]\n");
  auto access = FakePorts::access();
  FakePorts::grant = true;
  // Every read gives 0xFF, as from a bus where no card drives the lines. This replaces the
  // counting inb, so ins stays 0 and is not checked here.
  access.inb = [](std::uint16_t) -> std::uint8_t { return 0xFF; };
  Driver d(platform::Profile(ini()), ticks, access);
  ASSERT_EQ(d.driverProc(0, 0, DRV_ENABLE, 0, 0), 1);
  EXPECT_TRUE(d.usesEmulatedCard());
  EXPECT_TRUE(FakePorts::outs.empty());
}

TEST_F(KestrelDriverTest, ThreadTicksRunAndStop) {
  writeIni("[ZIZ Setup]\nCard=Emulated\n");
  // Declared before the driver, so it is destroyed after it; the driver must not outlive the
  // source of its ticks.
  ThreadTickSource real;
  auto d = std::make_unique<Driver>(platform::Profile(ini()), real);
  ASSERT_EQ(d->driverProc(0, 0, DRV_ENABLE, 0, 0), 1);
  d->rotorMessage(0, ROTOR_OPEN, 0, 0);  // 250 ms ticks
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  int n = d->emulatedCard().conversions(Axis::Azimuth);
  // 1100 ms hold about four periods of 250 ms. The limits are loose because real threads do not
  // wake on time.
  EXPECT_GE(n, 3);
  EXPECT_LE(n, 6);
  d->driverProc(0, 0, DRV_DISABLE, 0, 0);
  // 600 ms span two more periods, so a tick that had survived the disable would raise the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(d->emulatedCard().conversions(Axis::Azimuth), n);
  d.reset();  // destroying the driver while the thread lives must be clean
}

}  // namespace
}  // namespace corvan::kestrel
