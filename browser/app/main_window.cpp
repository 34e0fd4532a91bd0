#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include <corvan/platform/help.h>
#include <corvan/platform/launch.h>
#include <corvan/platform/paths.h>
#include <corvan/platform/ui.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

#include "app/dialogs.h"
#include "app/directory_printer.h"
#include "button_pictures.h"
#include "core/commands.h"
#include "core/dialog_texts.h"
#include "core/message_actions.h"

namespace corvan::browser {

namespace msg = shared::messages;

// The toolbar's Help button opens the browser's page of the help file.
constexpr int kCabinetHelpContext = 504;
// String 1 of the about box.
constexpr const char* kCabinetVersion = "Version 0.99";

// The client area: paints the header and the lines, takes keys and clicks.
class ListArea : public QWidget {
 public:
  explicit ListArea(MainWindow* w) : QWidget(w), m_window(w) {
    setObjectName(QStringLiteral("listArea"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    m_window->paintList(p);
  }
  void keyPressEvent(QKeyEvent* e) override { m_window->keyDown(e); }
  void mousePressEvent(QMouseEvent* e) override { m_window->mouseDown(e, false); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { m_window->mouseDown(e, true); }

 private:
  MainWindow* m_window;
};

WindowPlacement WindowPlacement::read(const platform::Profile& ini) {
  WindowPlacement w;
  w.xLeft = ini.getInt("Cabinet", "xLeft", 10);
  w.yTop = ini.getInt("Cabinet", "yTop", 57);
  w.cxWidth = ini.getInt("Cabinet", "cxWidth", 580);
  w.cyHeight = ini.getInt("Cabinet", "cyHeight", 288);
  w.reopen = ini.getInt("Cabinet", "Reopen", 0) == 1;
  return w;
}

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
  m_area = new ListArea(this);
  setCentralWidget(m_area);
  m_font = listFontFrom(m_ini);
  buildToolbar();
  m_vbar = new QScrollBar(Qt::Vertical, m_area);
  m_vbar->setObjectName(QStringLiteral("verticalBar"));
  m_hbar = new QScrollBar(Qt::Horizontal, m_area);
  m_hbar->setObjectName(QStringLiteral("horizontalBar"));
  m_vbar->setFocusPolicy(Qt::NoFocus);
  m_hbar->setFocusPolicy(Qt::NoFocus);
  connect(m_vbar, &QScrollBar::actionTriggered, this, [this](int action) {
    const int old = m_cursor.selected;
    Redraw r = Redraw::None;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: r = m_cursor.lineDown(); break;
      case QAbstractSlider::SliderSingleStepSub: r = m_cursor.lineUp(); break;
      case QAbstractSlider::SliderPageStepAdd: r = m_cursor.pageDown(); break;
      case QAbstractSlider::SliderPageStepSub: r = m_cursor.pageUp(); break;
      case QAbstractSlider::SliderToMinimum: r = m_cursor.home(); break;
      case QAbstractSlider::SliderToMaximum: r = m_cursor.end(); break;
      case QAbstractSlider::SliderMove: r = m_cursor.dragTo(m_vbar->sliderPosition()); break;
      default: break;
    }
    // The list decides where the bar stands, not the bar's own step.
    m_vbar->setSliderPosition(m_cursor.selected);
    if (r != Redraw::None) applyMove(r, old);
  });
  connect(m_hbar, &QScrollBar::actionTriggered, this, [this](int action) {
    bool changed = false;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: changed = m_cursor.shiftBy(1); break;
      case QAbstractSlider::SliderSingleStepSub: changed = m_cursor.shiftBy(-1); break;
      case QAbstractSlider::SliderPageStepAdd: changed = m_cursor.shiftBy(m_cursor.pageColumns()); break;
      case QAbstractSlider::SliderPageStepSub: changed = m_cursor.shiftBy(-m_cursor.pageColumns()); break;
      case QAbstractSlider::SliderMove: changed = m_cursor.shiftBy(m_hbar->sliderPosition() - m_cursor.shift); break;
      default: break;
    }
    m_hbar->setSliderPosition(m_cursor.shift);
    if (changed) m_area->update();
  });
  buildMenu();

