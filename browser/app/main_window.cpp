// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet's main window: construction, placement, start-up and close, and
// the program bus. The toolbar, the list and the commands have files of their own.
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include <corvan/platform/paths.h>
#include <corvan/platform/reaper.h>
#include <corvan/platform/ui.h>
#include <corvan/shared/messages.h>

#include "core/commands.h"
#include "core/message_actions.h"

namespace corvan::browser {

namespace msg = shared::messages;

// Ties the browser's logic to its window, its saved placement and the program bus. The placement
// is read in the constructor, applied by showAsPlaced(), followed through moves and resizes, and
// written back at the first close. closeEvent() and the destructor share m_closed, so that the
// Browser is closed once whichever comes first. Bus messages reach onBusMessage() through
// m_endpoint, which lives until the close.
WindowPlacement WindowPlacement::read(const platform::Profile& ini) {
  WindowPlacement w;
  w.xLeft = ini.getInt("Cabinet", "xLeft", 10);
  w.yTop = ini.getInt("Cabinet", "yTop", 57);
  w.cxWidth = ini.getInt("Cabinet", "cxWidth", 580);
  w.cyHeight = ini.getInt("Cabinet", "cyHeight", 288);
  w.reopen = ini.getInt("Cabinet", "Reopen", 0) == 1;
  return w;
}

// On a screen of 1920 by 1080, xLeft may be 0 to 1910 and yTop 0 to 1070, so a corner of at least
// 10 pixels stays in view. Without a screen the size is 0 by 0 and nothing fits.
bool WindowPlacement::fits(int sw, int sh) const {
  return xLeft >= 0 && yTop >= 0 && cxWidth >= 50 && cyHeight >= 50 && xLeft <= sw - 10 && cxWidth <= sw &&
         yTop <= sh - 10 && cyHeight <= sh;
}

QFont listFontFrom(const platform::Profile& ini) {
  const int size = ini.getInt("Cabinet", "Font Size", 12);
  const int weight = ini.getInt("Cabinet", "Font Type", 400);
  const int pitch = ini.getInt("Cabinet", "Font Pitch", 1);
  const QString name = QString::fromStdString(ini.getString("Cabinet", "Font Name", "Terminal", 31));
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (name.compare(QLatin1String("Terminal"), Qt::CaseInsensitive) != 0 && !name.isEmpty()) f.setFamily(name);
  // Qt wants a pixel size above 0, so 0 or a negative entry becomes 12.
  f.setPixelSize(size > 0 ? size : 12);
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  if (pitch & 1) {
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
  }
  return f;
}

MainWindow::MainWindow(platform::Profile ini, Options options) : m_ini(std::move(ini)) {
  setObjectName(QStringLiteral("Cabinet"));
  setWindowTitle(QStringLiteral("Cabinet"));
  m_browser = std::make_unique<Browser>(m_ini, m_engine, *this, m_clock);
  buildListArea();
  m_font = listFontFrom(m_ini);
  buildToolbar();
  buildScrollBars();
  buildMenu();
  fillViewSelector();

  // Every program started from here is reaped when it ends.
  auto* reaper = new platform::ChildReaper(this);
  connect(reaper, &platform::ChildReaper::ended, this, &MainWindow::programEnded);

  m_placement = WindowPlacement::read(m_ini);
  if (options.registerOnBus) {
    m_endpoint = std::make_unique<platform::BusEndpoint>(
        "Cabinet", windowTitle().toStdString(), [this](const platform::BusMessage& m) { return onBusMessage(m); });
  }
  resize(m_placement.cxWidth, m_placement.cyHeight);
  relayout();
}

MainWindow::~MainWindow() {
  // Covers a window destroyed without ever getting a close event.
  if (!m_closed) m_browser->close();
}

bool MainWindow::start(const std::string& commandLine) { return m_browser->startWith(commandLine); }

void MainWindow::showAsPlaced() {
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
  if (m_placement.fits(screen.width(), screen.height())) {
    move(m_placement.xLeft, m_placement.yTop);
    resize(m_placement.cxWidth, m_placement.cyHeight);
  }
  const bool minimised = platform::startShowState() == platform::ShowState::Minimized ||
                         platform::startShowState() == platform::ShowState::MinNoActive;
  // A minimised start wins over a saved maximised state.
  if (minimised)
    showMinimized();
  else if (m_placement.reopen)
    showMaximized();
  else
    show();
  // The saved size is the outer size: take the window manager's frame off.
  if (!minimised && !m_placement.reopen && windowHandle() && m_placement.fits(screen.width(), screen.height())) {
    // The frame is known only once the window is shown, so this cannot move up. With 4 pixels left
    // and right, a saved width of 580 becomes an inner width of 572.
    const QMargins m = windowHandle()->frameMargins();
    if (!m.isNull())
      resize(m_placement.cxWidth - m.left() - m.right(), m_placement.cyHeight - m.top() - m.bottom());
  }
}

void MainWindow::setTitle(const std::string& title) {
  setWindowTitle(QString::fromStdString(title));
  if (m_endpoint) m_endpoint->setTitle(title);
}

void MainWindow::showWarning(const std::string& text, const std::string& caption) {
  platform::messageBox(caption, text, platform::MB_OK, platform::MB_ICONEXCLAMATION, this);
}

void MainWindow::setBusy(bool busy) {
  // Override cursors stack. One call with false takes them all off, however many calls with true
  // came before.
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  relayout();
  rememberPlacement();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  rememberPlacement();
}

void MainWindow::rememberPlacement() {
  // Keeps the last normal rectangle while the window is minimised or maximised, and the one read
  // from the profile until the window is first shown.
  if (isMinimized() || isMaximized() || !isVisible()) return;
  const QRect r = frameGeometry();
  m_placement.xLeft = r.x();
  m_placement.yTop = r.y();
  m_placement.cxWidth = r.width();
  m_placement.cyHeight = r.height();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!m_closed) {
    // Set before the Browser is closed, so a second close event skips the whole block.
    m_closed = true;
    m_browser->close();
    m_ini.writeInt("Cabinet", "xLeft", m_placement.xLeft);
    m_ini.writeInt("Cabinet", "yTop", m_placement.yTop);
    m_ini.writeInt("Cabinet", "cxWidth", m_placement.cxWidth);
    m_ini.writeInt("Cabinet", "cyHeight", m_placement.cyHeight);
    m_ini.writeInt("Cabinet", "Reopen", isMaximized() ? 1 : 0);
    // From here on no bus message can reach the closed Browser.
    m_endpoint.reset();
  }
  QMainWindow::closeEvent(event);
}

std::int32_t MainWindow::onBusMessage(const platform::BusMessage& m) {
  switch (m.msg) {
    case kShowRunningBrowser:
      if (isMinimized()) showNormal();
      raise();
      activateWindow();
      return 1;
    case platform::WM_CLOSE:
      // Deferred to the event loop because closeEvent() destroys m_endpoint, whose callback is
      // still running here.
      QTimer::singleShot(0, this, [this] { close(); });
      return 0;
    case msg::kFileInformation: {
      const auto texts = m_browser->fileInformationTexts(static_cast<std::uint32_t>(m.lParam));
      if (texts.empty() || !m_browser->hasSatellite()) return 0;
      // The texts go back as a message of their own, with wParam and lParam unchanged; the return
      // value only says whether there was something to send.
      m_engine.post(m_browser->satellite().name, msg::kFileInformation, m.wParam, m.lParam,
                    encodeFileInformation(texts));
      return 1;
    }
    default:
      return m_browser->handleMessage(m.msg, m.wParam, m.lParam, m.payload);
  }
}

}  // namespace corvan::browser
