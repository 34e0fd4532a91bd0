// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's window against the real engine program: `tavo --headless`
// working a simulated satellite (satsim on a pty), both on the real program
// bus. The engine starts first, so the browser uses the engine's table; when
// the engine ends its session it tells the browser, which keeps a copy.
//
// The table tests work an empty satellite: a pass that brings files or
// directory entries would change the table and the store under them at a
// moment that depends on the machine's load.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include <corvan/platform/bus.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/pfh.h>
#include <corvan/shared/request_table.h>

#include "app/main_window.h"
#include "core/store_loader.h"
#include "store_fixture.h"
#include "window_fixture.h"

namespace corvan::browser {
namespace {

namespace fs = std::filesystem;

QApplication& app() { return fixture::offscreenApp("cabinet_live_engine_tests"); }

// Serves the window's bus until done() holds or the time is up. The checks
// are paced: each one looks the programs up on the bus, which costs them a
// connection, and an unpaced loop would load the programs it waits for.
bool serveUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

class CabinetLiveEngine : public ::testing::Test {
 protected:
  // Options beyond the pty and the sample files, for fixtures that need a
  // satellite that behaves otherwise.
  virtual QStringList satsimOptions() const { return {}; }
  // The folder satsim serves: by default one left empty.
  virtual bool servesSamples() const { return false; }
  void SetUp() override {
    app();
    const QString bin = QString::fromUtf8(CORVAN_BIN_DIR);
    if (!QFile::exists(bin + "/tavo") || !QFile::exists(bin + "/satsim")) GTEST_SKIP() << "tavo or satsim not built";
    // The engine keeps at most 39 characters of the satellite folder.
    char tmpl[] = "/tmp/cblive.XXXXXX";
    root = mkdtemp(tmpl);
    fs::create_directories(root / "home");
    fs::create_directories(root / "run");
    fs::create_directories(root / "sat");
    fs::create_directories(root / "files");
    fs::create_directories(root / "nothing");
    setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
    setenv("CORVAN_HOME", (root / "home").c_str(), 1);

    QProcess samples;
    samples.start(bin + "/satsim", {"--make-samples", QString::fromStdString((root / "files").string()), "--station",
                                    "N0DEMO"});
    ASSERT_TRUE(samples.waitForFinished(10000));
    const fs::path served = servesSamples() ? root / "files" : root / "nothing";
    satsim.start(bin + "/satsim",
                 QStringList{"--pty", "--files", QString::fromStdString(served.string())} + satsimOptions());
    ASSERT_TRUE(satsim.waitForStarted(5000));
    QString pty;
    QElapsedTimer t;
    t.start();
    while (pty.isEmpty() && t.elapsed() < 5000) {
      satsim.waitForReadyRead(100);
      while (satsim.canReadLine()) {
        const QString l = QString::fromUtf8(satsim.readLine()).trimmed();
        if (l.startsWith("PTY ")) pty = l.mid(4);
      }
    }
    ASSERT_FALSE(pty.isEmpty()) << "satsim gave no pty";

    ini = root / "home" / "CORVAN.INI";
    std::ofstream(ini) << "[General]\nCorvan Directory=" << (root / "home").string()
                       << "\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=N0DEMO\n[Ports]\nCOM1="
                       << pty.toStdString() << "\n[Satellite 1]\nName=PACSIM\nSatellite Directory="
                       << (root / "sat").string()
                       << "\nComms Setting=SIM\nBBS Callsign=PACSIM-12\nBdcst Callsign=PACSIM-11\nUse Clock=0\n"
                          // Postie stays out of it: the tests look at the downloads themselves.
                          "Run Postie=0\nProcess Threshold=0\nAOS Delay=0\nAuto Load CB=0\nAuto Quit CB=0\n"
                          "[Comms 1]\nName=SIM\nPort=1\nSpeed=9600\nTNC Type=8\n";
    // The station's table before the pass: file 0x100 DOWNLOADED, changed
    // (a status the engine does not act on, so only the programs' hand-over
    // of the table can change it).
    std::vector<std::uint8_t> inf(shared::kRequestTableSize, 0);
    shared::writeRequestRecord(inf, 0, {0x100, 1000, 0x83});
    fixture::writeBytes(root / "sat" / "TAVO.INF", inf);
    fixture::FixtureEntry a, b;
    a.fileNumber = 0x100;
    b.fileNumber = 0x200;
    fixture::writeStoreFile(root / "sat", 0, std::vector{a, b});
    saved = fs::current_path();
  }
  void TearDown() override {
    window.reset();
    for (QProcess* p : {&tavo, &satsim}) {
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        p->waitForFinished(5000);
      }
    }
    if (!saved.empty()) fs::current_path(saved);
    if (!root.empty()) fs::remove_all(root);
  }

