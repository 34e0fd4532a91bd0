// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of Helmsman's window and of Orrery's notices, for looking at:
// helmsman_screenshots <folder>. Helmsman runs on the reference station
// with in-memory devices, two minutes into WO-18's first pass and then
// between passes; Orrery merges the sample keps into an empty store, then
// the same file again.
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <filesystem>

#include <corvan/platform/ui.h>

#include "../harness/shot_palette.h"
#include "helmsman_window.h"
#include "notice_box.h"
#include "orrery_window.h"
#include "test_station.h"

using namespace corvan;

namespace {

void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool save(QWidget* w, const std::filesystem::path& file) {
  const bool ok = w->grab().save(QString::fromStdString(file.string()));
  std::printf("%s %s\n", ok ? "wrote" : "could not write", file.c_str());
  return ok;
}

// A rotor that stands where it was sent, a radio that takes every frequency.
struct ShownRotor final : helmsman::Rotor {
  bool open() override { return true; }
  bool setPosition(int az, int el) override { return at = {az, el}, true; }
  bool position(int& az, int& el) override { return az = at.first, el = at.second, true; }
  void close() override {}
  std::string where() override { return "127.0.0.1:4533"; }
  std::pair<int, int> at{0, 0};
};
struct ShownRadio final : helmsman::Radio {
  bool open(std::uint32_t) override { return true; }
  bool setFrequency(std::uint32_t, std::uint32_t) override { return true; }
  void close() override {}
  std::string where() override { return "127.0.0.1:4532"; }
};
struct NoEngine final : helmsman::EngineLink {
  int currentSatellite() override { return -1; }
  bool changeSatellite(int) override { return false; }
};

// Shows each box as the desktop would, grabs it once it is up, and closes it.
class GrabbingBoxHost final : public platform::MessageBoxHost {
 public:
  explicit GrabbingBoxHost(std::filesystem::path out) : m_out(std::move(out)) {}
  int show(const platform::MessageBoxRequest& request) override {
    const auto file = m_out / ("orrery-notice-" + std::to_string(++m_count) + ".png");
    QTimer::singleShot(300, [this, file] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        m_ok &= save(box, file);
        box->accept();
      } else {
        m_ok = false;
      }
    });
    return platform::QtMessageBoxHost().show(request);
  }
  bool ok() const { return m_ok && m_count > 0; }

 private:
  std::filesystem::path m_out;
  int m_count = 0;
  bool m_ok = true;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  helmsman::fixture::TestStation station;
  station.becomeHome();
  auto ini = station.ini();
  ini.writeString("General", "Satellites", "2");
  ini.writeString("Satellite 1", "Name", "WO-18");
  ini.writeString("Satellite 1", "Uplink 1", "145900000");
  ini.writeString("Satellite 1", "Downlink 1", "437102500");
  ini.writeString("Satellite 2", "Name", "AO-16");
  ini.writeString("Satellite 2", "Downlink 1", "437026250");

  QApplication app(argc, argv);
  testing::useShotPalette(app);
  bool ok = true;
  ShownRotor rotor;
  ShownRadio radio;
  NoEngine engine;
  // Two minutes into WO-18's first pass, then half an hour after it.
  for (const auto& [at, name] : {std::pair{786759131.5 + 120, "helmsman-tracking.png"},
                                 std::pair{786759877.4 + 1800, "helmsman-between-passes.png"}}) {
    helmsman::app::HelmsmanWindow window(helmsman::readSettings(ini), at, 1.0, &rotor, &radio, &engine);
    window.show();
    wait(1500);
    window.refresh();
    ok &= save(&window, out / name);
    window.close();
  }

  // Orrery on the sample keps: merged into the store, then nothing newer.
  std::filesystem::remove(station.dir() / "CORVAN.KEP");
  const auto keps = std::filesystem::path(CORVAN_TEST_DATA_DIR) / "keps" / "verbose-week1.txt";
  GrabbingBoxHost boxes(out);
  platform::ScopedMessageBoxHost host(boxes);
  for (int run = 0; run < 2; ++run) {
    const auto command = updater::parseOrreryCommandLine("F~" + keps.string() + " K~A");
    if (!command) return 1;
    updater::OrreryWindow window(*command, updater::loadOrrerySettings(station.ini()), updater::showNoticeBox);
    wait(100);
  }
  ok &= boxes.ok();
  return ok ? 0 : 1;
}
