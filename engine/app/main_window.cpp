// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QMenuBar>

#include <algorithm>
#include <QScreen>

#include <corvan/platform/help.h>
#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/ui.h>

#include "app/dialogs/engine_dialogs.h"
#include "app/first_setup_dialog.h"
#include "app/runtime.h"
#include "config/settings.h"
#include "core/command_ids.h"
#include "core/engine.h"
#include "core/events.h"

namespace corvan::engine::app {

namespace {
// Builds the main window and stands between the engine and Qt: as sink it hands reports to the
// view, as host it carries out requests for menus, dialogs, title and closing. Menu actions go the
// other way, through command to onCommand, except for two items the window handles itself. Font
// and placement are kept in one profile section, read when the window is set up and written on a
// font choice or on destruction. Closing takes two passes: closeEvent at first only tells the
// engine, and destroyWindow later closes for good.
constexpr const char* kTavo = "TAVO";
}

MainWindow::MainWindow() {
  setObjectName(kWindowClass);
  setWindowTitle(kTavo);
  m_view = new EngineView(this);
  setCentralWidget(m_view);
  // The runtime gets this window as both sink and host, and the sink methods use m_view unchecked,
  // so the view must exist first.
  m_runtime = std::make_unique<EngineRuntime>(*this, *this, this);
  buildMenus();
  m_view->setLogFont(fontFromSettings());

  connect(m_runtime.get(), &EngineRuntime::activateRequested, this, [this] {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
  });
  // The handlers below keep this reference, so m_runtime must not be replaced while the view can
  // still send signals.
  Engine& engine = m_runtime->engine();
  connect(m_view, &EngineView::slotDoubleClicked, this, [this, &engine](int slot) {
    if (engine.reception.slotHoldsFile(engine, slot))
      openDialog(dialog_id::kFileInformation, static_cast<std::uint32_t>(slot));
  });
  connect(m_view, &EngineView::uploadIndicatorDoubleClicked, this,
          [this] { openDialog(dialog_id::kUploadStatus); });
  connect(m_view, &EngineView::fileLineDoubleClicked, this, [this](quint32 number, const QString& line) {
    openDialog(dialog_id::kSetState, number, line.toLatin1().toStdString());
  });
  connect(m_view, &EngineView::rightClicked, this, [this, &engine] {
    if (engine.core.sessionOpen) openDialog(dialog_id::kTemporarySettings);
  });
}

// Defaulted here and not in the header, because unique_ptr needs the complete EngineRuntime to
// delete it and the header only declares the name.
MainWindow::~MainWindow() = default;

QAction* MainWindow::action(int id) const {
  // Uses find, since operator[] would add a null entry for an unknown id.
  auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

// Creates one action for each command id and records it in m_actions, through which the other
// methods reach it. Actions that are looked up by id must therefore be added before any line that
// uses them.
void MainWindow::buildMenus() {
  struct Item {
    int id;
    const char* text;
    QKeySequence key;
    bool checkable;
  };
  auto add = [this](QMenu* menu, const Item& item) {
    QAction* a = menu->addAction(QString::fromLatin1(item.text));
    platform::setCommandId(a, item.id);
    a->setData(item.id);
    a->setObjectName(QStringLiteral("id%1").arg(item.id));
    if (!item.key.isEmpty()) a->setShortcut(item.key);
    a->setCheckable(item.checkable);
    // The id is captured by value: the Item is a temporary that is gone when the action is
    // triggered.
    connect(a, &QAction::triggered, this, [this, id = item.id] { command(id); });
    m_actions[item.id] = a;
  };
  QMenu* file = menuBar()->addMenu("&File");
  add(file, {command_id::kSatellite, "Sate&llite", {}, false});
  add(file, {command_id::kDirectory, "&Directory", {}, false});
  add(file, {command_id::kSendMsg, "Send &Msg", {}, false});
  add(file, {command_id::kFill, "F&ill", {}, false});
  file->addSeparator();
  add(file, {command_id::kExit, "E&xit", {}, false});
  QMenu* setup = menuBar()->addMenu("&Setup");
  add(setup, {command_id::kTncSettings, "&TNC Settings", {}, false});
  add(setup, {command_id::kGeneralOptions, "&General Options", {}, false});
  add(setup, {command_id::kBroadcastOptions, "&Broadcast Options", {}, false});
  add(setup, {command_id::kTemporarySettings, "Tem&porary Settings\tALT-T", QKeySequence(Qt::ALT | Qt::Key_T), false});
  add(setup, {command_id::kScreenFont, "Screen &Font", {}, false});
  // Only while there is no configuration yet.
  add(setup, {command_id::kFirstSetup, "First &Set-up...", {}, false});
  m_actions[command_id::kFirstSetup]->setVisible(!platform::findNoCase(platform::configDir(), "CORVAN.INI"));
  QMenu* logs = menuBar()->addMenu("&Log");
  add(logs, {command_id::kLogKiss, "Log &KISS", {}, true});
  add(logs, {command_id::kLogTelemetry, "Log &Telemetry", {}, true});
  QMenu* help = menuBar()->addMenu("&Help");
  add(help, {command_id::kHelpIndex, "&Index\tF1", QKeySequence(Qt::Key_F1), false});
  add(help, {command_id::kProcedures, "&Procedures", {}, false});
  add(help, {command_id::kInformation, "I&nformation", {}, false});
  help->addSeparator();
  add(help, {command_id::kAbout, "&About", {}, false});
  // The shortcut text is Qt's; the item text keeps the suite's tab part only for Alt+T.
  m_actions[command_id::kTemporarySettings]->setText("Tem&porary Settings");
  // F1 is already set as the action's shortcut, so the tab part of the text is dropped.
  m_actions[command_id::kHelpIndex]->setText("&Index");
  // Session items start disabled. This has to follow the add calls, since ids without an action
  // are skipped.
  enableSessionMenus(false);
}

// First Set-up and Screen Font are handled by the window and return early; every other id goes to
// the engine's onCommand.
void MainWindow::command(int id) {
  if (id == command_id::kFirstSetup) {
    firstSetup();
    return;
  }
  if (id == command_id::kScreenFont) {
    // This path does not reach onCommand, so the activity time is set here.
    m_runtime->engine().core.lastActivity = static_cast<std::int32_t>(m_runtime->engine().now());
    chooseFont();
    return;
  }
  onCommand(m_runtime->engine(), id);
}

void MainWindow::firstSetup() {
  FirstSetupDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  m_actions[command_id::kFirstSetup]->setVisible(false);
  // The callsign of the new configuration is the station's from now on.
  Engine& engine = m_runtime->engine();
  // Reads the new file into the running settings first, because the callsign used next comes from
  // them.
  loadGeneralSettings(engine.ini, engine.settings);
  if (!engine.requests.setOwnCallsign(engine, engine.settings.callsign) ||
      shared::encodeAddress(engine.settings.callsign, engine.ax25.own) != 0)
    engine.log(kRed, "Error setting MYCALL");
  engine.log(kBlue, "Configuration written: choose the satellite with File, Satellite");
}

QFont MainWindow::fontFromSettings() const {
  const platform::Profile ini = platform::corvanIni();
  const int size = ini.getInt(kTavo, "Font Size", 12);
  const int weight = ini.getInt(kTavo, "Font Type", 400);
  const int pitch = ini.getInt(kTavo, "Font Pitch", 1);
  const QString name = QString::fromStdString(ini.getString(kTavo, "Font Name", "Terminal", 30));
  QFont f(name);
  // "Terminal" and other faces this system lacks: the system's fixed font.
  if (!QFontInfo(f).exactMatch() && QFontInfo(f).family().compare(name, Qt::CaseInsensitive) != 0)
    f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Qt does not accept a pixel size of zero or less, so such a stored value falls back to 12.
  f.setPixelSize(size > 0 ? size : 12);
  // Keeps a damaged value within the usual weights: a stored 0 becomes 100, a stored 1000 becomes
  // 900.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  // Only the low two bits tell the pitch: 49 & 3 is 1, fixed; 34 & 3 is 2, not fixed. chooseFont
  // writes plain 1 or 0.
  f.setFixedPitch((pitch & 3) == 1);
  return f;
}

void MainWindow::chooseFont() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, m_view->logFont(), this, "Screen Font", QFontDialog::MonospacedFonts);
  if (ok) {
    QFont f = chosen;
    // A font set in points reports a pixel size of -1; QFontInfo then gives the size really used.
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // A choice of 20 pixels is thus stored and shown as 16.
    px = std::clamp(px, 8, 16);
    f.setPixelSize(px);
    platform::Profile ini = platform::corvanIni();
    ini.writeInt(kTavo, "Font Size", px);
    ini.writeInt(kTavo, "Font Type", static_cast<int>(f.weight()));
    ini.writeInt(kTavo, "Font Pitch", f.fixedPitch() ? 1 : 0);
    // Cut to 30 characters, the same number that fontFromSettings passes when it reads the name.
    ini.writeString(kTavo, "Font Name", f.family().left(30).toStdString());
    m_view->setLogFont(f);
  }
  m_view->update();
}

