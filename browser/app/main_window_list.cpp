// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet's list: the client area with its header and lines, the scroll
// bars, the keys and clicks, and the view shown.
#include "app/main_window.h"
#include "app/list_area.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "core/commands.h"

namespace corvan::browser {

// The opaque attribute tells Qt not to clear the background, so paintList has to fill the whole
// area itself. Strong focus lets the area take the keys after a click or by Tab.
ListArea::ListArea(MainWindow* w) : QWidget(w), m_window(w) {
  setObjectName(QStringLiteral("listArea"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The painter has to be opened on this widget during its paint event. The drawing is left to the
// window, which holds the list, the cursor and the geometry.
void ListArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  m_window->paintList(p);
}
void ListArea::keyPressEvent(QKeyEvent* e) { m_window->keyDown(e); }
void ListArea::mousePressEvent(QMouseEvent* e) { m_window->mouseDown(e, false); }
void ListArea::mouseDoubleClickEvent(QMouseEvent* e) { m_window->mouseDown(e, true); }

QWidget* MainWindow::listArea() const { return m_area; }

// Must run before buildScrollBars and buildToolbar, which use m_area as the parent of their
// widgets.
void MainWindow::buildListArea() {
  m_area = new ListArea(this);
  setCentralWidget(m_area);
}

void MainWindow::buildScrollBars() {
  m_vbar = new QScrollBar(Qt::Vertical, m_area);
  m_vbar->setObjectName(QStringLiteral("verticalBar"));
  m_hbar = new QScrollBar(Qt::Horizontal, m_area);
  m_hbar->setObjectName(QStringLiteral("horizontalBar"));
  // The bars take no focus, so that a click on them leaves the arrow and status keys with the
  // list.
  m_vbar->setFocusPolicy(Qt::NoFocus);
  m_hbar->setFocusPolicy(Qt::NoFocus);
  // actionTriggered comes after the slider position has moved but before the bar's value follows,
  // so the handler can still put the slider elsewhere. Each action becomes a cursor move, and the
  // bar then shows the selected entry.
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
      // The slider gives a position but shiftBy wants a distance: with the slider at 12 and a
      // shift of 5, the list shifts by 7.
      case QAbstractSlider::SliderMove: changed = m_cursor.shiftBy(m_hbar->sliderPosition() - m_cursor.shift); break;
      default: break;
    }
    // Puts the slider where the cursor's shift really stands, also when shiftBy changed nothing.
    m_hbar->setSliderPosition(m_cursor.shift);
    if (changed) m_area->update();
  });
}

// Refills m_shown for a view name. Fixed views are tried first, so an equation view of the same
// name is not reached. An unknown name gives false and leaves m_shown untouched.
bool MainWindow::fillView(const QString& name) {
  const std::string n = name.toStdString();
  if (const auto fixed = fixedViewNamed(n)) {
    fillFixedView(*fixed, m_browser->directory(), m_browser->table(), m_shown);
    return true;
  }
  if (const auto* view = findEquationView(m_equationViews, n))
    return FillEquationView(*view, m_browser->directory(), m_browser->table(), m_shown);
  return false;
}

void MainWindow::showView(const QString& name) {
  // On failure the method leaves before the name, cursor and bars change. m_shownView thus holds a
  // name that could be filled, which entryAdded uses again.
  if (!fillView(name)) return;
  m_shownView = name;
  m_cursor.setCount(m_shown.count());
  m_cursor.reset();
  syncScrollBars();
  m_area->update();
  m_area->setFocus();
}

// Empties the list and brings cursor and bars to zero entries. Clearing the view name also makes
// entryAdded ignore new entries until a view is shown again.
void MainWindow::directoryCleared() {
  m_shown.clear();
  m_shownView.clear();
  m_cursor.setCount(0);
  m_cursor.reset();
  syncScrollBars();
  m_area->update();
}

