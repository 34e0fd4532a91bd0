// SPDX-License-Identifier: GPL-3.0-or-later
// The main window reaches the dialogs through the menu, Alt+T, the right
// mouse button and the double clicks, and opens the help pages at their
// contexts.
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <corvan/platform/bus.h>
#include <corvan/platform/help.h>
#include <corvan/platform/ui.h>

#include "app/engine_view.h"
#include "app/main_window.h"
#include "app/runtime.h"
#include "broadcast/file_reception.h"
#include "broadcast/request_table.h"
#include "requests/upload_status.h"
#include "core/command_ids.h"
#include "core/events.h"
#include "window_home.h"

namespace corvan::engine::app {
namespace {

class WindowDialogsTest : public test::WindowHomeTest {
 protected:
  void SetUp() override {
    makeHome("/tmp/cvd-XXXXXX");
    if (HasFatalFailure()) return;
    const char* source = std::getenv("CORVAN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ::setenv("CORVAN_HELP_DIR", (std::filesystem::path(source) / "resources" / "help").c_str(), 1);
    std::ofstream(m_root / "CORVAN.INI") << "[General]\nSatellites=1\n[Satellite 1]\nName=SAT\n";
  }

  // Runs `open` and returns the object name of the modal dialog it showed
  // (closing it), empty when none came up.
  template <class F>
  static QString modalFrom(F open, int pressFirst = 0) {
    QString seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* m = QApplication::activeModalWidget()) {
        seen = m->objectName();
        if (pressFirst != 0)
          if (auto* b = platform::findControl<QPushButton>(m, pressFirst)) b->click();
        if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
      }
    });
    poll.start();
    QTimer::singleShot(0, [&] { open(); });
    QElapsedTimer t;
    t.start();
    while (seen.isEmpty() && t.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    poll.stop();
    return seen;
  }

  static platform::HelpWindow* helpWindow(const MainWindow& w) {
    return w.findChild<platform::HelpWindow*>(QStringLiteral("helpWindow"));
  }
};

TEST_F(WindowDialogsTest, MenuAcceleratorAndMouseOpenTheDialogs) {
  MainWindow w;
  Engine& engine = w.runtime().engine();
  w.enableSessionMenus(true);
  const std::pair<int, const char*> menu[] = {{110, "dialog31"}, {111, "dialog4"},  {113, "dialog9"},
                                              {117, "dialog48"}, {133, "dialog2"},  {134, "dialog41"},
                                              {905, "dialog6"},  {999, "dialog5"}};
  for (auto [command, dialog] : menu)
    EXPECT_EQ(modalFrom([&] { w.action(command)->trigger(); }), dialog) << command;
  EXPECT_EQ(w.action(command_id::kTemporarySettings)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_T));

  // The right mouse button only while a satellite is active.
  EXPECT_EQ(modalFrom([&] { emit w.view().rightClicked(); }), "");
  engine.core.sessionOpen = true;
  EXPECT_EQ(modalFrom([&] { emit w.view().rightClicked(); }), "dialog41");
  engine.core.sessionOpen = false;

  const QString line = QStringLiteral("     3C1 G T:ALL        F:G0ABC      Hello");
  EXPECT_EQ(modalFrom([&] { emit w.view().fileLineDoubleClicked(0x3C1, line); }), "dialog8");

  // A reception row opens File Information only while it holds a file.
  std::filesystem::create_directories(m_root / "sat");
  std::filesystem::current_path(m_root / "sat");
  ASSERT_TRUE(obtainRequestTable(engine));
  const auto slot = openSlot(engine, 0x3C2);
  ASSERT_TRUE(slot);
  EXPECT_EQ(modalFrom([&] { emit w.view().slotDoubleClicked(*slot); }), "dialog14");
  EXPECT_EQ(modalFrom([&] { emit w.view().slotDoubleClicked((*slot + 1) % 10); }), "");
  saveSlot(engine, *slot);

