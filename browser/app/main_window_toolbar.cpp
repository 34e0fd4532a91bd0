// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet's toolbar: the status and push buttons, the view selector and
// the status buttons following the selected entry.
#include "app/main_window.h"
#include "app/list_area.h"

#include <QComboBox>

#include <corvan/platform/paths.h>
#include <corvan/shared/request_table.h>

#include "button_pictures.h"
#include "core/commands.h"

namespace corvan::browser {

// Makes the buttons and the view selector and brings both to one command handler. Needs m_area,
// the toolbar's parent.
void MainWindow::buildToolbar() {
  using shared::ToolbarButtonRecord;
  struct ButtonPlace {
    // b0 to b2 are the picture numbers for states 0 to 2. The first status button shows 5 or 6 in
    // its cycle, 19 in state 2 and 6 while pressed.
    int command, x, b0, b1, b2, pressed;
  };
  // Seven status buttons (cycle 0/1, start idle in state 2), then push buttons.
  static const ButtonPlace kStatus[] = {{cmd::kPriority, 220, 5, 6, 19, 6}, {cmd::kAuto, 245, 7, 8, 20, 8},
                                 {cmd::kAuto1, 270, 27, 28, 33, 28}, {cmd::kAuto2, 295, 29, 30, 34, 30},
                                 {cmd::kAuto3, 320, 31, 32, 35, 32}, {cmd::kGrab, 345, 9, 10, 21, 10},
                                 {cmd::kNever, 370, 11, 12, 22, 12}};
  // Push buttons have one state, so their zeros for b1 and b2 are fillers that the loop below does
  // not read.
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
    // State 2 lies outside the cycle of two; enableStatusButtons later brings the buttons to state
    // 0.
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
  // The size given here is only a start: relayout fits the toolbar to the list area.
  m_toolbar = new shared::Toolbar(m_area, QSize(width(), kToolbarHeight), cmd::kToolbarId, std::move(buttons));
  m_views = new QComboBox(m_toolbar);
  m_views->setObjectName(QStringLiteral("id%1").arg(cmd::kViewSelectorId));
  m_views->setGeometry(10, 6, 200, 24);
  m_views->setMaxVisibleItems(320 / 20);
  m_views->setEnabled(false);
  m_views->setFocusPolicy(Qt::NoFocus);
  // activated comes only from the operator's choice, not from setCurrentIndex. It goes through the
  // toolbar so that the handler below receives it like a button's command.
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

// Fills the selector in alphabetical order without regard to case. It does not empty the box
// first, so a second call would list the names twice.
void MainWindow::fillViewSelector() {
  // The fixed views, then the operator's own from CABINET.EQN.
  for (auto name : kFixedViewNames) {
    const QString text = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    int at = 0;
    while (at < m_views->count() && m_views->itemText(at).compare(text, Qt::CaseInsensitive) <= 0) ++at;
    // The loop stopped at the first name that sorts after the new one: with All and New in the
    // box, Mine goes in at 1.
    m_views->insertItem(at, text);
  }
  auto eqn = loadEquationViews(platform::fromStoredPath(m_browser->config().corvanDirectory));
  for (const auto& v : eqn.views) {
    const QString text = QString::fromStdString(v.name);
    int at = 0;
    while (at < m_views->count() && m_views->itemText(at).compare(text, Qt::CaseInsensitive) <= 0) ++at;
    m_views->insertItem(at, text);
  }
  // Moved only after the loop has read the names. fillView searches this list when an equation
  // view is chosen.
  m_equationViews = std::move(eqn.views);
  // The box makes its first item current when it is filled, so the choice is taken back until a
  // view is really shown.
  m_views->setCurrentIndex(-1);
  if (eqn.unmatchedClose) setTitle("No brackets");
}

void MainWindow::enableViewSelector(bool enable) { m_views->setEnabled(enable); }

void MainWindow::enableStatusButtons() {
  for (int id : cmd::kStatusButtons) m_toolbar->setButtonState(id, 0);
}

// Shows a view by name from the program's side. The selector is set silently when it has the name,
// and showView is tried in either case.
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

// Lights the button that matches the selected entry's status and puts the others out. With nothing
// selected they stay as they are.
void MainWindow::setStatusButtons() {
  const DirectoryEntry* e = selectedEntry();
  if (!e) return;
  // The mask keeps only the code part of the status, so other bits cannot stop a match.
  const int lit = cmd::litStatusButton(m_browser->lookupStatus(e->fileNumber) & shared::request_status::kCodeMask);
  for (int id : cmd::kStatusButtons) m_toolbar->setButtonState(id, id == lit ? 1 : 0);
}

// Marks the selected entry with the command's status and moves on to the next, so a run of entries
// can be marked key by key.
void MainWindow::statusCommand(int commandId) {
  const auto code = cmd::statusOfCommand(commandId);
  DirectoryEntry* e = selectedEntry();
  if (!code || !e) return;
  m_browser->markFile(e->fileNumber, *code);
  setStatusButtons();
  const int old = m_cursor.selected;
  applyMove(m_cursor.down(), old);
  // On the last entry the cursor may not move and applyMove then paints nothing, so the marked
  // line is repainted here.
  m_area->update(rowRect(old - m_cursor.firstShown + 1));
}

}  // namespace corvan::browser