  fs::path root, ini, saved;
  QProcess satsim, tavo;
  std::unique_ptr<MainWindow> window;
};

TEST_F(CabinetLiveEngine, SharesTheEngineTableAndKeepsACopyWhenTheEngineLeaves) {
  tavo.setProcessChannelMode(QProcess::MergedChannels);
  tavo.start(QString::fromUtf8(CORVAN_BIN_DIR) + "/tavo", {"--headless", "PACSIM"});
  ASSERT_TRUE(tavo.waitForStarted(5000));
  // The engine takes its title before it has its table: wait for the table.
  ASSERT_TRUE(serveUntil(
      [] {
        const auto engine = platform::findWindow("TAVO:MAIN", "TAVO [PACSIM]");
        platform::BusMessage m;
        m.msg = shared::messages::kGetRequestTable;
        return engine && platform::sendMessage(*engine, m, 1000) != 0;
      },
      10000))
      << "the engine's table did not appear; the engine said:\n" << tavo.readAll().toStdString();

  window = std::make_unique<MainWindow>(platform::Profile(ini), MainWindow::Options{true});
  ASSERT_TRUE(window->start("PACSIM"));
  auto& b = window->browser();
  ASSERT_TRUE(b.table().present());
  EXPECT_FALSE(b.table().owned()) << "the engine's table was not used";
  EXPECT_EQ(b.lookupStatus(0x100), 0x83);
  EXPECT_EQ(b.directory().size(), 2u);
  b.SetFileStatus(0x200, shared::request_status::kNever);

  // The engine's end of session: it tells the browser, which copies the
  // table, then the engine saves its own (the changed flags kept).
  tavo.terminate();
  ASSERT_TRUE(serveUntil([&] { return tavo.state() == QProcess::NotRunning; }, 15000)) << "tavo did not end";
  EXPECT_TRUE(b.table().owned()) << "no private copy was taken";
  EXPECT_EQ(b.lookupStatus(0x200), 0x81);
  const auto engineInf = readWholeFile(root / "sat" / "TAVO.INF");
  ASSERT_TRUE(engineInf);
  EXPECT_EQ(shared::lookupStatusByte(*engineInf, 0x200), 0x81) << "the engine did not see the browser's status";

  // The browser leaves last and writes TAVO.INF with the flags cleared.
  window->close();
  const auto finalInf = readWholeFile(root / "sat" / "TAVO.INF");
  ASSERT_TRUE(finalInf);
  EXPECT_EQ(shared::lookupStatusByte(*finalInf, 0x200), 0x01);
  EXPECT_EQ(shared::lookupStatusByte(*finalInf, 0x100), 0x03);
}

// A satellite that broadcasts files only when asked: a file the station does
// not want never comes down by itself.
class CabinetLiveEngineQuietSatellite : public CabinetLiveEngine {
 protected:
  QStringList satsimOptions() const override { return {"--no-idle-files"}; }
  bool servesSamples() const override { return true; }
};

// The operator marks a file the equations left alone; the engine, working
// the same pass, sees the new status in the shared table and fetches it.
TEST_F(CabinetLiveEngineQuietSatellite, MarkingAnEntryAutoMakesTheEngineFetchItInThePass) {
  tavo.setProcessChannelMode(QProcess::MergedChannels);
  tavo.start(QString::fromUtf8(CORVAN_BIN_DIR) + "/tavo", {"--headless", "PACSIM"});
  ASSERT_TRUE(tavo.waitForStarted(5000));
  ASSERT_TRUE(serveUntil(
      [] {
        const auto engine = platform::findWindow("TAVO:MAIN", "TAVO [PACSIM]");
        platform::BusMessage m;
        m.msg = shared::messages::kGetRequestTable;
        return engine && platform::sendMessage(*engine, m, 1000) != 0;
      },
      10000));
  window = std::make_unique<MainWindow>(platform::Profile(ini), MainWindow::Options{true});
  ASSERT_TRUE(window->start("PACSIM"));
  auto& b = window->browser();
  ASSERT_FALSE(b.table().owned()) << "the browser must work on the engine's table";

  // The sample picture (0x103) is nobody's wish until the operator marks it,
  // which he does once its entry has reached the browser.
  constexpr std::uint32_t picture = 0x103;
  ASSERT_TRUE(serveUntil([&] { return b.directory().find(picture) != nullptr; }, 60000))
      << "the picture's directory entry never reached the browser";
  b.SetFileStatus(picture, shared::request_status::kAuto);
  const fs::path wanted = root / "sat" / "103.DL";
  const bool arrived = serveUntil([&] { return fs::exists(wanted); }, 120000);
  const std::string engineLog = tavo.readAll().toStdString();
  ASSERT_TRUE(arrived) << "the marked file never came down; the engine said:\n" << engineLog;
  EXPECT_FALSE(fs::exists(root / "sat" / "102.DL")) << "an unmarked file came down too";
  // The satellite gave the file its number; otherwise it is the file it holds.
  const auto got = readWholeFile(wanted);
  const auto source = readWholeFile(root / "files" / "4-picture.pfh");
  ASSERT_TRUE(got && source);
  EXPECT_EQ(got->size(), source->size());
  const auto check = shared::checkPfhFile(*got);
  EXPECT_TRUE(check.headerChecksumOk && check.bodyChecksumOk && check.fileSizeOk);
  const auto fields = shared::readPfhFields(*got);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->fileNumber, picture);
}

