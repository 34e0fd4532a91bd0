// SPDX-License-Identifier: GPL-3.0-or-later
// The main window offscreen: menu ids and grayed items, title, logs, the
// placement keys, the single instance and the close through the engine.
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <corvan/platform/profile.h>
#include <corvan/platform/ui.h>

#include "../harness/child_processes.h"
#include "app/engine_view.h"
#include "app/main_window.h"
#include "app/runtime.h"
#include "core/command_ids.h"
#include "window_home.h"

namespace corvan::engine::app {
namespace {

// Builds a real main window on a scratch home folder and checks what a user would see, then what
// is left in CORVAN.INI and on disk. The usual path is writeIni, then a MainWindow, then start
// with a satellite's name, so the configuration has to be on disk before the window is built.
// Replies that come through the event loop arrive only while a test pumps it, either with spin or
// with a loop of its own. One test drives an EngineView alone, without configuration or session.
class MainWindowTest : public test::WindowHomeTest {
 protected:
  void SetUp() override {
    makeHome("/tmp/cvw-XXXXXX");
    // A fatal assertion in a helper leaves only that helper, so the fixture has to stop here
    // itself before it uses m_root.
    if (HasFatalFailure()) return;
    std::filesystem::create_directories(m_root / "sat");
  }
  // The caller's text comes last, so it can add keys to [TAVO] and also open sections of its own,
  // as the test with [Programs] does. Each call replaces the whole file, and the temporary stream
  // has closed it when the call returns.
  void writeIni(const std::string& tavo) {
    std::ofstream(m_root / "CORVAN.INI")
        << "[General]\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=G0ABC\n"
           "[Satellite 1]\nName=SAT\nSatellite Directory="
        << (m_root / "sat").string()
        << "\nComms Setting=Radio\nBBS Callsign=SAT1-12\nBdcst Callsign=SAT1-11\nRun Postie=0\n"
           "[Comms 1]\nName=Radio\n[Ports]\nCOM1="
        << (m_root / "no-such-tty").string() << "\n[TAVO]\n"
        << tavo;
  }
  // Keeps handling events until the time is up, so timers and queued signals still run; a plain
  // sleep would hold them back.
  static void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
};

TEST_F(MainWindowTest, MenuCarriesTheCommandIdsAndGraysSessionItems) {
  writeIni("");
  MainWindow w;
  EXPECT_EQ(w.windowTitle(), "TAVO");
  // Each id must lead to one and the same action by three ways: the window's own lookup, the
  // action's data and object name, and the platform's search.
  const int all[] = {104, 105, 108, 110, 111, 113, 116, 117, 118, 120, 133, 134, 901, 904, 905, 999};
  for (int id : all) {
    QAction* a = w.action(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_EQ(a->data().toInt(), id);
    EXPECT_EQ(a->objectName(), QStringLiteral("id%1").arg(id));
    EXPECT_EQ(platform::findAction(&w, id), a) << id;
  }
  // The window exists but start has not run, so the items that need a session are gray while
  // setup, help and exit style items stay usable.
  for (int id : command_id::kSessionItems) EXPECT_FALSE(w.action(id)->isEnabled()) << id;
  for (int id : {113, 118, 108, 901, 904, 999}) EXPECT_TRUE(w.action(id)->isEnabled()) << id;
  EXPECT_EQ(w.action(134)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_T));
  EXPECT_EQ(w.action(901)->shortcut(), QKeySequence(Qt::Key_F1));

  // The status row's texts before anything reports.
  EXPECT_EQ(w.view().status(StatusPane::Directory), "Dir <Up to Date>");
  EXPECT_EQ(w.view().status(StatusPane::AutoRequest), "Auto Idle");
  EXPECT_EQ(w.view().status(StatusPane::Efficiency), "0%");

  // The argument is in lower case and the INI says SAT; the title has to show SAT.
  w.start("sat");
  EXPECT_EQ(w.windowTitle(), "TAVO [SAT]");
  for (int id : command_id::kSessionItems) EXPECT_TRUE(w.action(id)->isEnabled()) << id;
  // The port could not be opened: the session runs on and says so in red.
  bool red = false;
  // Looks through the whole log, because the position of the message among the other start lines
  // is not part of the test.
  for (std::size_t k = 0; k < w.view().messageLog().size(); ++k) {
    const LogLine& l = w.view().messageLog().newest(k);
    if (l.text == "Unable to initialise communications port.") red = l.colour == kRed;
  }
  EXPECT_TRUE(red);
  EXPECT_EQ(w.view().status(StatusPane::TncBytes), "T:0");
}

TEST_F(MainWindowTest, MissingCommsSectionIsAMessageBoxOfTheSuitesHost) {
  writeIni("");
  std::ofstream(m_root / "CORVAN.INI", std::ios::app) << "[Satellite 1]\n";
  // Point the satellite at a comms name nobody has.
  std::string ini;
  {
    // The block closes the reading stream before the same file is truncated and written again.
    std::ifstream in(m_root / "CORVAN.INI");
    ini.assign(std::istreambuf_iterator<char>(in), {});
  }
  // 19 is the length of "Comms Setting=Radio". The key "Comms Settings=1" in [General] cannot
  // match, since an s follows there instead of the equals sign.
  ini.replace(ini.find("Comms Setting=Radio"), 19, "Comms Setting=Nowhere");
  std::ofstream(m_root / "CORVAN.INI", std::ios::trunc) << ini;
  // The host has to be in place before start, so that the box is recorded in boxes. It is declared
  // before the scope that refers to it and so outlives it.
  platform::ScriptedMessageBoxHost boxes;
  platform::ScopedMessageBoxHost scope(boxes);
  MainWindow w;
  w.start("SAT");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "TAVO Error");
  // The style also carries other bits, so only the icon part is compared.
  EXPECT_EQ(boxes.shown()[0].style & platform::MB_ICONMASK, platform::MB_ICONEXCLAMATION);
}

TEST_F(MainWindowTest, DoubleClicksOnTheViewNameTheirTarget) {
  EngineView view;
  view.resize(800, 500);
  view.show();
  // The ring has wrapped; the directory line is the fifth from the bottom.
  for (int i = 0; i < 30; ++i) view.addLogLine(kBlack, "line");
  view.addLogLine(kGreen, "    1A2B   T 4:12:00    F 100   TITLE");
  // Four newer lines put the directory line fifth from the bottom, which the click position below
  // relies on.
  for (int i = 0; i < 4; ++i) view.addLogLine(kBlack, "line");
  const Rect log = view.layout().messageLog;
  const int H = view.lineHeight();
  QSignalSpy lines(&view, &EngineView::fileLineDoubleClicked);
  // The underscore keeps the name clear of Qt's slots macro.
  QSignalSpy slots_(&view, &EngineView::slotDoubleClicked);
  // Four line heights up skip the newer rows and another half hits the middle of the wanted one.
  // With a height of 16 that is 72 above the bottom, in a row reaching from 64 to 80.
  QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(log.left + 10, log.bottom - 4 * H - H / 2));
  ASSERT_EQ(lines.count(), 1);
  // The number in the log line is read as hexadecimal.
  EXPECT_EQ(lines.at(0).at(0).toUInt(), 0x1A2Bu);
  // Another row holds no file number.
  QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(log.left + 10, log.bottom - H / 2));
  // The spy counts from its creation, so an unchanged 1 means that this click sent nothing.
  EXPECT_EQ(lines.count(), 1);
  const Rect slot = view.layout().slotPanes[0];
  QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(slot.left + 2, slot.top + 2));
  ASSERT_EQ(slots_.count(), 1);
  EXPECT_EQ(slots_.at(0).at(0).toInt(), 0);
}