  // The fixed views, then the operator's own from CABINET.EQN.
  for (auto name : kFixedViewNames) {
    const QString text = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    int at = 0;
    while (at < m_views->count() && m_views->itemText(at).compare(text, Qt::CaseInsensitive) <= 0) ++at;
    m_views->insertItem(at, text);
  }
  auto eqn = loadEquationViews(platform::fromStoredPath(m_browser->config().corvanDirectory));
  for (const auto& v : eqn.views) {
    const QString text = QString::fromStdString(v.name);
    int at = 0;
    while (at < m_views->count() && m_views->itemText(at).compare(text, Qt::CaseInsensitive) <= 0) ++at;
    m_views->insertItem(at, text);
  }
  m_equationViews = std::move(eqn.views);
  m_views->setCurrentIndex(-1);
  if (eqn.unmatchedClose) setTitle("No brackets");

  m_placement = WindowPlacement::read(m_ini);
  if (options.registerOnBus) {
    m_endpoint = std::make_unique<platform::BusEndpoint>(
        "Cabinet", windowTitle().toStdString(), [this](const platform::BusMessage& m) { return onBusMessage(m); });
  }
  resize(m_placement.cxWidth, m_placement.cyHeight);
  relayout();
}

MainWindow::~MainWindow() {
  if (!m_closed) m_browser->close();
}

QWidget* MainWindow::listArea() const { return m_area; }

void MainWindow::buildToolbar() {
  using shared::ToolbarButtonRecord;
  struct ButtonPlace {
    int command, x, b0, b1, b2, pressed;
  };
  // Seven status buttons (cycle 0/1, start idle in state 2), then push buttons.
  static const ButtonPlace kStatus[] = {{cmd::kPriority, 220, 5, 6, 19, 6}, {cmd::kAuto, 245, 7, 8, 20, 8},
                                 {cmd::kAuto1, 270, 27, 28, 33, 28}, {cmd::kAuto2, 295, 29, 30, 34, 30},
                                 {cmd::kAuto3, 320, 31, 32, 35, 32}, {cmd::kGrab, 345, 9, 10, 21, 10},
                                 {cmd::kNever, 370, 11, 12, 22, 12}};
  static const ButtonPlace kPush[] = {{cmd::kSend, 405, 1, 0, 0, 2},          {cmd::kView, 440, 3, 0, 0, 4},
                               {cmd::kReply, 465, 15, 0, 0, 16},       {cmd::kSaveMessage, 490, 17, 0, 0, 18},
                               {cmd::kDelete, 515, 13, 0, 0, 14},      {cmd::kCustomSearch, 550, 25, 0, 0, 26},
                               {cmd::kHelpContext, 585, 23, 0, 0, 24}};
  std::vector<ToolbarButtonRecord> buttons;
  for (const auto& s : kStatus) {
    ToolbarButtonRecord r;
    r.commandId = s.command;
    r.x = s.x;
    r.y = 6;
    r.state = 2;
    r.cycleCount = 2;
    r.states[0] = buttonPicture(s.b0);
    r.states[1] = buttonPicture(s.b1);
    r.states[2] = buttonPicture(s.b2);
    r.pressed = buttonPicture(s.pressed);
    buttons.push_back(r);
  }
  for (const auto& s : kPush) {
    ToolbarButtonRecord r;
    r.commandId = s.command;
    r.x = s.x;
    r.y = 6;
    r.state = 0;
    r.cycleCount = 1;
    r.states[0] = buttonPicture(s.b0);
    r.pressed = buttonPicture(s.pressed);
    buttons.push_back(r);
  }
  m_toolbar = new shared::Toolbar(m_area, QSize(width(), kToolbarHeight), cmd::kToolbarId, std::move(buttons));
  m_views = new QComboBox(m_toolbar);
  m_views->setObjectName(QStringLiteral("id%1").arg(cmd::kViewSelectorId));
  m_views->setGeometry(10, 6, 200, 24);
  m_views->setMaxVisibleItems(320 / 20);
  m_views->setEnabled(false);
  m_views->setFocusPolicy(Qt::NoFocus);
  connect(m_views, &QComboBox::activated, m_toolbar,
          [this](int) { m_toolbar->passCommand(cmd::kViewSelectorId, cmd::kSelectionChanged, m_views); });
  connect(m_toolbar, &shared::Toolbar::command, this, [this](int id, int code, QWidget*) {
    if (id == cmd::kViewSelectorId) {
      if (code == cmd::kSelectionChanged) viewChosenBySelector();
      return;
    }
    runCommand(id);
  });
}

void MainWindow::buildMenu() {
  auto add = [this](QMenu* menu, int id, const char* text, bool grayed = false) {
    auto* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(QStringLiteral("id%1").arg(id));
    platform::setCommandId(a, id);
    a->setEnabled(!grayed);
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    if (!grayed) m_actions[id] = a;
    return a;
  };
  auto* file = menuBar()->addMenu(QStringLiteral("&File"));
  add(file, cmd::kSaveMessage, "&Save Message", true);
  add(file, cmd::kPrint, "&Print Message", true);
  add(file, cmd::kPrint, "Print &Directory");
  add(file, cmd::kPrinterSetup, "P&rinter setup...", true);
  add(file, cmd::kExit, "E&xit");
  auto* setup = menuBar()->addMenu(QStringLiteral("&Setup"));
  add(setup, cmd::kGeneralSetup, "&General Setup");
  add(setup, cmd::kSelectFont, "Select &Font");
  auto* search = menuBar()->addMenu(QStringLiteral("S&earch"));
  search->setTitle(QStringLiteral("Search"));
  add(search, cmd::kFindByNumber, "&Find by number");
  add(search, cmd::kCustomSearch, "Custom &search");
  auto* message = menuBar()->addMenu(QStringLiteral("&Message"));
  add(message, cmd::kView, "&View\tALT-V");
  add(message, cmd::kDelete, "&Delete\tDel");
  add(message, cmd::kSend, "&Send\tALT-O");
  add(message, cmd::kReply, "&Reply\tALT-R");
  add(message, cmd::kInformation, "&Information");
  add(message, cmd::kStatistics, "S&tatistics");
  auto* sat = menuBar()->addAction(QStringLiteral("&Satellite"));
  sat->setObjectName(QStringLiteral("id%1").arg(cmd::kSatellite));
  platform::setCommandId(sat, cmd::kSatellite);
  connect(sat, &QAction::triggered, this, [this] { runCommand(cmd::kSatellite); });
  m_actions[cmd::kSatellite] = sat;
  auto* help = menuBar()->addMenu(QStringLiteral("&Help"));
  add(help, cmd::kHelpIndex, "&Index");
  add(help, cmd::kUsingHelp, "&Using Help");
  add(help, cmd::kAbout, "&About...");

  // Accelerator table 1.
  struct Accel {
    QKeySequence keys;
    int id;
  };
  const Accel accels[] = {{QKeySequence(Qt::ALT | Qt::Key_R), cmd::kReply},
                          {QKeySequence(Qt::ALT | Qt::Key_V), cmd::kView},
                          {QKeySequence(Qt::ALT | Qt::Key_O), cmd::kSend}};
  for (const auto& acc : accels) {
    auto* a = new QAction(this);
    a->setObjectName(QStringLiteral("accel%1").arg(acc.id));
    platform::setCommandId(a, acc.id);
    a->setShortcut(acc.keys);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    const int id = acc.id;
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
  }
}

QAction* MainWindow::action(int commandId) const {
  auto it = m_actions.find(commandId);
  return it == m_actions.end() ? nullptr : it->second;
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
  if (minimised)
    showMinimized();
  else if (m_placement.reopen)
    showMaximized();
  else
    show();
  // The saved size is the outer size: take the window manager's frame off.
  if (!minimised && !m_placement.reopen && windowHandle() && m_placement.fits(screen.width(), screen.height())) {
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
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void MainWindow::enableViewSelector(bool enable) { m_views->setEnabled(enable); }

void MainWindow::enableStatusButtons() {
  for (int id : cmd::kStatusButtons) m_toolbar->setButtonState(id, 0);
}

void MainWindow::chooseView(const std::string& name) {
  const QString text = QString::fromStdString(name);
  const int at = m_views->findText(text, Qt::MatchExactly);
  if (at >= 0) {
    const QSignalBlocker block(m_views);
    m_views->setCurrentIndex(at);
  }
  showView(text);
}

void MainWindow::viewChosenBySelector() { showView(m_views->currentText()); }

void MainWindow::showView(const QString& name) {
  const std::string n = name.toStdString();
  if (const auto fixed = fixedViewNamed(n)) {
    fillFixedView(*fixed, m_browser->directory(), m_browser->table(), m_shown);
  } else if (const auto* view = findEquationView(m_equationViews, n)) {
    if (!FillEquationView(*view, m_browser->directory(), m_browser->table(), m_shown)) return;
  } else {
    return;
  }
  m_cursor.setCount(m_shown.count());
  m_cursor.reset();
  syncScrollBars();
  m_area->update();
  m_area->setFocus();
}

void MainWindow::directoryCleared() {
  m_shown.clear();
  m_cursor.setCount(0);
  m_cursor.reset();
  syncScrollBars();
  m_area->update();
}

void MainWindow::entryChanged(std::uint32_t) { m_area->update(); }

void MainWindow::relayout() {
  const QFontMetrics fm(m_font);
  m_geometry = ListGeometry::compute(m_area->width(), m_area->height(), fm.averageCharWidth(), fm.height());
  m_toolbar->setGeometry(0, 0, m_area->width(), kToolbarHeight);
  const auto& v = m_geometry.verticalBar;
  const auto& h = m_geometry.horizontalBar;
  m_vbar->setGeometry(v.x, v.y, v.width, std::max(v.height, 0));
  m_hbar->setGeometry(h.x, h.y, std::max(h.width, 0), h.height);
  m_cursor.resized(m_geometry.visibleRows, m_geometry.visibleColumns);
  syncScrollBars();
}

void MainWindow::syncScrollBars() {
  const QSignalBlocker bv(m_vbar), bh(m_hbar);
  m_vbar->setRange(0, std::max(m_cursor.count() - 1, 0));
  m_vbar->setPageStep(std::max(m_cursor.visibleRows(), 1));
  m_vbar->setValue(m_cursor.selected);
  m_hbar->setRange(0, m_cursor.maxShift());
  m_hbar->setPageStep(std::max(m_cursor.pageColumns(), 1));
  m_hbar->setValue(m_cursor.shift);
}

QRect MainWindow::rowRect(int row) const {
  return QRect(0, m_geometry.rowTop(row), m_geometry.right, m_geometry.lineHeight);
}

void MainWindow::applyMove(Redraw redraw, int oldSelected) {
  {
    const QSignalBlocker b(m_vbar);
    m_vbar->setValue(m_cursor.selected);
  }
  if (redraw == Redraw::Lines) {
    m_area->update(rowRect(oldSelected - m_cursor.firstShown + 1));
    m_area->update(rowRect(m_cursor.selectedRow));
  } else if (redraw != Redraw::None) {
    m_area->update();
  }
}

QColor MainWindow::textColour(const DirectoryEntry& e) const {
  switch (lineColour(e, m_browser->config().callsign)) {
    case LineColour::Red: return QColor(255, 0, 0);
    case LineColour::Blue: return QColor(0, 0, 255);
    case LineColour::Black: break;
  }
  return QColor(0, 0, 0);
}

void MainWindow::paintList(QPainter& p) {
  const QFontMetrics fm(m_font);
  const auto& g = m_geometry;
  p.fillRect(m_area->rect(), Qt::white);
  p.setFont(m_font);
  p.setPen(Qt::black);
  const int headerY = kToolbarHeight + g.lineHeight / 2;
  p.drawText(8, headerY + fm.ascent(), QString::fromLatin1(kFileNumberHeader.data(), 7));
  const int textColumns = std::max(g.visibleColumns - 10, 0);
  p.setClipRect(QRect(0, 0, std::max(g.right, 0), m_area->height()));
  const auto header = visiblePart(kColumnHeader, m_cursor.shift, textColumns);
  p.drawText(g.textLeft(), headerY + fm.ascent(), QString::fromLatin1(header.data(), static_cast<int>(header.size())));
  p.setClipping(false);
  // The frame line on the list area's left and top edges.
  p.drawLine(g.left - 1, g.top - 1, g.right, g.top - 1);
  p.drawLine(g.left - 1, g.top - 1, g.left - 1, g.bottom);

  const auto snap = m_browser->table().snapshot();
  const QPalette pal = palette();
  p.setClipRect(QRect(g.left, g.top, std::max(g.right - g.left, 0), std::max(g.bottom - g.top, 0)));
  for (int row = 1; row <= g.visibleRows; ++row) {
    const int index = m_cursor.firstShown + row - 1;
    const DirectoryEntry* e = m_shown.at(index);
    if (!e) break;
    const bool selected = index == m_cursor.selected;
    const QColor fg = selected ? pal.color(QPalette::HighlightedText) : textColour(*e);
    const QColor bg = selected ? pal.color(QPalette::Highlight) : QColor(Qt::white);
    const int y = g.rowTop(row);
    const std::string number = fileNumberText(e->fileNumber);
    const std::string line = lineText(*e, snap.lookup(e->fileNumber));
    const auto part = visiblePart(line, m_cursor.shift, textColumns);
    const QString numberText = QString::fromLatin1(number.data(), static_cast<int>(number.size()));
    const QString lineQ = QString::fromLatin1(part.data(), static_cast<int>(part.size()));
    p.fillRect(QRect(8, y, fm.horizontalAdvance(numberText), g.lineHeight), bg);
    p.fillRect(QRect(g.textLeft(), y, fm.horizontalAdvance(lineQ), g.lineHeight), bg);
    p.setPen(fg);
    p.drawText(8, y + fm.ascent(), numberText);
    p.drawText(g.textLeft(), y + fm.ascent(), lineQ);
  }
  p.setClipping(false);
  if (m_shown.count() > 0) setStatusButtons();
}

void MainWindow::setStatusButtons() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  const int lit = cmd::litStatusButton(m_browser->lookupStatus(e->fileNumber) & shared::request_status::kCodeMask);
  for (int id : cmd::kStatusButtons) m_toolbar->setButtonState(id, id == lit ? 1 : 0);
}

void MainWindow::statusCommand(int commandId) {
  const auto code = cmd::statusOfCommand(commandId);
  DirectoryEntry* e = selectedEntry();
  if (!code || !e) return;
  m_browser->markFile(e->fileNumber, *code);
  setStatusButtons();
  const int old = m_cursor.selected;
  applyMove(m_cursor.down(), old);
  m_area->update(rowRect(old - m_cursor.firstShown + 1));
}

void MainWindow::runCommand(int id) {
  if (cmd::statusOfCommand(id)) {
    statusCommand(id);
    return;
  }
  switch (id) {
    case cmd::kExit: close(); break;
    case cmd::kSelectFont: chooseFont(); break;
    // The HTML help window has no separate help on itself: both open the index.
    case cmd::kHelpIndex:
    case cmd::kUsingHelp: platform::showHelp(0, this); break;
    case cmd::kHelpContext: platform::showHelp(kCabinetHelpContext, this); break;
    case cmd::kAbout: showAbout(); break;
    case cmd::kView: viewMessage(); break;
    case cmd::kReply: replyToMessage(); break;
    case cmd::kSend: newMessage(); break;
    case cmd::kDelete: deleteMessage(); break;
    case cmd::kInformation:
      if (const DirectoryEntry* e = selectedEntry()) showInformation(*e);
      break;
    case cmd::kStatistics: showStatistics(); break;
    case cmd::kCustomSearch: fileSearch(); break;
    case cmd::kFindByNumber: findFile(); break;
    case cmd::kGeneralSetup: generalSetup(); break;
    case cmd::kSatellite: selectSatellite(); break;
    case cmd::kPrint: printDirectoryList(); break;
    default: break;
  }
}

int MainWindow::runDialog(QDialog& dialog) {
  if (dialogShown) {
    dialogShown(dialog);
    return dialog.result();
  }
  return dialog.exec();
}

void MainWindow::viewMessage() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  const ViewStart v = viewStart(*e, m_browser->folders(), m_browser->config(), m_browser->satellite().name,
                                platform::winIni());
  // The launcher knows no maximised start; the programs open shown.
  switch (v.kind) {
    case ViewStart::Kind::Nothing: return;
    case ViewStart::Kind::Display: platform::winExec(v.commandLine, platform::ShowState::Show); return;
    case ViewStart::Kind::Associated: {
      const auto& a = v.associated;
      if (a.args.size() == 1) {
        // Through the launcher's own lookup ([Programs] included); the text
        // after the program is one argument, blanks and all.
        platform::winExec(a.program + " " + a.args.front(), platform::ShowState::Show);
      } else if (const auto exe = platform::findProgram(a.program)) {
        platform::startProgram(*exe, a.args, platform::ShowState::Show);
      }
      return;
    }
  }
}

void MainWindow::replyToMessage() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  platform::winExec(replyStart(*e, m_browser->folders(), m_browser->config(), m_browser->satellite().name),
                    platform::ShowState::Normal);
}

