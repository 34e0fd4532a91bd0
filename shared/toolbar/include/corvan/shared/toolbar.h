// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar component ("Toolbar" with "Toolbar Button" children) used by the
// directory browser and the message display program.
//
// A toolbar is built from a table of button records. A button shows the
// picture of its state: 0, 1 or 2, kPressed while the left button holds it
// down, or the disabled picture while its state is negative. A button with a
// cycle count above 0 steps its saved state on each click (wrapping to 0 at
// the count); a push button has cycle count 1 and so returns to 0. A click
// released inside the button is passed to the main window as a command
// (commandId, the button), as are the commands of any other child of the
// toolbar (the view selector of the browser, for one).
#pragma once

#include <QPixmap>
#include <QWidget>

#include <vector>

namespace corvan::shared {

class ToolbarButton;

// One button of a toolbar's table.
struct ToolbarButtonRecord {
  int commandId = 0;
  int x = 0, y = 0, width = 24, height = 24;
  int state = 0;       // 0, 1, 2; 3 pressed; negative disabled
  int cycleCount = 1;  // states a click steps through; 0 never steps
  QPixmap disabled;    // may be null: a disabled button then shows nothing
  QPixmap states[3];   // pictures for states 0, 1 and 2 (null falls back to state 0)
  QPixmap pressed;     // picture while held down (null falls back to state 0)
  ToolbarButton* window = nullptr;  // filled in when the toolbar is made
  int savedState = 0;
};

inline constexpr int kToolbarPressed = 3;

class Toolbar : public QWidget {
  Q_OBJECT
 public:
  // A toolbar of the given size at (0, 0) of parent, named "id<controlId>";
  // one button widget per record, each named "id<commandId>".
  Toolbar(QWidget* parent, QSize size, int controlId, std::vector<ToolbarButtonRecord> buttons);

  int controlId() const { return m_controlId; }

  // The state of the button with that command id (-1 for no such button),
  // as the toolbar's WM_USER+2 answers.
  int buttonState(int commandId) const;
  // Sets state and saved state (WM_USER+3); redraws only on a change.
  // False when no button has that command id.
  bool setButtonState(int commandId, int state);

  ToolbarButton* button(int commandId) const;
  const ToolbarButtonRecord* record(int commandId) const;

  // Passes a command of a child (id and notification code) on to the main
  // window, as the toolbar does with WM_COMMAND from its children.
  void passCommand(int commandId, int notifyCode, QWidget* from);

 signals:
  // WM_COMMAND for the main window: the command id, the notification code
  // (0 for a button click) and the child that sent it.
  void command(int commandId, int notifyCode, QWidget* from);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class ToolbarButton;
  ToolbarButtonRecord* find(int commandId);
  const ToolbarButtonRecord* find(int commandId) const;

  int m_controlId;
  std::vector<ToolbarButtonRecord> m_buttons;
};

class ToolbarButton : public QWidget {
  Q_OBJECT
 public:
  ToolbarButton(Toolbar* toolbar, std::size_t index);
  const ToolbarButtonRecord& record() const;
  bool isCaptured() const { return m_captured; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ToolbarButtonRecord& rec();
  void showState(int state);

  Toolbar* m_toolbar;
  std::size_t m_index;
  bool m_captured = false;
};

}  // namespace corvan::shared
