// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the real program bus: the engine's three channel messages
// and the keps notices of the engine and the updater reach it, and it shows
// the pass list, where the satellites stand and the plot of the pass.
#include "helmsman_window.h"

#include <QApplication>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include <corvan/platform/bus.h>

#include "broadcast/outside_programs.h"
#include "broadcast/platform_bus.h"
#include "helmsman.h"  // the updater's notice
#include "test_station.h"
#include "testing/quiet_station.h"

using namespace corvan;
using corvan::helmsman::fixture::TestStation;

namespace {

bool waitFor(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (pred()) return true;
  }
  return pred();
}

// Stands where it was sent.
struct NoRotor final : helmsman::Rotor {
  bool open() override { return true; }
  bool setPosition(int az, int el) override { return at = {az, el}, true; }
  bool position(int& az, int& el) override { return az = at.first, el = at.second, true; }
  void close() override {}
  std::pair<int, int> at{0, 0};
};
struct NoRadio final : helmsman::Radio {
  bool open(std::uint32_t) override { return true; }
  bool setFrequency(std::uint32_t, std::uint32_t) override { return true; }
  void close() override {}
};
struct NoEngine final : helmsman::EngineLink {
  int currentSatellite() override { return -1; }
  bool changeSatellite(int) override { return false; }
};

int kepsReads(QPlainTextEdit* log) { return log->toPlainText().count("Keps read for"); }

}  // namespace

TEST(HelmsmanWindowTest, MessagesOfTheEngineAndTheUpdaterReachIt) {
  TestStation station;
  station.becomeHome();
  auto ini = station.ini();
  ini.writeString("General", "Satellites", "1");
  ini.writeString("Satellite 1", "Name", "WO-18");
  ini.writeString("Satellite 1", "Downlink 1", "437102500");

  int argc = 1;
  char name[] = "window_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  NoRotor rotor;
  NoRadio radio;
  NoEngine noEngine;
  // Two minutes into WO-18's first pass of the reference list.
  helmsman::app::HelmsmanWindow window(helmsman::readSettings(ini), 786759131.5 + 120, 1.0, &rotor, &radio,
                                       &noEngine);
  window.show();
  ASSERT_TRUE(platform::findWindow("Helmsman"));
  auto* log = window.findChild<QPlainTextEdit*>("log");
  ASSERT_TRUE(log);
  EXPECT_EQ(kepsReads(log), 1);

  engine::doubles::QuietStation tavo(ini);
  engine::PlatformProgramBus bus;
  tavo.engine.broadcast.bus = &bus;
  engine::selectUplink(tavo.engine, 3);
  engine::selectDownlink(tavo.engine, 2);
  engine::changeDownlinkOffset(tavo.engine, -300);
  const auto& channel = window.runtime().controller().channel();
  EXPECT_EQ(channel.uplink, 3);
  EXPECT_EQ(channel.downlink, 2);
  EXPECT_EQ(channel.downlinkOffset, -300);
  engine::notifyKepsUpdated(tavo.engine);
  EXPECT_TRUE(waitFor([&] { return kepsReads(log) == 2; }));
  EXPECT_TRUE(updater::postKepsUpdatedToHelmsman());
  EXPECT_TRUE(waitFor([&] { return kepsReads(log) == 3; }));

  // What it shows: WO-18 up, the pass list, the plot of the pass under way.
  window.refresh();
  auto* current = window.findChild<QTableWidget*>("currentList");
  auto* passes = window.findChild<QTableWidget*>("passList");
  auto* plot = window.findChild<helmsman::app::PolarPlot*>("polarPlot");
  ASSERT_TRUE(current && passes && plot);
  ASSERT_EQ(current->rowCount(), 1);
  EXPECT_EQ(current->item(0, 0)->text(), "WO-18");
  EXPECT_GT(current->item(0, 2)->text().toDouble(), 0.0);
  EXPECT_GT(passes->rowCount(), 3);
  EXPECT_EQ(passes->item(0, 0)->text(), "WO-18");
  EXPECT_EQ(passes->item(0, 1)->text(), "12-07 00:12");  // the pass under way, from its own AOS
  EXPECT_GT(plot->track().size(), 10u);
  EXPECT_TRUE(plot->title().startsWith("WO-18  AOS 12-07 00:12")) << plot->title().toStdString();  // the pass tracked
  // Log lines carry the time of the window's clock (two minutes into the pass), not the wall clock's.
  EXPECT_TRUE(log->toPlainText().contains("00:14:1")) << log->toPlainText().toStdString();
  EXPECT_NE(window.findChild<QLabel*>("channel")->text().indexOf("Uplink 3, downlink 2, offset -300 Hz"), -1);
  if (const char* dir = std::getenv("CORVAN_SCREENSHOT_DIR"))
    window.grab().save(QString(dir) + "/helmsman.png");

  window.close();
  EXPECT_FALSE(platform::findWindow("Helmsman"));
}