// Repaints the whole area without looking for the changed entry's row; the lines read their status
// afresh when painted.
void MainWindow::entryChanged(std::uint32_t) { m_area->update(); }

void MainWindow::entryAdded(std::uint32_t) {
  // A search result is not a view: it stays as the operator asked for it.
  if (m_shownView.isEmpty()) return;
  const DirectoryEntry* before = selectedEntry();
  // Refilling the view can move entries to other indexes, so the selection is kept by file number.
  // Zero stands for no selection.
  const std::uint32_t keep = before ? before->fileNumber : 0;
  if (!fillView(m_shownView)) return;
  m_cursor.setCount(m_shown.count());
  const int at = keep ? m_shown.indexOf(keep) : -1;
  if (at >= 0) {
    // At the top of the list new entries come in above the selection;
    // further down the selected entry keeps its row.
    const bool atTop = m_cursor.firstShown == 0 && at < m_cursor.visibleRows();
    // Further down, an entry on row 3 that moves from index 20 to 22 gets firstShown = 22 - 3 + 1
    // = 20 and stays on row 3. Near the start the result could be negative, so it stops at 0.
    m_cursor.firstShown = atTop ? 0 : std::max(0, at - m_cursor.selectedRow + 1);
    m_cursor.selected = at;
    // Worked out again from the other two, since the row changes when firstShown was held at 0:
    // index 4 then lies on row 5.
    m_cursor.selectedRow = at - m_cursor.firstShown + 1;
  } else {
    // The entry kept is no longer in the view, or none was selected, so the cursor starts over.
    m_cursor.reset();
  }
  syncScrollBars();
  m_area->update();
}

// Fits toolbar, bars and cursor to the area's size and the current font. All these widgets must
// exist before the first call.
void MainWindow::relayout() {
  const QFontMetrics fm(m_font);
  m_geometry = ListGeometry::compute(m_area->width(), m_area->height(), fm.averageCharWidth(), fm.height());
  m_toolbar->setGeometry(0, 0, m_area->width(), kToolbarHeight);
  const auto& v = m_geometry.verticalBar;
  const auto& h = m_geometry.horizontalBar;
  // A very small window can give a negative length, which is held at 0 here and for the horizontal
  // bar.
  m_vbar->setGeometry(v.x, v.y, v.width, std::max(v.height, 0));
  m_hbar->setGeometry(h.x, h.y, std::max(h.width, 0), h.height);
  // The cursor gets the new page size first, because syncScrollBars takes the page steps and the
  // largest shift from it.
  m_cursor.resized(m_geometry.visibleRows, m_geometry.visibleColumns);
  syncScrollBars();
}

// Copies the cursor's state to both bars with their signals blocked. Ranges are set before values,
// since a bar cuts its value to its range.
void MainWindow::syncScrollBars() {
  const QSignalBlocker bv(m_vbar), bh(m_hbar);
  // The bar counts selected entries, not top lines: 50 entries give 0 to 49, and an empty list
  // gives 0 to 0.
  m_vbar->setRange(0, std::max(m_cursor.count() - 1, 0));
  m_vbar->setPageStep(std::max(m_cursor.visibleRows(), 1));
  m_vbar->setValue(m_cursor.selected);
  m_hbar->setRange(0, m_cursor.maxShift());
  m_hbar->setPageStep(std::max(m_cursor.pageColumns(), 1));
  m_hbar->setValue(m_cursor.shift);
}

// Rows count from 1. The rectangle starts at x 0 so that it takes in the file number as well as
// the line.
QRect MainWindow::rowRect(int row) const {
  return QRect(0, m_geometry.rowTop(row), m_geometry.right, m_geometry.lineHeight);
}

