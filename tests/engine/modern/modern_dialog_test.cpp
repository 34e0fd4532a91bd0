// SPDX-License-Identifier: GPL-3.0-or-later
// The satellite's "Protocol" in the General Setup dialog, offscreen.
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>

#include <cstdlib>

#include <corvan/platform/ui.h>

#include "app/dialogs/setup_dialogs.h"
#include "engine_fixture.h"

namespace corvan::engine::test {
namespace {

// Checks that check box 134 of the General Setup dialog shows the satellite's protocol, that
// Cancel drops a change and that OK passes it to the running engine but not to the INI. ensureApp
// makes the application once, before any widget; argc and argv are static because Qt keeps using
// them.
void ensureApp() {
  static int argc = 1;
  static char name[] = "tavo";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!qApp) new QApplication(argc, argv);
}

class ModernDialogTest : public EngineTest {
 protected:
  void SetUp() override { ensureApp(); }
  QCheckBox* box(QWidget* d) { return platform::findControl<QCheckBox>(d, 134); }
};

TEST_F(ModernDialogTest, GeneralSetupShowsTheSatellitesProtocolAndTakesItForTheSession) {
  // Both starting values are run, so one click has to clear the box as well as set it.
  for (int protocol : {1, 0}) {
    SCOPED_TRACE(protocol);
    startWith(baseIni("", "Protocol=" + std::to_string(protocol) + "\n"));
    const std::string iniBefore = ScratchDir::read(dir.ini());
    {
      dialogs::GeneralSetupDialog d(*engine);
      ASSERT_NE(box(&d), nullptr);
      EXPECT_EQ(box(&d)->text(), "Modern PACSAT server");
      EXPECT_EQ(box(&d)->isChecked(), protocol == 1);
      box(&d)->click();
      platform::findControl<QAbstractButton>(&d, 2)->click();  // Cancel
    }
    EXPECT_EQ(engine->settings.protocol, protocol);
    {
      // A new dialog, so the cancelled click must not show through: a single click from the
      // engine's value gives 1 - protocol.
      dialogs::GeneralSetupDialog d(*engine);
      box(&d)->click();
      platform::findControl<QAbstractButton>(&d, 1)->click();  // OK
    }
    EXPECT_EQ(engine->settings.protocol, 1 - protocol);
    EXPECT_EQ(ScratchDir::read(dir.ini()), iniBefore) << "for the session only";
  }
}

}  // namespace
}  // namespace corvan::engine::test