void MainWindow::newMessage() {
  if (!selectedEntry()) return;
  platform::winExec(newMessageCommand(m_browser->satellite().name), platform::ShowState::Normal);
}

void MainWindow::deleteMessage() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  const int answer = platform::messageBox(
      "Delete Files", "Are you sure you want to delete the files asscoiated with this message ?????",
      platform::MB_OKCANCEL, platform::MB_ICONQUESTION, this);
  if (answer != platform::IDOK) return;
  m_browser->deleteFiles(e->fileNumber);
  setStatusButtons();
  const int old = m_cursor.selected;
  applyMove(m_cursor.down(), old);
  m_area->update();
}

void MainWindow::showInformation(const DirectoryEntry& e) {
  const auto texts = messageInformationTexts(e, m_browser->lookupStatus(e.fileNumber), m_clock.unixTime());
  TextSheetDialog d(4, QStringLiteral("Message Information"), messageInformationRows(), texts, this);
  runDialog(d);
}

void MainWindow::showStatistics() {
  if (m_browser->statistics().loaded == 0) return;
  TextSheetDialog d(5, QStringLiteral("Directory Statistics"), statisticsRows(),
                    statisticsTexts(m_browser->statistics(), m_shown.count()), this);
  runDialog(d);
}

void MainWindow::fileSearch() {
  SearchDialog d(this);
  if (runDialog(d) != QDialog::Accepted) return;
  fillSearch(m_browser->directory(), d.fields(), m_shown);
  m_cursor.setCount(m_shown.count());
  m_cursor.reset();
  syncScrollBars();
  m_area->update();
  m_area->setFocus();
}