// Shows a cursor move that has already been made; oldSelected is the index before it. The bar is
// set without signals.
void MainWindow::applyMove(Redraw redraw, int oldSelected) {
  {
    const QSignalBlocker b(m_vbar);
    m_vbar->setValue(m_cursor.selected);
  }
  if (redraw == Redraw::Lines) {
    // Turns the old index into its row: with firstShown 10 and index 12, row 3. This holds only
    // while firstShown is unchanged, so a move that scrolls needs the full repaint.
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

// Draws the header, the frame and the visible lines from the cursor and the geometry, and brings
// the status buttons up to date.
void MainWindow::paintList(QPainter& p) {
  const QFontMetrics fm(m_font);
  const auto& g = m_geometry;
  // Needed on each paint, as Qt does not clear an opaque widget.
  p.fillRect(m_area->rect(), Qt::white);
  p.setFont(m_font);
  p.setPen(Qt::black);
  const int headerY = kToolbarHeight + g.lineHeight / 2;
  // The number column's header is drawn without the shift, so it stays in place when the text is
  // moved sideways.
  p.drawText(8, headerY + fm.ascent(), QString::fromLatin1(kFileNumberHeader.data(), 7));
  const int textColumns = std::max(g.visibleColumns - 10, 0);
  p.setClipRect(QRect(0, 0, std::max(g.right, 0), m_area->height()));
  // Header and lines are cut with the same shift and column count, which keeps the columns under
  // their titles.
  const auto header = visiblePart(kColumnHeader, m_cursor.shift, textColumns);
  p.drawText(g.textLeft(), headerY + fm.ascent(), QString::fromLatin1(header.data(), static_cast<int>(header.size())));
  p.setClipping(false);
  // The frame line on the list area's left and top edges.
  p.drawLine(g.left - 1, g.top - 1, g.right, g.top - 1);
  p.drawLine(g.left - 1, g.top - 1, g.left - 1, g.bottom);

  // Taken once, so that all lines of one paint show the same state of the table.
  const auto snap = m_browser->table().snapshot();
  const QPalette pal = palette();
  p.setClipRect(QRect(g.left, g.top, std::max(g.right - g.left, 0), std::max(g.bottom - g.top, 0)));
  for (int row = 1; row <= g.visibleRows; ++row) {
    const int index = m_cursor.firstShown + row - 1;
    const DirectoryEntry* e = m_shown.at(index);
    // The first index without an entry ends the list, and the rows below stay white.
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
    // Only the width of the two texts is coloured, so the highlight leaves a gap between number
    // and line.
    p.fillRect(QRect(8, y, fm.horizontalAdvance(numberText), g.lineHeight), bg);
    p.fillRect(QRect(g.textLeft(), y, fm.horizontalAdvance(lineQ), g.lineHeight), bg);
    p.setPen(fg);
    p.drawText(8, y + fm.ascent(), numberText);
    p.drawText(g.textLeft(), y + fm.ascent(), lineQ);
  }
  p.setClipping(false);
  // Moving the selection does not set the buttons itself. It asks for a repaint, and the buttons
  // follow from here.
  if (m_shown.count() > 0) setStatusButtons();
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
      // A shift moves the text of every line but not the selection, so the whole area is repainted
      // and applyMove is passed by.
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
      // Only a single character typed without Ctrl or Alt can be a status key. Shift is let
      // through, and a character outside Latin-1 becomes 0.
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
      // The first press of a double click has already selected the row, so the view command finds
      // the entry under the pointer.
      if (doubleClick) {
        runCommand(cmd::kView);
      } else if (const int row = m_geometry.rowAt(pos.x(), pos.y())) {
        const int old = m_cursor.selected;
        if (m_cursor.clickRow(row)) applyMove(Redraw::Lines, old);
      }
      break;
    case Qt::RightButton:
      // The right button does not select: it describes the entry already selected, wherever the
      // pointer is.
      if (m_shown.count() > 0) runCommand(cmd::kInformation);
      break;
    case Qt::MiddleButton:
      // Posted, as the reply command comes after the click is done.
      QTimer::singleShot(0, this, [this] { runCommand(cmd::kReply); });
      break;
    default: break;
  }
}

}  // namespace corvan::browser