void MainWindow::applyPlacement() {
  const platform::Profile ini = platform::corvanIni();
  const int x = ini.getInt(kTavo, "xLeft", 10);
  const int y = ini.getInt(kTavo, "yTop", 57);
  // Without a saved size the window opens where every pane has room (the
  // old default of 580 x 288 leaves no room for the monitor log).
  const QSize room = m_view->roomForEveryPane() + QSize(0, menuBar()->sizeHint().height());
  // The larger of the old default and the needed room: with 700 pixels needed the default width is
  // 700, with 400 it is 580.
  const int cx = ini.getInt(kTavo, "cxWidth", std::max(580, room.width()));
  const int cy = ini.getInt(kTavo, "cyHeight", std::max(288, room.height()));
  // Read before the placement is checked, so the window reopens maximised even when the stored
  // position is rejected.
  m_reopenMaximised = ini.getInt(kTavo, "Reopen", 0) == 1;
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
  const int sw = screen.width(), sh = screen.height();
  // At least 10 pixels must lie on the screen: with a width of 1920, x = 1910 passes and 1911 does
  // not. Without a primary screen sw and sh are 0, so every stored placement counts as invalid.
  const bool invalid = x < 0 || y < 0 || cx < 50 || cy < 50 || x > sw - 10 || cx > sw || y > sh - 10 || cy > sh;
  if (invalid) {
    // The window system's default place, a size where every pane shows.
    resize(std::max(580, room.width()), std::max(288, room.height()));
    return;
  }
  move(x, y);
  resize(cx, cy);
  // Set only for an accepted placement; start takes an invalid size as the sign to leave the
  // window as it is.
  m_frameSize = QSize(cx, cy);
}