void MainWindow::findFile() {
  const DirectoryEntry* hidden = nullptr;
  FindDialog d(this, [this, &hidden](const QString& text) {
    const auto number = findNumber(text.toStdString());
    const DirectoryEntry* e = number ? m_browser->directory().find(*number) : nullptr;
    if (!e) {
      platform::messageBox("Find", "The message was not found.", platform::MB_OK, platform::MB_ICONINFORMATION,
                           this);
      return false;
    }
    const int at = m_shown.indexOf(e->fileNumber);
    if (at < 0) {
      hidden = e;
    } else {
      m_cursor.selected = at;
      m_cursor.firstShown = at;
      m_cursor.selectedRow = 1;
      syncScrollBars();
      m_area->update();
    }
    return true;
  });
  if (runDialog(d) == QDialog::Accepted && hidden) showInformation(*hidden);
}

void MainWindow::generalSetup() {
  const auto& c = m_browser->config();
  SetupDialog d(c.maxPfhFiles, c.maxMessages, c.markNever, c.loadBbs, this);
  if (runDialog(d) != QDialog::Accepted) return;
  m_browser->applySetup(d.maxPfhFiles(), d.maxMessages(), d.markNever(), d.loadBbs());
}

void MainWindow::selectSatellite() {
  QStringList names;
  const int count = m_ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    const std::string section = satelliteSection(n);
    if (!m_ini.hasKey(section, "Name")) break;
    names << QString::fromStdString(m_ini.getString(section, "Name", "", 11));
  }
  SelectSatelliteDialog d(names, this);
  if (runDialog(d) != QDialog::Accepted) return;
  if (const int n = d.chosen(); n >= 0) m_browser->loadSatelliteDirectory(n);
}

