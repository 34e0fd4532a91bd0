// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lectern_window.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QIcon>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>

#include <corvan/platform/bus.h>
#include <corvan/platform/font.h>
#include <corvan/platform/paths.h>
#include <corvan/platform/reaper.h>
#include <corvan/platform/ui.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/toolbar.h>

#include "app/print_job.h"
#include "app/printer_setup_dialog.h"
#include "button_pictures.h"
#include "core/config.h"
#include "core/message_file.h"
#include "core/print_layout.h"
#include "core/session.h"
#include "core/texts.h"

namespace fs = std::filesystem;

namespace corvan::display {

namespace {

// Shows one message in a read-only view and carries out the commands on it. start parses the
// arguments into m_args and loads the file, keeping the raw bytes in m_bytes for printing and the
// decoded text in the view. Toolbar buttons and Alt shortcuts both end in runCommand. Saving and
// deleting work on the file named by m_args, not on the shown text. Where a hook is set, it takes
// the place of the dialog or program launch.
constexpr int kToolbarHeight = 36;

QString toQString(const std::u32string& s) {
  return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}

// Header fields go through the same decoding as the message body, so both show the same characters
// for the same bytes.
QString fieldText(const std::string& s) { return toQString(decodeMessageText({s.begin(), s.end()})); }

}  // namespace

LecternWindow::LecternWindow(platform::Profile ini, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_ini(std::move(ini)), m_hooks(std::move(hooks)) {
  setWindowTitle(QString::fromLatin1(kCaption));
  setObjectName(QStringLiteral("Lectern"));
  // The composers started for replies are reaped when they end.
  new platform::ChildReaper(this);
  setWindowIcon(QIcon(programIcon()));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  resize(720, 540);

  m_edit = new QPlainTextEdit(this);
  platform::setControlId(m_edit, cmd::kEditId);
  m_edit->setReadOnly(true);
  m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_edit->setFrameShape(QFrame::Box);
  m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  const TextFont tf = readTextFont(m_ini);
  m_edit->setFont(platform::toQFont(platform::LogFont{tf.size, tf.type, tf.pitch, tf.name}));
  // Focus given to the window, as runLectern does after showing it, lands in the text view.
  setFocusProxy(m_edit);

  buildToolbar();
  buildAccelerators();
  placeChildren();

  // Puts the window on the suite's bus, where another program can ask it to close; other messages
  // are answered with 0 and ignored.
  m_endpoint = std::make_unique<platform::BusEndpoint>(
      kWindowClass, kCaption, [this](const platform::BusMessage& m) -> std::int32_t {
        if (m.msg == platform::WM_CLOSE) close();
        return 0;
      });
}

LecternWindow::~LecternWindow() = default;

void LecternWindow::buildToolbar() {
  struct Button {
    // The last three are picture numbers for buttonPicture; 0 under disabled means the button has
    // no such picture.
    int command, x, up, pressed, disabled;
  };
  static const Button kButtons[] = {{cmd::kClose, 10, 30, 31, 0},   {cmd::kReply, 70, 10, 11, 0},
                                    {cmd::kDelete, 130, 20, 21, 0}, {cmd::kPrint, 190, 60, 61, 0},
                                    {cmd::kSaveAs, 250, 40, 41, 0}, {cmd::kCopy, 310, 70, 71, 72},
                                    {cmd::kFont, 370, 50, 51, 0},   {cmd::kPrinterSetup, 430, 80, 81, 0}};
  std::vector<shared::ToolbarButtonRecord> records;
  for (const Button& b : kButtons) {
    shared::ToolbarButtonRecord r;
    r.commandId = b.command;
    r.x = b.x;
    r.y = 4;
    r.width = kButtonWidth;
    r.height = kButtonHeight;
    r.cycleCount = 1;
    r.states[0] = buttonPicture(b.up);
    r.pressed = buttonPicture(b.pressed);
    if (b.disabled) r.disabled = buttonPicture(b.disabled);
    // Copy waits for a selection to copy.
    r.state = b.command == cmd::kCopy ? -1 : 0;
    records.push_back(r);
  }
  m_toolbar = new shared::Toolbar(this, QSize(width(), kToolbarHeight), cmd::kToolbarId, std::move(records));
  connect(m_toolbar, &shared::Toolbar::command, this, [this](int id, int, QWidget*) { runCommand(id); });
  // The view signals when a selection appears or goes, which switches Copy between 0 (usable) and
  // -1 (disabled).
  connect(m_edit, &QPlainTextEdit::copyAvailable, m_toolbar,
          [this](bool yes) { m_toolbar->setButtonState(cmd::kCopy, yes ? 0 : -1); });
}

void LecternWindow::buildAccelerators() {
  const std::pair<int, Qt::Key> keys[] = {{cmd::kClose, Qt::Key_O}, {cmd::kReply, Qt::Key_R},
                                          {cmd::kDelete, Qt::Key_D}, {cmd::kPrint, Qt::Key_P},
                                          {cmd::kSaveAs, Qt::Key_S}, {cmd::kCopy, Qt::Key_C},
                                          {cmd::kFont, Qt::Key_F},   {cmd::kPrinterSetup, Qt::Key_U}};
  for (const auto& [id, key] : keys) {
    auto* a = new QAction(this);
    a->setShortcut(QKeySequence(Qt::ALT | key));
    // Window scope lets the shortcuts work while the focus is in the text view.
    a->setShortcutContext(Qt::WindowShortcut);
    platform::setCommandId(a, id);
    // The id is copied into the lambda because the loop variable is gone by the time the shortcut
    // fires.
    connect(a, &QAction::triggered, this, [this, id = id] { runCommand(id); });
    addAction(a);
  }
}

bool LecternWindow::start(std::string_view commandLine) {
  // Stored before loading, since the header lines, the reply and the file commands all read m_args
  // later.
  m_args = parseStartArgs(commandLine);
  const LoadedMessage message = loadMessage(messageFilePath(m_args.path));
  switch (message.status) {
    case LoadStatus::NotFound:
      platform::messageBox(kCaption, kFileNotFound, platform::MB_OK, platform::MB_ICONSTOP, this);
      return false;
    case LoadStatus::TooLarge:
      platform::messageBox(kCaption, kFileTooLarge, platform::MB_OK, platform::MB_ICONSTOP, this);
      return false;
    // A short read ends the start without a message box, unlike the two failures above.
    case LoadStatus::ShortRead:
      return false;
    case LoadStatus::Loaded:
      break;
  }
  // The wait cursor is a stack in Qt, so this must be matched by the restore below; a return added
  // in between would leave it showing.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The bytes are kept as read because print decodes them afresh, independent of the line ends
  // changed for the view.
  m_bytes = message.bytes;
  QString text = toQString(decodeMessageText(m_bytes));
  // The view shows the lines as the old edit control did: CR LF (or a lone
  // CR or LF) breaks a line.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // This has to follow the CR LF replacement: done first, it would turn "a\r\nb" into "a\n\nb" and
  // show an extra empty line.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  m_edit->setPlainText(text);
  m_loaded = true;
  const std::string title = display::windowTitle(m_args);
  setWindowTitle(QString::fromStdString(title));
  // Keeps the bus entry in step with the caption, as programs on the bus are looked up by class
  // and title.
  if (m_endpoint) m_endpoint->setTitle(title);
  m_edit->setFocus();
  QApplication::restoreOverrideCursor();
  // The header lines are painted from m_args, so they need a repaint now that it is filled.
  update();
  return true;
}

int LecternWindow::labelLineHeight() const { return fontMetrics().height(); }

void LecternWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setFont(font());
  const int lh = labelLineHeight();
  const int ascent = fontMetrics().ascent();
  // Starts just below the 36-pixel toolbar. The text view begins at 120, which leaves 80 pixels:
  // five lines at a line height of 16.
  int y = 40;
  for (const auto& [label, value] : headerLines(m_args)) {
    // drawText takes the baseline, so the ascent is added to the top of the line.
    p.drawText(10, y + ascent, QString::fromLatin1(label.c_str()));
    p.drawText(110, y + ascent, fieldText(value));
    y += lh;
  }
}

void LecternWindow::resizeEvent(QResizeEvent*) { placeChildren(); }

void LecternWindow::placeChildren() {
  if (m_toolbar) m_toolbar->setGeometry(0, 0, width(), kToolbarHeight);
  // Leaves 10 pixels at the left, right and bottom, so a 720 by 540 window gets a 700 by 410 view.
  // The lower bound of 0 avoids negative sizes in a very small window.
  m_edit->setGeometry(10, 120, std::max(width() - 20, 0), std::max(height() - 130, 0));
}

// The single entry point for toolbar and shortcuts; an id it does not know is ignored.
void LecternWindow::runCommand(int commandId) {
  switch (commandId) {
    case cmd::kClose:
      close();
      break;
    case cmd::kReply:
      reply();
      break;
    case cmd::kDelete:
      deleteMessage();
      break;
    case cmd::kPrint:
      print();
      break;
    case cmd::kSaveAs:
      saveAs();
      break;
    case cmd::kFont:
      chooseFont();
      break;
    case cmd::kCopy:
      m_edit->copy();
      break;
    case cmd::kPrinterSetup:
      printerSetup();
      break;
    default:
      break;
  }
}

// The reply is written in a separate composer process, given its start arguments on the command
// line; this window stays open.
void LecternWindow::reply() {
  const std::string line = replyCommandLine(m_args);
  if (m_hooks.launch)
    m_hooks.launch(line, platform::ShowState::Normal);
  else
    platform::winExec(line, platform::ShowState::Normal);
}

void LecternWindow::deleteMessage() {
  // The qualifier picks the free function, as the member of the same name would hide it.
  const DeleteStatus status = display::deleteMessage(messageFilePath(m_args.path), m_args.fileNumber);
  // The browser clears its disk mark once the file is gone, also when it was
  // gone already; a refused path left the file, so the browser is not told.
  const bool gone = status == DeleteStatus::Deleted || status == DeleteStatus::Missing;
  // Without a file number there is nothing the browser could match, so no message is sent.
  if (gone && m_args.fileNumber != 0) {
    // The title includes the satellite, so the message goes to the browser for that satellite; if
    // none is found, the step is skipped.
    if (const auto browser = platform::findWindow(kBrowserClass, browserTitle(m_args.satellite))) {
      platform::BusMessage m;
      m.msg = shared::messages::kMessageDeleted;
      m.wParam = 0;
      m.lParam = static_cast<std::int32_t>(m_args.fileNumber);
      platform::postMessage(*browser, m);
    }
  }
  // The window closes whatever the result, even when the file was not deleted.
  close();
}

void LecternWindow::saveAs() {
  std::optional<QString> chosen;
  if (m_hooks.chooseSaveFile) {
    chosen = m_hooks.chooseSaveFile(this);
  } else {
    QString filter = QStringLiteral("All Files (*.*)");
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"),
                                                      QString::fromStdString(saveAsName(m_args.path, m_args.fileNumber)),
                                                      QStringLiteral("All Files (*.*);;Text Files (*.txt)"),
                                                      &filter, QFileDialog::DontConfirmOverwrite);
    if (!name.isEmpty()) chosen = name;
  }
  // A cancel can arrive as no value or, from a hook, as an empty name.
  if (!chosen || chosen->isEmpty()) return;
  const std::string target = cutAtStar(chosen->toStdString());
  // The cut may leave nothing of the name, which then counts as a cancel.
  if (target.empty()) return;
  // The message is read again from its own file, so NoInput can occur even though the view still
  // shows the text.
  switch (saveMessage(messageFilePath(m_args.path), target, saveHeader(m_ini), m_args.satellite,
                      m_args.fileNumber)) {
    case SaveStatus::NoInput:
      platform::messageBox(kWarningCaption, kNoInputFile, platform::MB_OK, platform::MB_ICONSTOP, this);
      break;
    case SaveStatus::NoOutput:
      platform::messageBox(kWarningCaption, kNoOutputFile, platform::MB_OK, platform::MB_ICONSTOP, this);
      break;
    case SaveStatus::Saved:
      break;
  }
}