  // The upload indicator's double click opens the uploader's own window.
  ASSERT_NE(engine.requestState.upload.view, nullptr);
  emit w.view().uploadIndicatorDoubleClicked();
  EXPECT_TRUE(engine.requestState.upload.view->isOpen());
  engine.requestState.upload.view->destroy();
}

TEST_F(WindowDialogsTest, HelpOpensThePageAtTheContext) {
  MainWindow w;
  w.showHelp(202);
  platform::HelpWindow* help = helpWindow(w);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  const QUrl source = help->browser()->source();
  EXPECT_EQ(source.fileName(), "tavo-general-setup.html");
  EXPECT_EQ(source.fragment(), "ctx202");
  EXPECT_TRUE(help->browser()->toPlainText().contains("General Setup Options"));

  // A dialog's Help button goes through the same window.
  EXPECT_EQ(modalFrom([&] { onCommand(w.runtime().engine(), command_id::kTncSettings); }, 998), "dialog31");
  EXPECT_EQ(helpWindow(w), help);
  EXPECT_EQ(help->browser()->source().fileName(), "tavo-tnc-settings.html");
  EXPECT_EQ(help->browser()->source().fragment(), "ctx204");

  // Procedures and the index.
  onCommand(w.runtime().engine(), command_id::kProcedures);
  EXPECT_EQ(help->browser()->source().fileName(), "tavo-procedures.html");
  onCommand(w.runtime().engine(), command_id::kHelpIndex);
  EXPECT_EQ(help->browser()->source().fileName(), "corvan.html");
  EXPECT_TRUE(help->browser()->source().fragment().isEmpty());
}


TEST_F(WindowDialogsTest, FileInformationTakesTheRunningBrowsersTexts) {
  MainWindow w;
  w.start("");  // the engine's endpoint on the bus, no satellite
  Engine& engine = w.runtime().engine();
  engine.core.satelliteName = "SAT";
  std::filesystem::create_directories(m_root / "sat");
  std::filesystem::current_path(m_root / "sat");
  ASSERT_TRUE(obtainRequestTable(engine));
  const auto slot = openSlot(engine, 0x3D0);
  ASSERT_TRUE(slot);

  // A browser that answers as the directory browser does: posted back to the
  // engine, a 16-bit id, a length and the text per control.
  int asked = 0;
  platform::BusEndpoint browser("Cabinet", "Cabinet [SAT]", [&](const platform::BusMessage& m) -> std::int32_t {
    if (m.msg != platform::WM_USER + 1006 || static_cast<std::uint32_t>(m.lParam) != 0x3D0) return 0;
    ++asked;
    platform::BusMessage answer;
    answer.msg = m.msg;
    answer.wParam = m.wParam;
    answer.lParam = m.lParam;
    for (auto [id, text] : {std::pair<int, std::string>{120, "G0ABC"}, {121, "W1XYZ"}, {122, "Orbit notes"}}) {
      answer.payload.insert(answer.payload.end(), {static_cast<std::uint8_t>(id), 0,
                                                   static_cast<std::uint8_t>(text.size())});
      answer.payload.insert(answer.payload.end(), text.begin(), text.end());
    }
    if (auto engineWindow = platform::findWindow("TAVO:MAIN")) platform::postMessage(*engineWindow, answer);
    return 1;
  });
  ASSERT_TRUE(browser.isRegistered());

  QString to, title;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m) return;
    auto* toLabel = platform::findControl<QLabel>(m, 120);
    if (toLabel && !toLabel->text().isEmpty()) {
      to = toLabel->text();
      title = platform::findControl<QLabel>(m, 122)->text();
      qobject_cast<QDialog*>(m)->reject();
    }
  });
  poll.start();
  // Never hang: the window goes after three seconds whatever came.
  QTimer::singleShot(3000, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  emit w.view().slotDoubleClicked(*slot);
  poll.stop();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(to, "G0ABC");
  EXPECT_EQ(title, "Orbit notes");
  saveSlot(engine, *slot);
}

}  // namespace
}  // namespace corvan::engine::app
