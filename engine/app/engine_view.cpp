// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/engine_view.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace corvan::engine::app {

namespace {

// Draws the engine's main view and turns mouse clicks on it into signals. Incoming text is kept in
// two log rings and two string arrays; painting reads those, so a change shows only once its area
// is repainted. The logs repaint at once, while the panes merely ask for an update. relayout must
// run whenever the size or the font changes, because painting, update areas and click tests all
// take their rectangles from m_layout.
const QColor kPaneFace(196, 196, 196);
const QColor kGreyPen(128, 128, 128);
const QColor kWhitePen(255, 255, 255);

QColor toQColor(Colour c) { return QColor(colourRed(c), colourGreen(c), colourBlue(c)); }

// Right and bottom count as one past the last pixel, so the plain difference is the size: left 10
// and right 30 make 20 wide.
QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Gives the index into m_layout.status. -1 marks a pane outside the status row, which setStatus
// then looks up as queueText or bbsText.
int rowPane(StatusPane pane) {
  switch (pane) {
    case StatusPane::Directory: return kPaneDirectory;
    case StatusPane::AutoRequest: return kPaneAuto;
    case StatusPane::Efficiency: return kPanePercent;
    case StatusPane::TncBytes: return kPaneT;
    case StatusPane::DirBytes: return kPaneD;
    case StatusPane::FileBytes: return kPaneF;
    case StatusPane::Upload: return kPaneUpload;
    default: return -1;
  }
}

}  // namespace

EngineView::EngineView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  m_status[static_cast<int>(StatusPane::Directory)] = "Dir <Up to Date>";
  m_status[static_cast<int>(StatusPane::AutoRequest)] = "Auto Idle";
  m_status[static_cast<int>(StatusPane::Efficiency)] = "0%";
  m_status[static_cast<int>(StatusPane::TncBytes)] = "T:0";
  m_status[static_cast<int>(StatusPane::DirBytes)] = "D:0";
  m_status[static_cast<int>(StatusPane::FileBytes)] = "F:0";
  // Also runs the first relayout, so m_layout is filled before a paint or a setter uses it.
  setLogFont(font());
}

void EngineView::setLogFont(const QFont& font) {
  m_font = font;
  relayout();
  update();
}

QSize EngineView::roomForEveryPane(int monitorLines) const {
  const QFontMetrics fm(m_font);
  // The character cell must be measured just as in relayout, or the size asked for would not match
  // the layout made from it. The floor of 1 covers a font that reports zero.
  const int W = std::max(1, fm.averageCharWidth());
  const int H = std::max(1, fm.height() + fm.leading());
  // The slot panes and the message log beside them (10H + 48), the monitor
  // log, the text band (4H + 15) and the status row's panes and indicator.
  const int width = std::max(68 * W + 40, 25 * W + 4 + 40 * W);
  // With H = 16 and six monitor lines this is 160 + 48 + 3 + 96 + 2 + 64 + 15 + 1 = 389 pixels.
  const int height = 10 * H + 48 + 3 + monitorLines * H + 2 + 4 * H + 15 + 1;
  return QSize(width, height);
}

void EngineView::relayout() {
  const QFontMetrics fm(m_font);
  m_layout = computeLayout(width(), height(), std::max(1, fm.averageCharWidth()), std::max(1, fm.height() + fm.leading()));
}

void EngineView::resizeEvent(QResizeEvent*) { relayout(); }

void EngineView::addLogLine(Colour colour, std::string_view text) {
  m_messages.add(colour, text);
  // repaint draws before it returns, so the line shows even if the caller does not get back to the
  // event loop soon; update would wait for that loop.
  if (!m_layout.messageLog.empty()) repaint(toQRect(m_layout.messageLog));
}

void EngineView::addMonitorText(std::string_view text) {
  m_monitor.addText(text);
  if (!m_layout.monitorLog.empty()) repaint(toQRect(m_layout.monitorLog));
}