TEST_F(MainWindowTest, WithoutASavedSizeEveryPaneHasRoom) {
  // Runs once without placement keys and once with a width of 40, which is too narrow to be taken
  // over.
  for (const char* placement : {"", "xLeft=30\nyTop=40\ncxWidth=40\ncyHeight=300\n"}) {
    writeIni(placement);
    MainWindow w;
    w.start("");
    spin(50);
    const WindowLayout& l = w.view().layout();
    EXPECT_FALSE(l.monitorLog.empty()) << placement;
    EXPECT_GE(l.monitorLog.bottom - l.monitorLog.top, 5 * l.lineHeight) << placement;
    for (const Rect& slot : l.slotPanes) EXPECT_FALSE(slot.empty()) << placement;
    EXPECT_FALSE(l.messageLog.empty()) << placement;
    // The status row's last pane ends before the upload indicator.
    EXPECT_LT(l.status[kPaneF].right, l.status[kPaneUpload].left) << placement;
  }
}

TEST_F(MainWindowTest, PlacementKeysAndTheirFallBack) {
  writeIni("xLeft=30\nyTop=40\ncxWidth=600\ncyHeight=300\n");
  {
    // The block ends the first window before the INI is rewritten for the second.
    MainWindow w;
    w.start("");
    EXPECT_EQ(w.frameGeometry().width(), 600);
    EXPECT_EQ(w.frameGeometry().height(), 300);
  }
  writeIni("xLeft=30\nyTop=40\ncxWidth=40\ncyHeight=300\n");
  MainWindow w;
  w.start("");
  // Only the refusal of 40 is fixed here, not the width used in its place.
  EXPECT_NE(w.frameGeometry().width(), 40);
}

