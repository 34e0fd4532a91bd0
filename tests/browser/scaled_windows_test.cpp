// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet's window and every dialog at 200 % and in a dark palette: no text
// is cut by its widget, none is unreadable on its background.
#include "app/main_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QStyleFactory>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "../harness/shot_palette.h"
#include "../harness/widget_checks.h"
#include "core/commands.h"
#include "store_fixture.h"
#include "window_fixture.h"

namespace corvan::browser {
namespace {

namespace fs = std::filesystem;

// Opens the main window and six dialogs on a small station folder and hands each to a shared check
// that lists texts which are cut or hard to read. The suite runs once per palette: the bool
// parameter is true for dark, and SetUp and TearDown switch that palette on and off around the
// test. A hook on the window receives each dialog, so it can be checked and closed without a user.
// A separate test feeds the check known bad labels to show that it reports them.
class CabinetAtScale : public ::testing::TestWithParam<bool>, protected fixture::StationFolder {
 protected:
  CabinetAtScale() : StationFolder("scaled") {}
  static void SetUpTestSuite() {
    // Before the application exists: the scale is read once.
    qputenv("QT_SCALE_FACTOR", "2");
    fixture::offscreenApp("cabinet_scaled_tests");
  }
  void SetUp() override {
    QApplication& app = fixture::offscreenApp("cabinet_scaled_tests");
    // The variable is set before the palette call and undone in TearDown, so the dark run does not
    // colour a later test.
    if (GetParam()) {
      qputenv("CORVAN_SHOT_PALETTE", "dark");
      corvan::testing::useShotPalette(app);
    }
    std::ofstream(ini) << "[Station]\nCallsign=G4KLX\n[General]\nSatellites=1\n[Satellite 1]\nName=AO-16\n"
                          "Satellite Directory="
                       << sat.string() << "\n";
    std::vector<fixture::FixtureEntry> entries(3);
    // FixtureEntry numbers default to 1, so without this loop the three records would share a
    // number and load as a single entry.
    for (std::uint32_t n = 0; n < 3; ++n) entries[n].fileNumber = n + 1;
    fixture::writeStoreFile(sat, 0, entries);
  }
  void TearDown() override {
    if (GetParam()) {
      // The application outlives the test, so a palette left on it would carry over; a
      // default-constructed QPalette takes the override away.
      QApplication* app = qApp;
      app->setPalette(QPalette());
      qunsetenv("CORVAN_SHOT_PALETTE");
    }
  }
};

TEST_P(CabinetAtScale, NothingCutNothingUnreadable) {
  MainWindow w(platform::Profile(ini), MainWindow::Options{false});
  w.show();
  ASSERT_TRUE(w.start("AO-16"));
  // Showing and loading leave layout work in the event queue. It has to run before the widgets are
  // measured.
  QApplication::processEvents();
  // ADD_FAILURE does not end the test, so one run reports the problems of the window and of the
  // dialogs together.
  for (const auto& p : corvan::testing::cutOrUnreadable(w)) ADD_FAILURE() << "main window: " << p;
  std::vector<QString> seen;
  // The hook has to be set before the commands run. It shows the dialog and lets its layout settle
  // before the check, then rejects it so the command can finish without applying anything.
  w.dialogShown = [&](QDialog& d) {
    seen.push_back(d.objectName());
    d.show();
    QApplication::processEvents();
    for (const auto& p : corvan::testing::cutOrUnreadable(d))
      ADD_FAILURE() << d.windowTitle().toStdString() << ": " << p;
    d.reject();
  };
  for (int command : {cmd::kSatellite, cmd::kInformation, cmd::kStatistics, cmd::kCustomSearch,
                      cmd::kFindByNumber, cmd::kGeneralSetup})
    w.runCommand(command);
  // One dialog is expected per command. Without this count a command that opened nothing would
  // pass, since no check would run for it.
  EXPECT_EQ(seen.size(), 6u);
}

// The check itself sees a cut text and a text the colour of its background.
TEST(WidgetChecks, FindCutAndUnreadableTexts) {
  fixture::offscreenApp("cabinet_scaled_tests");
  QWidget top;
  auto* cut = new QLabel(QStringLiteral("A label far too long for its place"), &top);
  cut->setGeometry(0, 0, 20, 20);
  auto* faint = new QLabel(QStringLiteral("grey"), &top);
  QPalette p = faint->palette();
  // The two greys are just 8 of 255 steps apart, a contrast of about 1.1 to 1, so the text all but
  // vanishes.
  p.setColor(QPalette::WindowText, QColor(120, 120, 120));
  p.setColor(QPalette::Window, QColor(128, 128, 128));
  faint->setPalette(p);
  // The label is wide enough for its word, so colour is the sole thing wrong with it.
  faint->setGeometry(0, 30, 200, 20);
  // The control: a short text with room and default colours must not be reported.
  auto* fine = new QLabel(QStringLiteral("ok"), &top);
  fine->setGeometry(0, 60, 200, 20);
  top.show();
  const auto problems = corvan::testing::cutOrUnreadable(top);
  // Exactly two, so each bad label is reported once and the good one not at all. The ASSERT also
  // guards the two index accesses below.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("cut"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("unreadable"), std::string::npos) << problems[1];
}

// The generator supplies readable test name endings in place of /0 and /1; the desktop palette
// runs first.
INSTANTIATE_TEST_SUITE_P(Palettes, CabinetAtScale, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Desktop"; });

}  // namespace
}  // namespace corvan::browser
