// SPDX-License-Identifier: GPL-3.0-or-later
// The request-table hand-over between the browser's window and an engine
// stand-in process, over the real program bus and shared blocks.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include <corvan/platform/bus.h>

#include "app/main_window.h"
#include "store_fixture.h"
#include "window_fixture.h"

namespace corvan::browser {
namespace {

namespace fs = std::filesystem;

QApplication& app() { return fixture::offscreenApp("cabinet_handover_tests"); }

class CabinetHandover : public ::testing::Test, protected fixture::StationFolder {
 protected:
  CabinetHandover() : StationFolder("handover") {}
  void SetUp() override {
    app();
    std::ofstream(ini) << "[Station]\nCallsign=G4KLX\n[General]\nSatellites=1\n[Satellite 1]\nName=AO-16\n"
                       << "Satellite Directory=" << sat.string() << "\n";
    fixture::FixtureEntry a, b;
    a.fileNumber = 0x100;
    b.fileNumber = 0x200;
    fixture::writeStoreFile(sat, 0, std::vector{a, b});
  }
  void TearDown() override {
    if (engine.state() != QProcess::NotRunning) {
      engine.write("quit\n");
      engine.waitForFinished(3000);
    }
    window.reset();
  }
  void startEngine(const char* mode) {
    engine.setProgram(QString::fromUtf8(CORVAN_BIN_DIR) + "/cabinet_engine_standin");
    engine.setArguments({QString::fromLatin1(mode)});
    engine.start();
    ASSERT_TRUE(engine.waitForStarted(5000));
  }
  void openWindow() {
    window = std::make_unique<MainWindow>(platform::Profile(ini), MainWindow::Options{true});
  }
  // The next line from the stand-in, serving the window's bus meanwhile.
  std::string line() {
    QElapsedTimer t;
    t.start();
    while (!engine.canReadLine() && t.elapsed() < 5000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      engine.waitForReadyRead(10);
    }
    return engine.readLine().trimmed().toStdString();
  }
  std::string ask(const std::string& command) {
    engine.write((command + "\n").c_str());
    return line();
  }

  QProcess engine;
  std::unique_ptr<MainWindow> window;
};

TEST_F(CabinetHandover, EngineFirstSharesItsTableAndKeepsIt) {
  startEngine("owner");
  ASSERT_EQ(line(), "ready");
  openWindow();
  ASSERT_TRUE(window->start("AO-16"));
  EXPECT_EQ(line(), "flush");
  EXPECT_FALSE(window->browser().table().owned());
  EXPECT_EQ(window->browser().lookupStatus(0x100), 0x99);

  window->browser().SetFileStatus(0x200, 1);  // NEVER, seen by the engine at once
  EXPECT_EQ(ask("status 200"), "status 129");

  EXPECT_EQ(ask("post 300 G4KLX 2"), "posted");
  for (int i = 0; i < 50 && !window->browser().directory().find(0x300); ++i) QApplication::processEvents();
  ASSERT_NE(window->browser().directory().find(0x300), nullptr);
  EXPECT_EQ(window->browser().directory().find(0x300)->title, "Live entry");

  EXPECT_EQ(ask("info 300"), "info 77 120=G4KLX 121=G0ABC 122=Live entry 101=0 123=  2 Multiple BBS Messages");
  EXPECT_EQ(ask("info 999"), "no info");

  // The engine's "Auto Quit CB": WM_CLOSE ends the browser as its own Exit does.
  EXPECT_EQ(ask("close"), "closing");
  EXPECT_EQ(line(), "release");
  EXPECT_FALSE(platform::findWindow("Cabinet").has_value());
  EXPECT_FALSE(fs::exists(sat / "TAVO.INF"));  // the engine's table: the engine saves it
  EXPECT_EQ(ask("status 200"), "status 129");
}

TEST_F(CabinetHandover, BrowserFirstLendsItsTableAndTheEngineCopiesAtTheEnd) {
  openWindow();
  ASSERT_TRUE(window->start("AO-16"));
  ASSERT_TRUE(window->browser().table().owned());
  window->browser().SetFileStatus(0x100, 9);
  startEngine("user");
  EXPECT_EQ(line(), "handle " + std::to_string(window->browser().table().handle()));
  EXPECT_EQ(line(), "ready");
  EXPECT_EQ(ask("status 100"), "status 153");

  window->close();
  EXPECT_EQ(line(), "release");
  EXPECT_EQ(line(), "copied");
  // The browser saved its table and let go of it; the engine holds its copy.
  EXPECT_TRUE(fs::exists(sat / "TAVO.INF"));
  EXPECT_EQ(ask("status 100"), "status 153");
}

}  // namespace
}  // namespace corvan::browser