void MainWindow::savePlacement() {
  platform::Profile ini = platform::corvanIni();
  const Engine& engine = m_runtime->engine();
  // The "use default" mark is not written out; the file gets 10 and 57, the main window's own
  // defaults.
  ini.writeInt(kTavo, "Upload xLeft", engine.settings.uploadXLeft == kUseDefault ? 10 : engine.settings.uploadXLeft);
  ini.writeInt(kTavo, "Upload yTop", engine.settings.uploadYTop == kUseDefault ? 57 : engine.settings.uploadYTop);
  const bool maximised = isMaximized();
  // While maximised, the last normal placement stays in the file, so that the window can return to
  // it.
  if (!maximised) {
    ini.writeInt(kTavo, "xLeft", frameGeometry().x());
    ini.writeInt(kTavo, "yTop", frameGeometry().y());
    ini.writeInt(kTavo, "cxWidth", frameGeometry().width());
    ini.writeInt(kTavo, "cyHeight", frameGeometry().height());
  }
  ini.writeInt(kTavo, "Reopen", maximised ? 1 : 0);
}

// applyPlacement must run first: it sets m_reopenMaximised and m_frameSize, which decide below how
// the window is shown.
void MainWindow::start(const std::string& commandLine) {
  applyPlacement();
  m_view->setOwnCallsign(platform::corvanIni().getString("Station", "Callsign", "", 10));
  m_runtime->catchTerminationSignals();
  m_runtime->start(commandLine);
  if (m_reopenMaximised) {
    showMaximized();
  } else {
    // A stored 800 x 600 with a frame adding 10 x 40 ends as a client area of 790 x 560.
    // savePlacement stores the size with the frame, so the window does not grow from run to run.
    show();
    // The stored size includes the frame, which is known once shown.
    if (m_frameSize.isValid())
      resize(m_frameSize - (frameGeometry().size() - geometry().size()));
  }
}