void EngineView::setStatus(StatusPane pane, std::string_view text) {
  auto& s = m_status[static_cast<int>(pane)];
  if (s == text) return;
  s.assign(text);
  const int row = rowPane(pane);
  // The area grows by a pixel on each side because frame draws its lines just outside the pane.
  if (row >= 0)
    update(toQRect(m_layout.status[row]).adjusted(-1, -1, 1, 1));
  else
    update(toQRect(pane == StatusPane::QueueText ? m_layout.queueText : m_layout.bbsText).adjusted(-1, -1, 1, 1));
}

void EngineView::setSlotText(int index, std::string_view text) {
  if (index < 0 || index >= kSlotPaneCount) return;
  m_slots[index].assign(text.substr(0, 49));
  if (!m_layout.slotPanes[index].empty()) update(toQRect(m_layout.slotPanes[index]).adjusted(-1, -1, 1, 1));
}

// Grey above and left with white below and right makes the pane look sunken. The lines lie just
// outside r, so they do not cover the pane's fill.
void EngineView::frame(QPainter& p, const Rect& r) {
  const int l = r.left - 1, t = r.top - 1, rt = r.right, b = r.bottom;
  p.setPen(kGreyPen);
  p.drawLine(l, t, rt, t);
  p.drawLine(l, t, l, b);
  p.setPen(kWhitePen);
  p.drawLine(l, b, rt, b);
  p.drawLine(rt, t, rt, b);
}

