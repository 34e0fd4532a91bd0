// SPDX-License-Identifier: GPL-3.0-or-later
// Reception inside a whole satellite session: entered and left through the
// engine's own session steps, frames through the AX.25 dispatch.
#include <gtest/gtest.h>

#include <corvan/shared/ax25_address.h>
#include <corvan/shared/crc16.h>

#include "config/equations.h"
#include "config/session.h"
#include "broadcast/hole_files.h"
#include "link/ax25_dispatch.h"
#include "reception_fixture.h"

namespace corvan::engine::test {
namespace {

// Runs one satellite pass from EnterSatellite to LeaveSatellite and checks what it leaves on disk
// and in the engine. The fixture writes the configuration and an equation file first, since the
// test expects the equation to be read by the time entry returns. Frames are built whole and
// handed to dispatchFrame, so a directory entry and then part of the file it announces take the
// path of received traffic.
class SessionTest : public ReceptionTest {
 protected:
  void SetUp() override {
    writeText(dir.root() / "CORVAN.INI",
              "[General]\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=G0ABC\n"
              "[Satellite 1]\nName=SAT\nSatellite Directory=" + dir.sat().string() +
                  "\nComms Setting=Radio\nBBS Callsign=SAT1-12\nBdcst Callsign=SAT1-11\nRun Postie=1\n"
                  "[Comms 1]\nName=Radio\nPort=1\n");
    writeText(dir.sat() / "TAVO.EQN", "[PRIORITY] { TITLE = \"WANTED\" }");
    EngineWiring w{sink, host, timers, timers, platform::Profile(dir.root() / "CORVAN.INI"), {}, &reception,
                   nullptr, &services};
    engine = std::make_unique<Engine>(std::move(w));
    wireReception(*engine, &bus, &policy);
    loadGeneralSettings(engine->ini, engine->settings);
    // The index picks the [Satellite 1] section written above, which names the directory that the
    // test looks in afterwards.
    engine->core.satellite = 1;
  }
  // A QST-1 frame from the broadcast callsign with PID and CRC.
  void broadcast(std::uint8_t pid, const Bytes& body) {
    Bytes frame;
    const auto field = shared::buildAddressField(shared::fixed_address::qst1(), *shared::encodeAddress("SAT1-11"),
                                                 shared::CommandResponse::Neither);
    frame.insert(frame.end(), field.begin(), field.end());
    frame.push_back(0x03);
    frame.push_back(pid);
    Bytes data(body.begin(), body.end() - 2);  // the builders leave room for the CRC
    const std::uint16_t crc = shared::crc16Xmodem(data);
    // High byte first: a CRC of 0x1234 goes out as 0x12, 0x34. The data ends up as long as the
    // body passed in, with its last two bytes replaced, so a body must hold at least two bytes.
    data.push_back(static_cast<std::uint8_t>(crc >> 8));
    data.push_back(static_cast<std::uint8_t>(crc));
    frame.insert(frame.end(), data.begin(), data.end());
    dispatchFrame(*engine, frame);
  }
  EquationServiceHooks services;
};

TEST_F(SessionTest, APassLeavesItsFilesInTheSatelliteDirectory) {
  EnterSatellite(*engine);
  ASSERT_TRUE(engine->core.sessionOpen);
  EXPECT_TRUE(sink.logged("Equation PRIORITY read OK."));
  EXPECT_EQ(sink.lastStatus(StatusPane::Directory), "DIR Old");

  EntrySpec wanted;
  wanted.fileNumber = 0xABC;
  wanted.title = "wanted file";
  broadcast(0xBD, directoryFrame(0x20, wanted.fileNumber, 0, kNow - 500, kNow - 400, directoryHeader(wanted)));
  // The P comes from the equation: its TITLE "WANTED" matches "wanted file" whatever the case and
  // with more text after it.
  const LogLine* line = sink.find("     ABC P T:ALL        F:AB1CD      wanted file");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->colour, kGreen);

  // Half of a file, then the end of the session.
  broadcast(0xBB, fileFrame(0x02, 0xABC, 0, 0, Bytes(100, 0x5A)));
  EXPECT_EQ(sink.lastPane(0).substr(0, 8), "     ABC");
  LeaveSatellite(*engine);

  EXPECT_TRUE(std::filesystem::exists(dir.sat() / "TAVO0000.PFH"));
  EXPECT_TRUE(std::filesystem::exists(dir.sat() / "TAVO.DHL"));
  EXPECT_TRUE(std::filesystem::exists(dir.sat() / "TAVO.INF"));
  const auto hol = decodeFileHoles(readFile(dir.sat() / "ABC.HOL"));
  ASSERT_TRUE(hol);
  // One frame brought bytes 0 to 99, so the first missing byte is 100, and the hole runs to
  // kOpenEnd instead of a fixed length.
  EXPECT_EQ(hol->holes, (std::vector<Hole>{{100, kOpenEnd}}));
  EXPECT_EQ(readFile(dir.sat() / "ABC.ACT"), Bytes(100, 0x5A));
  EXPECT_FALSE(engine->broadcast.equations.get(EquationName::Priority));
  // Started because the satellite's section has Run Postie=1; its name, SAT, goes into the
  // argument.
  EXPECT_NE(std::find(host.started.begin(), host.started.end(), "POSTIE.EXE S~SAT F~*.DL"), host.started.end());
}

}  // namespace
}  // namespace corvan::engine::test
