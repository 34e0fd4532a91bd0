// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet's menus and accelerators, the command switch, and the commands
// that run a dialog (information, statistics, search, set-up, satellite,
// print, font, about).
#include "app/main_window.h"
#include "app/list_area.h"

#include <QAction>
#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <corvan/platform/help.h>
#include <corvan/platform/ui.h>

#include "app/dialogs.h"
#include "app/directory_printer.h"
#include "core/commands.h"
#include "core/dialog_texts.h"

namespace corvan::browser {

// The toolbar's Help button opens the browser's page of the help file.
constexpr int kCabinetHelpContext = 504;
// String 1 of the about box.
constexpr const char* kCabinetVersion = "Version 0.99";

// Builds the menu bar and the window's shortcuts. Each entry hands its command id to runCommand,
// so menus, keys and toolbar buttons end in the same switch.
void MainWindow::buildMenu() {
  auto add = [this](QMenu* menu, int id, const char* text, bool grayed = false) {
    auto* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(QStringLiteral("id%1").arg(id));
    platform::setCommandId(a, id);
    a->setEnabled(!grayed);
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    // Grayed entries stay out of the map. Print Message and Print Directory both carry kPrint, so
    // action(kPrint) gives the enabled Print Directory.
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
  // The new title replaces the one given when the menu was added, so this menu shows no underlined
  // letter.
  search->setTitle(QStringLiteral("Search"));
  add(search, cmd::kFindByNumber, "&Find by number");
  add(search, cmd::kCustomSearch, "Custom &search");
  auto* message = menuBar()->addMenu(QStringLiteral("&Message"));
  // The text after the tab is only shown beside the entry. The ALT keys themselves come from the
  // accelerator table below, and Del from keyDown in the list.
  add(message, cmd::kView, "&View\tALT-V");
  add(message, cmd::kDelete, "&Delete\tDel");
  add(message, cmd::kSend, "&Send\tALT-O");
  add(message, cmd::kReply, "&Reply\tALT-R");
  add(message, cmd::kInformation, "&Information");
  add(message, cmd::kStatistics, "S&tatistics");
  // Satellite sits on the bar itself with no menu under it. add() needs a menu, so its steps are
  // written out here.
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
    // The keys belong to separate actions owned by the window. They are not in m_actions, so
    // enabling or disabling the menu entry found by action() leaves its key as it was.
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

// Gives null for an id that was not entered in the map, such as one whose only entry is grayed, so
// the caller must check.
QAction* MainWindow::action(int commandId) const {
  auto it = m_actions.find(commandId);
  return it == m_actions.end() ? nullptr : it->second;
}

// Turns a command id into a call. Status commands are taken out first, because one method serves
// the whole group; an id without a case is ignored.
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
    case cmd::kHelpContext: platform::showHelp(kCabinetHelpContext, QStringLiteral("cabinet.html"), this); break;
    case cmd::kAbout: showAbout(); break;
    case cmd::kView: viewMessage(); break;
    case cmd::kReply: replyToMessage(); break;
    case cmd::kSend: newMessage(); break;
    case cmd::kDelete: deleteMessage(); break;
    case cmd::kInformation:
      // With no entry selected there is nothing to describe, and the command does nothing.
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

// Runs a dialog and gives its result. A dialogShown hook gets the dialog in place of exec() and
// has to accept it for the caller to go on: a dialog left alone reports Rejected.
int MainWindow::runDialog(QDialog& dialog) {
  if (dialogShown) {
    dialogShown(dialog);
    return dialog.result();
  }
  return dialog.exec();
}

void MainWindow::showInformation(const DirectoryEntry& e) {
  // Status and time are read once, before the dialog opens, so the sheet does not follow later
  // changes.
  const auto texts = messageInformationTexts(e, m_browser->lookupStatus(e.fileNumber), m_clock.unixTime());
  TextSheetDialog d(4, QStringLiteral("Message Information"), messageInformationRows(), texts, this);
  runDialog(d);
}

void MainWindow::showStatistics() {
  // No sheet opens before something has been loaded. The count of shown entries passed below is
  // that of the current view or search result.
  if (m_browser->statistics().loaded == 0) return;
  TextSheetDialog d(5, QStringLiteral("Directory Statistics"), statisticsRows(),
                    statisticsTexts(m_browser->statistics(), m_shown.count()), this);
  runDialog(d);
}

void MainWindow::fileSearch() {
  SearchDialog d(this);
  if (runDialog(d) != QDialog::Accepted) return;
  // The search runs over the whole directory, not over the view on screen, and its result replaces
  // the list shown.
  fillSearch(m_browser->directory(), d.fields(), m_shown);
  // An empty view name marks the list as a search result. entryAdded relies on this to leave the
  // list alone when new entries arrive.
  m_shownView.clear();
  // The cursor must know the new count before syncScrollBars, which takes the bars' ranges and
  // positions from it.
  m_cursor.setCount(m_shown.count());
  m_cursor.reset();
  syncScrollBars();
  m_area->update();
  m_area->setFocus();
}

// Looks the number up in the whole directory, then in the list shown. An entry in the list is
// selected while the dialog is still up; one outside it is remembered in hidden and described
// after the dialog has closed.
void MainWindow::findFile() {
  const DirectoryEntry* hidden = nullptr;
  FindDialog d(this, [this, &hidden](const QString& text) {
    // Text that gives no number and a number not in the directory end in the same message.
    // Returning false tells the dialog that the search failed.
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
      // Puts the found entry on the top row. The three values must agree as selected = firstShown
      // + selectedRow - 1: for index 12 that is 12 = 12 + 1 - 1.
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
  // Nothing is applied unless the dialog is accepted; then the four values go to the browser in
  // one call.
  if (runDialog(d) != QDialog::Accepted) return;
  m_browser->applySetup(d.maxPfhFiles(), d.maxMessages(), d.markNever(), d.loadBbs());
}

void MainWindow::selectSatellite() {
  QStringList names;
  const int count = m_ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    const std::string section = satelliteSection(n);
    // Stops at the first section without a name instead of skipping it, so list item 0 stays
    // section 1, item 1 section 2 and so on. With a count of 3 and no name in section 2, only the
    // first is offered.
    if (!m_ini.hasKey(section, "Name")) break;
    names << QString::fromStdString(m_ini.getString(section, "Name", "", 11));
  }
  SelectSatelliteDialog d(names, this);
  if (runDialog(d) != QDialog::Accepted) return;
  // A negative choice means that no satellite was picked, and the present directory stays.
  if (const int n = d.chosen(); n >= 0) m_browser->loadSatelliteDirectory(n);
}

void MainWindow::printDirectoryList() {
  const auto pdfDir = m_browser->folder();
  const QString pdfName = QStringLiteral("DIRECTORY.PDF");
  platform::PrinterChoice choice =
      printerChooser ? printerChooser(pdfDir, pdfName) : platform::choosePrinter(pdfDir, pdfName);
  // Cleared before the first way out, so that after a failed or a paper print m_lastPdf does not
  // still name an earlier file.
  m_lastPdf.clear();
  if (choice.kind == platform::PrinterChoice::Kind::None || !choice.printer) {
    platform::messageBox("Print Error", "Error getting HDC", platform::MB_OK, 0, this);
    return;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  // One snapshot serves the whole print, so every line takes its status from the same state of the
  // table.
  const auto snap = m_browser->table().snapshot();
  // The window takes no input while m_shown is being printed, so the operator cannot change the
  // list under the printer.
  setEnabled(false);
  const int printed = printDirectory(*choice.printer, QString::fromLatin1(kDirectoryPrintJob), font, m_shown,
                                     [&snap](std::uint32_t n) { return snap.lookup(n); });
  setEnabled(true);
  // The PDF is named only when something was printed to it; otherwise m_lastPdf stays empty.
  if (choice.kind == platform::PrinterChoice::Kind::PdfFile && printed > 0) {
    m_lastPdf = choice.pdfPath;
    platform::messageBox("Cabinet", "No printer is set up: the directory was printed to the PDF file\n" +
                                        m_lastPdf.toStdString(),
                         platform::MB_OK, platform::MB_ICONINFORMATION, this);
  }
}

void MainWindow::showAbout() {
  // The box lives on the stack and owns its layout, label and button, which go with it when the
  // method returns.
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
  // The hook gets the finished box in place of exec(), so the call returns without waiting for OK.
  if (aboutShown) {
    aboutShown(box);
    return;
  }
  box.exec();
}

void MainWindow::chooseFont() {
  // Stays empty when the choice is cancelled, and then neither the font nor the settings change.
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
  // QFontInfo gives pixels even for a font set in points, where QFont's own pixelSize() is -1. The
  // size is held between 8 and 16: 24 becomes 16 and 6 becomes 8.
  const int pixels = std::clamp(QFontInfo(f).pixelSize(), 8, 16);
  f.setPixelSize(pixels);
  m_font = f;
  m_ini.writeInt("Cabinet", "Font Size", pixels);
  m_ini.writeInt("Cabinet", "Font Type", static_cast<int>(f.weight()));
  m_ini.writeInt("Cabinet", "Font Pitch", 1);
  m_ini.writeString("Cabinet", "Font Name", f.family().left(31).toStdString());
  // The geometry is computed from m_font, so this must follow its assignment. relayout does not
  // repaint the list itself, hence the update after it.
  relayout();
  m_area->update();
}

}  // namespace corvan::browser