void LecternWindow::chooseFont() {
  const QFont current = m_edit->font();
  std::optional<QFont> chosen;
  if (m_hooks.chooseFont) {
    // The first use passes no current font, so the choice starts from the default; later uses
    // start from the view's font.
    chosen = m_hooks.chooseFont(this, m_fontUses > 0 ? &current : nullptr);
  } else {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, m_fontUses > 0 ? current : QFont(), this);
    if (ok) chosen = f;
  }
  // Counted before the cancel check, so a cancelled first dialog also makes the next one start
  // from the view's font.
  ++m_fontUses;
  if (!chosen) return;
  m_edit->setFont(*chosen);
  const platform::LogFont lf = platform::fromQFont(*chosen);
  // Stored in the ini, where the constructor reads it for the next window.
  writeTextFont(m_ini, TextFont{lf.height, lf.weight, lf.pitchAndFamily, lf.faceName});
}

void LecternWindow::print() {
  fs::path pdfDir;
  // A PDF goes to the satellite's configured directory if there is one, else next to the message,
  // else to the current directory.
  if (const std::string stored = satelliteDirectory(m_ini, m_args.satellite); !stored.empty())
    pdfDir = platform::fromStoredPath(stored);
  else
    pdfDir = messageFilePath(m_args.path).parent_path();
  if (pdfDir.empty()) pdfDir = ".";
  const QString pdfName = QString::fromStdString(pdfFileName(m_args));
  platform::PrinterChoice choice =
      m_hooks.choosePrinter ? m_hooks.choosePrinter(pdfDir, pdfName) : platform::choosePrinter(pdfDir, pdfName);
  if (choice.kind == platform::PrinterChoice::Kind::None || !choice.printer) {
    platform::messageBox(kPrintErrorCaption, kNoPrinter, platform::MB_OK, 0, this);
    return;
  }
  const PrintSettings settings = readPrintSettings(m_ini);
  // m_loaded is set only by a successful start, so m_bytes holds a message beyond this point.
  if (!m_loaded) {
    platform::messageBox(kPrintErrorCaption, kNoTextBuffer, platform::MB_OK, 0, this);
    return;
  }
  // Blocks input while the pages are printed. No return may come before the matching
  // setEnabled(true), or the window would stay dead.
  setEnabled(false);
  const QFont font = printerFont();
  // The metrics and printPages must use the same printer and font; otherwise the line and page
  // breaks worked out here would not fit what is drawn.
  const PageMetrics metrics = printerMetrics(*choice.printer, font);
  const PrintHeader header{m_args.satellite, m_args.destination, m_args.source, m_args.title, m_args.fileNumber};
  const auto pages = layoutPages(decodeMessageText(m_bytes), metrics, settings, header);
  const int printed = printPages(*choice.printer, QString::fromStdString(printJobName(m_args)), pages, font);
  // Cleared unless this run printed at least one page to a PDF, so the notice below cannot name a
  // file from an earlier print.
  m_lastPdf = choice.kind == platform::PrinterChoice::Kind::PdfFile && printed > 0 ? choice.pdfPath : QString();
  setEnabled(true);
  if (!m_lastPdf.isEmpty())
    platform::messageBox(kCaption, "No printer is set up: the message was printed to the PDF file\n" +
                                       m_lastPdf.toStdString(),
                         platform::MB_OK, platform::MB_ICONINFORMATION, this);
  // Disabling the window took the focus from the view, so it is given back.
  m_edit->setFocus();
}

void LecternWindow::printerSetup() {
  PrinterSetupDialog dialog(m_ini, this);
  // The hook gets the finished dialog and can operate it without the modal loop that exec would
  // start.
  if (m_hooks.runPrinterSetup)
    m_hooks.runPrinterSetup(dialog);
  else
    dialog.exec();
}

}  // namespace corvan::display