TEST_F(MainWindowTest, SecondStartBringsTheFirstToTheFront) {
  writeIni("");
  MainWindow w;
  w.start("");
  QSignalSpy spy(&w.runtime(), &EngineRuntime::activateRequested);
  // The call is made in the same process, with w as the running instance. The signal needs the
  // event loop, so the loop below pumps for up to 3 seconds and stops at the first arrival.
  EXPECT_TRUE(handOverToRunningInstance());
  QElapsedTimer t;
  t.start();
  while (spy.count() == 0 && t.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(MainWindowTest, CloseRunsThroughTheEngineAndSavesThePlacement) {
  writeIni("xLeft=30\nyTop=40\ncxWidth=600\ncyHeight=300\n");
  MainWindow w;
  w.start("SAT");
  w.close();
  // The close waits for the engine's timer 111.
  EXPECT_TRUE(w.isVisible());
  spin(1500);
  EXPECT_FALSE(w.isVisible());
  const platform::Profile ini(m_root / "CORVAN.INI");
  // The width was in the INI before, so this shows that it survived the close. The next two keys
  // were not, so they show that something was saved.
  EXPECT_EQ(ini.getInt("TAVO", "cxWidth", 0), 600);
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(ini.getInt("TAVO", "Reopen", -1), 0);
  EXPECT_TRUE(ini.hasKey("TAVO", "Upload xLeft"));
}

TEST_F(MainWindowTest, StartedProgramsAreReapedWhenTheyEnd) {
  const auto script = m_root / "started.sh";
  // The shell puts its own process id into the file name, so two runs leave two files, such as
  // started.sh.501 and started.sh.502.
  std::ofstream(script) << "touch \"$0.$$\"\n";
  writeIni("x=1\n[Programs]\nCABINET=/bin/sh " + script.string() + "\nQUILL=/bin/sh " + script.string() + "\n");
  MainWindow w;
  w.start("SAT");
  w.action(command_id::kDirectory)->trigger();
  w.action(command_id::kSendMsg)->trigger();
  // The dot at the end of the prefix keeps the script itself, started.sh, out of the count.
  auto started = [&] {
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(m_root))
      n += f.path().filename().string().rfind("started.sh.", 0) == 0;
    return n;
  };
  QElapsedTimer t;
  t.start();
  while (started() < 2 && t.elapsed() < 10000) spin(20);
  // Had nothing started, the check for leftover children would pass without proving anything.
  ASSERT_EQ(started(), 2);
  // The callback keeps the event loop running during the wait, so the application can notice that
  // its children ended.
  EXPECT_TRUE(corvan::testing::noChildrenWithin(std::chrono::seconds(10), [] { spin(20); }))
      << corvan::testing::childProcesses(true) << " programs left unreaped";
}

TEST_F(MainWindowTest, WithoutAConfigurationTheSetupMenuWritesTheFirstOne) {
  {
    // Counter-check: with a configuration present the setup item is hidden.
    writeIni("");
    MainWindow configured;
    EXPECT_FALSE(configured.action(command_id::kFirstSetup)->isVisible());
  }
  std::filesystem::remove(m_root / "CORVAN.INI");
  MainWindow w;
  QAction* setup = w.action(command_id::kFirstSetup);
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->isVisible());
  // A bad callsign is refused in the dialog; a good set of answers writes
  // the file.
  std::string problem;
  // Queued before the trigger because the modal dialog holds trigger() until it closes; the lambda
  // then runs inside the dialog's own event loop. The locals it captures by reference are still
  // alive for that reason.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    auto field = [d](const char* name) { return d->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    field("callsign")->setText("TOOLONG7");
    field("folder")->setText(QString::fromStdString((m_root / "data").string()));
    // In the same thread this runs accept at once, so the label can be read on the next line. The
    // refusal leaves the dialog open for the second try.
    QMetaObject::invokeMethod(d, "accept");
    problem = d->findChild<QLabel*>("problem")->text().toStdString();
    field("callsign")->setText("n0call");
    QMetaObject::invokeMethod(d, "accept");
  });
  setup->trigger();
  EXPECT_NE(problem.find("not a callsign"), std::string::npos) << problem;
  const platform::Profile ini(m_root / "CORVAN.INI");
  // Typed as n0call and stored in capitals.
  EXPECT_EQ(ini.getString("Station", "Callsign", "", 10), "N0CALL");
  EXPECT_EQ(ini.getString("Satellite 1", "Name", "", 11), "PACSIM");
  EXPECT_TRUE(std::filesystem::is_directory(m_root / "data" / "PACSIM"));
  EXPECT_FALSE(setup->isVisible());
  EXPECT_EQ(w.runtime().engine().settings.callsign, "N0CALL") << "the station's callsign from now on";
}

}  // namespace
}  // namespace corvan::engine::app
