// SPDX-License-Identifier: GPL-3.0-or-later
// A running browser learns of a filed message from Postie at once and shows
// MSG on its line.
#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <corvan/platform/launch.h>
#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_writer.h>

#include "app/main_window.h"
#include "core/list_layout.h"
#include "store_fixture.h"

namespace corvan::postie {
namespace {

namespace fs = std::filesystem;
namespace fixture = browser::fixture;

// Sets up a satellite folder with one directory entry and one finished download, both for file 2C,
// and opens the browser window on it. Only then is the postie program started on that download, as
// a separate process. The test pumps Qt events until the entry's diskMark changes, so the news has
// to reach a window that is already open, with no reload asked for by the test.
TEST(PostieLiveBrowser, FiledMessageShowsMsgInTheRunningBrowser) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps referring to argc and argv for as long as it lives, so they are static like
  // the application itself.
  static int argc = 1;
  static char name[] = "postie_window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;

  const fs::path root = fixture::freshFolder("postie-live");
  const fs::path sat = root / "sat";
  fs::create_directories(sat);
  fs::create_directories(root / "run");
  setenv("CORVAN_HOME", root.c_str(), 1);
  setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before any Profile reads it.
  std::ofstream(root / "CORVAN.INI") << "[Station]\nCallsign=G4KLX\n[General]\nSatellites=1\n[Satellite 1]\n"
                                        "Name=AO-16\nSatellite Directory=" << sat.string()
                                     << "\nMessage Directory=" << (root / "msg").string() << "\n";
  fixture::FixtureEntry entry;
  entry.fileNumber = 0x2C;
  entry.destination = "ALL";
  fixture::writeStoreFile(sat, 0, std::vector<fixture::FixtureEntry>{entry});
  using shared::PfhItem;
  namespace id = shared::pfh_id;
  const std::string body = "Hello\r\n";
  const auto dl = shared::writePfhFile(
      {PfhItem::number(id::kFileNumber, 0x2C, 4), PfhItem::number(id::kFileSize, 0, 4),
       PfhItem::number(id::kFileType, 0, 1), PfhItem::text(id::kDestination, "ALL")},
      std::vector<std::uint8_t>(body.begin(), body.end()));
  fixture::writeBytes(sat / "2C.DL", *dl);

  const fs::path saved = fs::current_path();
  {
    browser::MainWindow window(platform::Profile(root / "CORVAN.INI"), browser::MainWindow::Options{true});
    window.show();
    window.start("AO-16");
    window.chooseView("All files");
    const browser::DirectoryEntry* e = window.browser().directory().find(0x2C);
    ASSERT_NE(e, nullptr);
    // Starting from 0 is what gives the later 1 its meaning: the mark cannot come from the first
    // load.
    ASSERT_EQ(e->diskMark, 0);

    const auto started = platform::startProgram(fs::path(CORVAN_BIN_DIR) / "postie", {"S~AO-16 F~2C.DL"},
                                                platform::ShowState::MinNoActive, sat);
    ASSERT_TRUE(started.started());
    // Waits at most 500 rounds of 10 ms, about 5 seconds plus event time, and leaves as soon as
    // the mark changes. The loop rereads the mark through e, so the entry must stay at its address
    // while events run.
    for (int i = 0; i < 500 && e->diskMark == 0; ++i) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(e->diskMark, 1);
    EXPECT_NE(browser::lineText(*e, 4).find("MSG"), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "msg" / "2C.MSG"));
    platform::pollEndedPrograms([](int, int) {});
    window.close();
  }
  // The working directory goes back to the saved one before root is deleted, so the process does
  // not end up standing in a removed folder.
  fs::current_path(saved);
  fs::remove_all(root);
}

}  // namespace
}  // namespace corvan::postie
