// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/toolbar.h>

#include <QMouseEvent>
#include <QPainter>

namespace corvan::shared {

// Draws a toolbar and runs its buttons. The toolbar owns the table of records, and each button
// widget reaches its own record through an index, so state set by the program and state changed by
// the mouse are the same data. A press saves the state and shows the pressed picture, moves switch
// between the two, and a release inside steps the state and sends the command through the
// toolbar's signal.
Toolbar::Toolbar(QWidget* parent, QSize size, int controlId, std::vector<ToolbarButtonRecord> buttons)
    : QWidget(parent), m_controlId(controlId), m_buttons(std::move(buttons)) {
  setObjectName(QStringLiteral("id%1").arg(controlId));
  setGeometry(0, 0, size.width(), size.height());
  setAutoFillBackground(false);
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    // The button's constructor reads its record, so the table has to be in place already. As a
    // child widget the button is deleted by Qt together with the toolbar.
    auto* b = new ToolbarButton(this, i);
    m_buttons[i].window = b;
    m_buttons[i].savedState = m_buttons[i].state;
  }
}

// With a command id used twice, the first record in the table is the one found.
ToolbarButtonRecord* Toolbar::find(int commandId) {
  for (auto& b : m_buttons)
    if (b.commandId == commandId) return &b;
  return nullptr;
}

const ToolbarButtonRecord* Toolbar::find(int commandId) const {
  for (const auto& b : m_buttons)
    if (b.commandId == commandId) return &b;
  return nullptr;
}

int Toolbar::buttonState(int commandId) const {
  const auto* b = find(commandId);
  return b ? b->state : -1;
}

bool Toolbar::setButtonState(int commandId, int state) {
  auto* b = find(commandId);
  if (!b) return false;
  // Compared before the assignment below, which would otherwise hide the change and skip the
  // repaint.
  const bool changed = b->state != state;
  b->state = state;
  b->savedState = state;
  if (changed && b->window) b->window->update();
  return true;
}

ToolbarButton* Toolbar::button(int commandId) const {
  const auto* b = find(commandId);
  return b ? b->window : nullptr;
}

const ToolbarButtonRecord* Toolbar::record(int commandId) const { return find(commandId); }

void Toolbar::passCommand(int commandId, int notifyCode, QWidget* from) {
  emit command(commandId, notifyCode, from);
}

void Toolbar::paintEvent(QPaintEvent*) {
  // Light grey inside a black outline, with a one-pixel raised edge.
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(rect(), QColor(192, 192, 192));
  p.setPen(Qt::black);
  p.drawRect(0, 0, w - 1, h - 1);
  p.setPen(Qt::white);
  p.drawLine(1, 1, w - 2, 1);
  p.drawLine(1, 1, 1, h - 2);
  // Drawn after the white lines, so the grey takes the two corner pixels where they meet.
  p.setPen(QColor(128, 128, 128));
  p.drawLine(1, h - 2, w - 2, h - 2);
  p.drawLine(w - 2, 1, w - 2, h - 2);
}

ToolbarButton::ToolbarButton(Toolbar* toolbar, std::size_t index)
    : QWidget(toolbar), m_toolbar(toolbar), m_index(index) {
  const auto& r = record();
  setObjectName(QStringLiteral("id%1").arg(r.commandId));
  setGeometry(r.x, r.y, r.width, r.height);
  setCursor(Qt::ArrowCursor);
}

// The record is fetched by index each time, so m_buttons must keep its order and must not shrink
// while buttons exist.
const ToolbarButtonRecord& ToolbarButton::record() const { return m_toolbar->m_buttons[m_index]; }
ToolbarButtonRecord& ToolbarButton::rec() { return m_toolbar->m_buttons[m_index]; }

void ToolbarButton::showState(int state) {
  // Mouse moves call this again and again with the same state; returning early avoids a repaint
  // for each.
  if (rec().state == state) return;
  rec().state = state;
  update();
}

void ToolbarButton::paintEvent(QPaintEvent*) {
  const auto& r = record();
  const QPixmap* pic = nullptr;
  if (r.state < 0) {
    pic = r.disabled.isNull() ? nullptr : &r.disabled;
  } else if (r.state == kToolbarPressed) {
    pic = r.pressed.isNull() ? &r.states[0] : &r.pressed;
  } else if (r.state <= 2) {
    pic = r.states[r.state].isNull() ? &r.states[0] : &r.states[r.state];
  } else {
    // States above 3 have no picture of their own and use that of state 0.
    pic = &r.states[0];
  }
  QPainter p(this);
  // The picture is scaled to the button's rectangle if its size differs.
  if (pic && !pic->isNull()) p.drawPixmap(rect(), *pic);
}

void ToolbarButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || record().state < 0) return;
  // This must come before showState, which overwrites state with the pressed value.
  rec().savedState = rec().state;
  // Qt's implicit grab keeps the moves and the release coming to this button
  // while the left button is held, wherever the pointer goes.
  m_captured = true;
  showState(kToolbarPressed);
}

void ToolbarButton::mouseMoveEvent(QMouseEvent* event) {
  if (!m_captured) return;
  const bool inside = rect().contains(event->position().toPoint());
  // Dragging off the button shows the state from before the press, and dragging back presses it
  // again.
  showState(inside ? kToolbarPressed : record().savedState);
}

void ToolbarButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_captured || event->button() != Qt::LeftButton) return;
  m_captured = false;
  const bool inside = rect().contains(event->position().toPoint());
  // Releasing outside cancels the click: the saved state is not stepped and no command is sent.
  if (!inside) return;
  auto& r = rec();
  if (r.cycleCount > 0) {
    // A button shown in a state beyond its cycle (a status button starts in
    // state 2 of a 0/1 cycle) also wraps to 0 rather than show state 3.
    r.savedState = r.savedState + 1;
    // With a count of 2 the clicks give 1, 0, 1; with a count of 1 the result is 0 each time.
    if (r.savedState >= r.cycleCount) r.savedState = 0;
  }
  // The new state is stored before the command goes out, so a directly connected receiver already
  // reads it from buttonState and may replace it with setButtonState.
  r.state = r.savedState;
  update();
  m_toolbar->passCommand(r.commandId, 0, this);
}

}  // namespace corvan::shared