void EngineView::drawPane(QPainter& p, const Rect& r, const std::string& text, bool centred) {
  if (r.empty()) return;
  p.fillRect(toQRect(r), kPaneFace);
  frame(p, r);
  p.setPen(Qt::black);
  p.drawText(toQRect(r).adjusted(2, 0, -2, 0), (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
             QString::fromLatin1(text.data(), static_cast<int>(text.size())));
}

void EngineView::drawLog(QPainter& p, const LogRing& ring, const Rect& area, bool colours) {
  if (area.empty()) return;
  p.fillRect(toQRect(area), Qt::white);
  const int H = m_layout.lineHeight;
  const QFontMetrics fm(m_font);
  p.save();
  p.setClipRect(toQRect(area));
  // Runs from the newest line at the bottom upwards. An area from 0 to 50 with lines of 16 takes
  // three, ending at 50, 34 and 18; a fourth would start above the top, so the loop stops and the
  // 2 pixels left over stay white.
  for (std::size_t k = 0; k < ring.size(); ++k) {
    const int bottom = area.bottom - static_cast<int>(k) * H;
    if (bottom - H < area.top) break;
    const LogLine& line = ring.newest(k);
    p.setPen(colours ? toQColor(line.colour) : QColor(Qt::black));
    p.drawText(area.left + 2, bottom - H + fm.ascent(), QString::fromLatin1(line.text.data(), static_cast<int>(line.text.size())));
  }
  p.restore();
}

// Word-wrapped text with the first occurrence of the station's callsign in red.
void EngineView::drawWrapped(QPainter& p, const Rect& r, const std::string& text) {
  if (r.empty()) return;
  p.fillRect(toQRect(r), kPaneFace);
  frame(p, r);
  const QFontMetrics fm(m_font);
  // npos leaves all the text black, since no index reaches it. Otherwise the range is in
  // characters of the whole text, so a callsign inside a longer word is coloured without its
  // neighbours.
  const std::size_t red = m_callsign.empty() ? std::string::npos : text.find(m_callsign);
  const std::size_t redEnd = red == std::string::npos ? red : red + m_callsign.size();
  int x = r.left + 2, y = r.top + fm.ascent();
  const int H = m_layout.lineHeight;
  std::size_t i = 0;
  p.save();
  p.setClipRect(toQRect(r));
  while (i < text.size() && y - fm.ascent() + H <= r.bottom + 1) {
    std::size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    const QString word = QString::fromLatin1(text.data() + i, static_cast<int>(end - i));
    const int w = fm.horizontalAdvance(word);
    // A word at the start of a line is not moved down however wide it is, as the next line would
    // be no wider; the clip cuts it off.
    if (x > r.left + 2 && x + w > r.right - 2) {
      x = r.left + 2;
      y += H;
      if (y - fm.ascent() + H > r.bottom + 1) break;
    }
    // Drawn one character at a time because the colour can change within a word.
    for (std::size_t c = i; c < end; ++c) {
      p.setPen(c >= red && c < redEnd ? QColor(255, 0, 0) : QColor(Qt::black));
      const QString ch = QString(QLatin1Char(text[c]));
      p.drawText(x, y, ch);
      x += fm.horizontalAdvance(ch);
    }
    x += fm.horizontalAdvance(QLatin1Char(' '));
    i = end + 1;
  }
  p.restore();
}

void EngineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(m_font);
  const WindowLayout& l = m_layout;
  const int X = width(), Y = height();
  // Dividers: right of the slot column, above the monitor log and above the bottom band.
  p.setPen(kGreyPen);
  // A grey line with a white one a pixel further on looks like a groove. With charWidth 8 the
  // vertical pair stands at x = 202 and 203.
  p.drawLine(25 * l.charWidth + 2, 0, 25 * l.charWidth + 2, l.upperHeight);
  p.drawLine(0, l.upperHeight, X, l.upperHeight);
  p.drawLine(0, Y - l.bandHeight, X, Y - l.bandHeight);
  p.setPen(kWhitePen);
  p.drawLine(25 * l.charWidth + 3, 0, 25 * l.charWidth + 3, l.upperHeight);
  p.drawLine(0, l.upperHeight + 1, X, l.upperHeight + 1);
  p.drawLine(0, Y - l.bandHeight + 1, X, Y - l.bandHeight + 1);

  for (int i = 0; i < kSlotPaneCount; ++i) drawPane(p, l.slotPanes[i], m_slots[i], false);
  drawLog(p, m_messages, l.messageLog, true);
  drawLog(p, m_monitor, l.monitorLog, false);
  drawWrapped(p, l.queueText, status(StatusPane::QueueText));
  drawWrapped(p, l.bbsText, status(StatusPane::BbsText));
  // QueueText and BbsText are left out because they are drawn wrapped above and rowPane would give
  // -1 for them, which is no index.
  const StatusPane row[] = {StatusPane::Directory, StatusPane::AutoRequest, StatusPane::Efficiency,
                            StatusPane::TncBytes,  StatusPane::DirBytes,    StatusPane::FileBytes,
                            StatusPane::Upload};
  for (const StatusPane pane : row) drawPane(p, l.status[rowPane(pane)], status(pane), true);
}

void EngineView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int x = e->position().toPoint().x(), y = e->position().toPoint().y();
  for (int i = 0; i < kSlotPaneCount; ++i)
    if (m_layout.slotPanes[i].contains(x, y)) return emit slotDoubleClicked(i);
  if (m_layout.status[kPaneUpload].contains(x, y)) {
    // The pane's text serves as the state: the double click counts only while it is exactly "U".
    if (status(StatusPane::Upload) == "U") emit uploadIndicatorDoubleClicked();
    return;
  }
  const Rect& log = m_layout.messageLog;
  if (log.contains(x, y) && m_layout.lineHeight > 0) {
    // Rows count upwards from the bottom, as drawLog places them: with the bottom at 50 and lines
    // of 16, y = 40 is row 0 and y = 30 is row 1.
    const std::size_t row = static_cast<std::size_t>((log.bottom - y) / m_layout.lineHeight);
    const LogLine& line = m_messages.line(m_messages.lineForRow(row));
    // A line without a file number gives no signal. The text goes out as a copy, so a handler that
    // adds log lines does not change what it was handed.
    if (auto number = logLineFileNumber(line.text))
      emit fileLineDoubleClicked(*number, QString::fromLatin1(line.text.data(), static_cast<int>(line.text.size())));
  }
}

void EngineView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) emit rightClicked();
}

}  // namespace corvan::engine::app