std::int32_t askTable(const char* windowClass, const char* title) {
  const auto w = platform::findWindow(windowClass, title);
  if (!w) return 0;
  platform::BusMessage m;
  m.msg = shared::messages::kGetRequestTable;
  return platform::sendMessage(*w, m, 2000);
}

// Both real programs: the cabinet process started second shares the engine's
// block, and when it ends first it leaves TAVO.INF to the engine.
TEST_F(CabinetLiveEngine, CabinetProcessEndingFirstLeavesTheTableToTheEngine) {
  const auto infBefore = readWholeFile(root / "sat" / "TAVO.INF");
  tavo.setProcessChannelMode(QProcess::MergedChannels);
  tavo.start(QString::fromUtf8(CORVAN_BIN_DIR) + "/tavo", {"--headless", "PACSIM"});
  ASSERT_TRUE(tavo.waitForStarted(5000));
  std::int32_t engineTable = 0;
  ASSERT_TRUE(serveUntil([&] { return (engineTable = askTable("TAVO:MAIN", "TAVO [PACSIM]")) != 0; }, 10000));

  QProcess cabinet;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  cabinet.setProcessEnvironment(env);
  cabinet.setProcessChannelMode(QProcess::MergedChannels);
  cabinet.start(QString::fromUtf8(CORVAN_BIN_DIR) + "/cabinet", {"PACSIM"});
  ASSERT_TRUE(cabinet.waitForStarted(5000));
  // The browser answers with the block it uses: the engine's.
  // A whole program start and load: generous on a machine under load.
  ASSERT_TRUE(serveUntil([&] { return askTable("Cabinet", "Cabinet [PACSIM]") == engineTable; }, 30000))
      << "cabinet answers " << askTable("Cabinet", "Cabinet [PACSIM]") << ", the engine "
      << askTable("TAVO:MAIN", "TAVO [PACSIM]") << " (at first " << engineTable << ")\ncabinet: "
      << cabinet.readAll().toStdString() << "\ntavo: " << tavo.readAll().toStdString();

  cabinet.terminate();
  ASSERT_TRUE(cabinet.waitForFinished(10000));
  EXPECT_EQ(readWholeFile(root / "sat" / "TAVO.INF"), infBefore) << "cabinet wrote a table it does not own";
  EXPECT_EQ(askTable("TAVO:MAIN", "TAVO [PACSIM]"), engineTable);

  tavo.terminate();
  ASSERT_TRUE(tavo.waitForFinished(15000));
  const auto after = readWholeFile(root / "sat" / "TAVO.INF");
  ASSERT_TRUE(after);
  EXPECT_EQ(shared::lookupStatusByte(*after, 0x100), 0x83);  // the engine keeps the changed flag
}

}  // namespace
}  // namespace corvan::browser