void MainWindow::printDirectoryList() {
  const auto pdfDir = m_browser->folder();
  const QString pdfName = QStringLiteral("DIRECTORY.PDF");
  platform::PrinterChoice choice =
      printerChooser ? printerChooser(pdfDir, pdfName) : platform::choosePrinter(pdfDir, pdfName);
  m_lastPdf.clear();
  if (choice.kind == platform::PrinterChoice::Kind::None || !choice.printer) {
    platform::messageBox("Print Error", "Error getting HDC", platform::MB_OK, 0, this);
    return;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  const auto snap = m_browser->table().snapshot();
  setEnabled(false);
  const int printed = printDirectory(*choice.printer, QString::fromLatin1(kDirectoryPrintJob), font, m_shown,
                                     [&snap](std::uint32_t n) { return snap.lookup(n); });
  setEnabled(true);
  if (choice.kind == platform::PrinterChoice::Kind::PdfFile && printed > 0) m_lastPdf = choice.pdfPath;
}

void MainWindow::showAbout() {
  QDialog box(this);
  box.setObjectName(QStringLiteral("dialog2"));
  box.setWindowTitle(QStringLiteral("About Cabinet"));
  auto* layout = new QVBoxLayout(&box);
  auto* text = new QLabel(QStringLiteral("Cabinet\nPACSAT directory browser\n") + QString::fromLatin1(kCabinetVersion), &box);
  text->setObjectName(QStringLiteral("id1"));
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  auto* ok = new QPushButton(QStringLiteral("OK"), &box);
  ok->setObjectName(QStringLiteral("id%1").arg(platform::IDOK));
  connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
  layout->addWidget(ok);
  if (aboutShown) {
    aboutShown(box);
    return;
  }
  box.exec();
}

void MainWindow::keyDown(QKeyEvent* event) {
  const int old = m_cursor.selected;
  Redraw r = Redraw::None;
  switch (event->key()) {
    case Qt::Key_Up: r = m_cursor.up(); break;
    case Qt::Key_Down: r = m_cursor.down(); break;
    case Qt::Key_PageUp: r = m_cursor.pageUp(); break;
    case Qt::Key_PageDown: r = m_cursor.pageDown(); break;
    case Qt::Key_Home: r = m_cursor.home(); break;
    case Qt::Key_End: r = m_cursor.end(); break;
    case Qt::Key_Left:
      if (m_cursor.shiftBy(-1)) { syncScrollBars(); m_area->update(); }
      return;
    case Qt::Key_Right:
      if (m_cursor.shiftBy(1)) { syncScrollBars(); m_area->update(); }
      return;
    case Qt::Key_Delete: runCommand(cmd::kDelete); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (m_shown.count() > 0) runCommand(cmd::kInformation);
      return;
    default: {
      const QString t = event->text();
      if (t.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (const auto c = cmd::statusCommandOfKey(t.at(0).toLatin1())) runCommand(*c);
      }
      return;
    }
  }
  if (r != Redraw::None) applyMove(r, old);
}

void MainWindow::mouseDown(QMouseEvent* event, bool doubleClick) {
  m_area->setFocus();
  const QPoint pos = event->position().toPoint();
  switch (event->button()) {
    case Qt::LeftButton:
      if (doubleClick) {
        runCommand(cmd::kView);
      } else if (const int row = m_geometry.rowAt(pos.x(), pos.y())) {
        const int old = m_cursor.selected;
        if (m_cursor.clickRow(row)) applyMove(Redraw::Lines, old);
      }
      break;
    case Qt::RightButton:
      if (m_shown.count() > 0) runCommand(cmd::kInformation);
      break;
    case Qt::MiddleButton:
      // Posted, as the reply command comes after the click is done.
      QTimer::singleShot(0, this, [this] { runCommand(cmd::kReply); });
      break;
    default: break;
  }
}

void MainWindow::chooseFont() {
  std::optional<QFont> chosen;
  if (fontChooser) {
    chosen = fontChooser(m_font);
  } else {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, m_font, this, QStringLiteral("Select Font"),
                                         QFontDialog::MonospacedFonts);
    if (ok) chosen = f;
  }
  if (!chosen) return;
  QFont f = *chosen;
  const int pixels = std::clamp(QFontInfo(f).pixelSize(), 8, 16);
  f.setPixelSize(pixels);
  m_font = f;
  m_ini.writeInt("Cabinet", "Font Size", pixels);
  m_ini.writeInt("Cabinet", "Font Type", static_cast<int>(f.weight()));
  m_ini.writeInt("Cabinet", "Font Pitch", 1);
  m_ini.writeString("Cabinet", "Font Name", f.family().left(31).toStdString());
  relayout();
  m_area->update();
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
  if (isMinimized() || isMaximized() || !isVisible()) return;
  const QRect r = frameGeometry();
  m_placement.xLeft = r.x();
  m_placement.yTop = r.y();
  m_placement.cxWidth = r.width();
  m_placement.cyHeight = r.height();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!m_closed) {
    m_closed = true;
    m_browser->close();
    m_ini.writeInt("Cabinet", "xLeft", m_placement.xLeft);
    m_ini.writeInt("Cabinet", "yTop", m_placement.yTop);
    m_ini.writeInt("Cabinet", "cxWidth", m_placement.cxWidth);
    m_ini.writeInt("Cabinet", "cyHeight", m_placement.cyHeight);
    m_ini.writeInt("Cabinet", "Reopen", isMaximized() ? 1 : 0);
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
      QTimer::singleShot(0, this, [this] { close(); });
      return 0;
    case msg::kFileInformation: {
      const auto texts = m_browser->fileInformationTexts(static_cast<std::uint32_t>(m.lParam));
      if (texts.empty() || !m_browser->hasSatellite()) return 0;
      m_engine.post(m_browser->satellite().name, msg::kFileInformation, m.wParam, m.lParam,
                    encodeFileInformation(texts));
      return 1;
    }
    default:
      return m_browser->handleMessage(m.msg, m.wParam, m.lParam, m.payload);
  }
}

}  // namespace corvan::browser
