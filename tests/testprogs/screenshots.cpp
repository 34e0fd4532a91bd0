// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of Gazer and Tinker on the hamlib driver, for looking at:
// testprogs_screenshots <folder>. Starts the rotor and radio daemons' dummy
// devices on free loopback ports with its own config folder, commands the
// rotor and sets the frequencies and modes with Tinker, and writes Gazer
// while the rotor turns, once it stands and after the radio daemon ended,
// and Tinker after the set.
#include "daemons.h"

#include <corvan/gazer/gazer_dialog.h>
#include <corvan/platform/ui.h>
#include <corvan/tinker/tinker_dialog.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "../harness/shot_palette.h"

using namespace corvan;
using platform::findControl;

namespace {
void click(QWidget* d, int id) { findControl<QAbstractButton>(d, id)->click(); }
void type(QWidget* d, int id, const char* text) { findControl<QLineEdit>(d, id)->setText(text); }
bool save(QWidget* w, const std::filesystem::path& file) {
  const bool ok = w->grab().save(QString::fromStdString(file.string()));
  std::printf("%s %s\n", ok ? "wrote" : "could not write", file.c_str());
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  hamlib::test::Daemon rot("rotctld"), rig("rigctld");
  if (!rot.start() || !rig.start()) {
    std::fprintf(stderr, "rotctld and rigctld (libhamlib-utils) must be installed\n");
    return 1;
  }
  char home[] = "/tmp/testprogs-shots-XXXXXX";
  if (!::mkdtemp(home)) return 1;
  ::setenv("CORVAN_HOME", home, 1);
  ::setenv("CORVAN_RUNTIME", (std::string(home) + "/run").c_str(), 1);
  std::ofstream(std::filesystem::path(home) / "skybus.ini")
      << "[Drivers]\nRotor=corvan_hamlib\nRadio=corvan_hamlib\n[Hamlib]\nRotorHost=127.0.0.1\nRotorPort="
      << rot.port() << "\nRadioHost=127.0.0.1\nRadioPort=" << rig.port() << "\n";

  QApplication app(argc, argv);
  corvan::testing::useShotPalette(app);
  gazer::GazerDialog gazer;
  tinker::TinkerDialog tinker;
  gazer.show();
  tinker.show();
  click(&tinker, 1104);
  type(&tinker, 1100, "20");
  type(&tinker, 1101, "12");
  click(&tinker, 1105);
  click(&tinker, 1108);
  type(&tinker, 1102, "435100000");
  type(&tinker, 1103, "145800000");
  click(&tinker, 1109);
  click(&tinker, 1122);  // down USB
  click(&tinker, 1130);  // up FM
  click(&tinker, 1000);
  QTest::qWait(1500);
  gazer.refresh();
  bool ok = save(&gazer, out / "gazer-turning.png");
  for (int i = 0; i < 150; ++i) {
    gazer.refresh();
    if (findControl<QLabel>(&gazer, 1002)->text() == QStringLiteral("20\u00B0")) break;
    QTest::qWait(100);
  }
  click(&tinker, 1106);
  ok &= save(&gazer, out / "gazer-arrived.png");
  ok &= save(&tinker, out / "tinker-set.png");
  // The radio daemon goes away: empty fields and the reason.
  rig.stop();
  gazer.refresh();
  ok &= save(&gazer, out / "gazer-radio-down.png");
  gazer.shutdown();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return ok ? 0 : 1;
}