void MainWindow::log(Colour colour, std::string_view text) { m_view->addLogLine(colour, text); }
void MainWindow::monitor(std::string_view text) { m_view->addMonitorText(text); }
void MainWindow::status(StatusPane pane, std::string_view text) { m_view->setStatus(pane, text); }
void MainWindow::slotPane(int index, std::string_view text) { m_view->setSlotText(index, text); }

void MainWindow::setTitle(std::string_view title) {
  const QString t = QString::fromLatin1(title.data(), static_cast<int>(title.size()));
  setWindowTitle(t);
  m_runtime->setTitle(std::string(title));
}

void MainWindow::enableSessionMenus(bool enabled) {
  for (int id : command_id::kSessionItems)
    if (QAction* a = action(id)) a->setEnabled(enabled);
}

void MainWindow::checkMenuItem(int id, bool checked) {
  if (QAction* a = action(id)) a->setChecked(checked);
}

void MainWindow::postClose() { m_runtime->postClose(); }

// The order matters: the placement is saved while the window still has its geometry, and
// m_destroying is set before close(), or closeEvent would ignore the event and call onClose again.
void MainWindow::destroyWindow() {
  onDestroy(m_runtime->engine());
  savePlacement();
  m_destroying = true;
  close();
}

void MainWindow::messageBox(std::string_view caption, std::string_view text) {
  platform::messageBox(caption, text, platform::MB_OK, platform::MB_ICONEXCLAMATION, this);
}

bool MainWindow::askOkCancel(std::string_view caption, std::string_view text) {
  return platform::messageBox(caption, text, platform::MB_OKCANCEL, platform::MB_ICONQUESTION, this) ==
         platform::IDOK;
}

void MainWindow::openDialog(int dialogId, std::uint32_t number, std::string_view text) {
  dialogs::openEngineDialog(m_runtime->engine(), this, dialogId, number, text);
}

void MainWindow::showHelp(int context) {
  // Created on first use and then kept, so later calls reuse the same help window.
  if (!m_help) m_help = new platform::HelpWindow(this);
  m_help->setWindowFlag(Qt::Window);
  // A context that cannot be shown leaves the help window as it was.
  if (m_help->showContext(context, dialogs::helpPageFor(context))) {
    m_help->show();
    m_help->raise();
  }
}

void MainWindow::beep(bool) { QApplication::beep(); }

void MainWindow::portOpened(platform::CommPort& port) { m_runtime->attachPort(port); }
void MainWindow::portClosing(platform::CommPort&) { m_runtime->detachPort(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // Second pass, from destroyWindow: the engine has already been through onDestroy, so the window
  // may really close.
  if (m_destroying) {
    event->accept();
    return;
  }
  // WM_CLOSE: the engine ends the session and shuts the TNC down; timer 111
  // destroys the window when the port has closed.
  event->ignore();
  onClose(m_runtime->engine());
}

}  // namespace corvan::engine::app
