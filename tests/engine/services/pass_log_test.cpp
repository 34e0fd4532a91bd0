// SPDX-License-Identifier: GPL-3.0-or-later
// The pass record in TAVO.LOG: its lines, the uploads folded in, and the
// efficiency figure from the satellite's byte counts.
#include <filesystem>
#include <fstream>

#include "config/pass_log.h"
#include "config/session.h"
#include "services_fixture.h"

namespace corvan::engine::test {
namespace {

namespace fs = std::filesystem;

Bytes statusFrame(std::string_view text) { return ax25Frame("STATUS", "SAT1-12", 0xF0, bytesOf(text)); }

// A good QST-1 file broadcast of n bytes behind the PID, CRC included.
Bytes broadcastFrame(std::size_t n) {
  return ax25Frame("QST-1", "SAT1-11", 0xBB, withCrc(Bytes(n - 2, 0x55)));
}

class PassLogTest : public ServicesTest {
 protected:
  void SetUp() override {
    startWith(baseIni());
    run(6000);
  }
  // Ends the session the way the operator's close does.
  std::string closeAndRead() {
    onClose(*engine);
    run(3000);
    return ScratchDir::read(dir.sat() / "TAVO.LOG");
  }
};

// Counts 1000 and 3000 with 1500 broadcast bytes heard between them.
TEST_F(PassLogTest, RecordOfAPassWithTheEfficiencyOfItsCounts) {
  receive(statusFrame("B:1000"));  // 01:46:46
  for (int i = 0; i < 6; ++i) receive(broadcastFrame(250));
  run(10'000);
  receive(statusFrame("B:3000\rand more"));
  EXPECT_EQ(passEfficiency(*engine), 75);

  const std::uint32_t received = engine->kiss.received;
  const std::string log = closeAndRead();
  char bps[80], total[80];
  std::snprintf(total, sizeof total, "TOTAL bytes received %8lu\n", static_cast<unsigned long>(received));
  std::snprintf(bps, sizeof bps, "Average BPS          %5d\n", static_cast<int>(received / 10));
  EXPECT_EQ(log, "Session started at 01:46:46 09 Sep 2001\n" + std::string(total) + bps +
                     "Percent EFFICIENCY    75\n"
                     "Session closed at 01:46:56 09 Sep 2001\n\n");
}

TEST_F(PassLogTest, UploadsOfThePassAreFoldedInAndTheirListRemoved) {
  receive(statusFrame("B:1000"));
  // A line longer than one 80-character read stays one line.
  const std::string longLine(150, 'x');
  std::ofstream(dir.sat() / "TAVO-UL.LOG") << "Uploaded 1A2B OK\n" << longLine << "\n";
  const std::string log = closeAndRead();
  EXPECT_NE(log.find("Percent EFFICIENCY     0\nUploads Made\nUploaded 1A2B OK\n" + longLine +
                     "\nSession closed at "),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir.sat() / "TAVO-UL.LOG"));
}

TEST_F(PassLogTest, RecordsAreAppendedPassAfterPass) {
  std::ofstream(dir.sat() / "TAVO.LOG") << "earlier pass\n";
  receive(statusFrame("B:1000"));
  const std::string log = closeAndRead();
  EXPECT_EQ(log.rfind("earlier pass\nSession started at ", 0), 0u);
  EXPECT_EQ(log.find("Uploads Made"), std::string::npos);
}

TEST_F(PassLogTest, PassWithoutAFrameWritesNothing) {
  std::ofstream(dir.sat() / "TAVO-UL.LOG") << "Uploaded 1A2B OK\n";
  closeAndRead();
  EXPECT_FALSE(fs::exists(dir.sat() / "TAVO.LOG"));
}

TEST_F(PassLogTest, UnwritableLogKeepsTheUploadList) {
  fs::create_directory(dir.sat() / "TAVO.LOG");  // cannot be opened as a file
  receive(statusFrame("B:1000"));
  std::ofstream(dir.sat() / "TAVO-UL.LOG") << "Uploaded 1A2B OK\n";
  onClose(*engine);
  run(3000);
  EXPECT_EQ(host.rec.destroyed, 1);
  EXPECT_TRUE(fs::exists(dir.sat() / "TAVO-UL.LOG"));
}

// The figure from the counts kept by the status handling.
struct EfficiencyCase {
  std::uint32_t firstCount, firstTotal, lastCount, lastTotal;
  std::optional<int> percent;
};

TEST_F(PassLogTest, EfficiencyFigures) {
  const EfficiencyCase cases[] = {
      {1000, 0, 3000, 1500, 75},
      {1000, 200, 1000, 900, 0},      // the count did not advance
      {1000, 700, 5000, 700, 0},      // nothing heard in between
      {1000, 0, 2000, 1500, std::nullopt},  // more heard than sent: no true figure
      {1000, 0, 2000, 1000, 100},
      {0xFFFFFF00u, 0, 0x100u, 256, 50},  // the satellite's count wrapped
  };
  for (const auto& c : cases) {
    Ax25State& a = engine->ax25;
    a.firstCount = c.firstCount;
    a.firstTotal = c.firstTotal;
    a.previousCount = c.lastCount;
    a.previousTotal = c.lastTotal;
    EXPECT_EQ(passEfficiency(*engine), c.percent) << c.firstCount << " -> " << c.lastCount;
  }
}

// The record keeps its columns where the figure cannot be true.
TEST_F(PassLogTest, RecordSaysNotApplicableForAnEfficiencyOverAHundred) {
  receive(statusFrame("B:1000"));
  for (int i = 0; i < 6; ++i) receive(broadcastFrame(250));
  receive(statusFrame("B:1100"));
  EXPECT_EQ(passEfficiency(*engine), std::nullopt);
  EXPECT_NE(closeAndRead().find("\nPercent EFFICIENCY   n/a\n"), std::string::npos);
}

TEST_F(PassLogTest, SessionStartClearsTheCounters) {
  receive(statusFrame("B:1000"));
  receive(broadcastFrame(250));
  engine->serial.overruns = 3;
  ASSERT_NE(passCounters(*engine).totalReceived, 0u);
  onClose(*engine);  // ends the session; the number of the next one:
  engine->core.satellite = 1;
  engine->core.exitAfterPortClose = false;
  run(3000);
  ASSERT_TRUE(engine->core.sessionOpen);
  const PassCounters c = passCounters(*engine);
  EXPECT_EQ(c.broadcast, 0u);
  EXPECT_EQ(c.overruns, 0);
  EXPECT_EQ(c.badSmack, 0);
  EXPECT_EQ(c.fileBroadcast + c.fileUsed + c.dirBroadcast + c.dirUsed, 0u);
}

}  // namespace
}  // namespace corvan::engine::test
