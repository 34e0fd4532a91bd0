// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's client area: slot panes, the message log, the monitor
// log, the text row and the status row, placed by computeLayout and drawn
// from the engine's reports.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include "core/layout.h"
#include "core/log_ring.h"
#include "core/sink.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <functional>
#include <string>


namespace corvan::engine::app {

class EngineView final : public QWidget {
  Q_OBJECT
 public:
  explicit EngineView(QWidget* parent = nullptr);

  // The log font; recomputes W, H and the layout.
  void setLogFont(const QFont& font);
  // The client size at which every pane shows, with monitorLines lines of
  // the monitor log, in the log font.
  QSize roomForEveryPane(int monitorLines = 6) const;
  const QFont& logFont() const { return m_font; }
  // The station's callsign, drawn red in the text row.
  void setOwnCallsign(std::string callsign) { m_callsign = std::move(callsign); }

  // The sink's drawing: the logs repaint their area at once.
  void addLogLine(Colour colour, std::string_view text);
  void addMonitorText(std::string_view text);
  void setStatus(StatusPane pane, std::string_view text);
  void setSlotText(int index, std::string_view text);

  const MessageLog& messageLog() const { return m_messages; }
  const MonitorLog& monitorLog() const { return m_monitor; }
  const WindowLayout& layout() const { return m_layout; }
  const std::string& status(StatusPane pane) const { return m_status[static_cast<int>(pane)]; }
  int charWidth() const { return m_layout.charWidth; }
  int lineHeight() const { return m_layout.lineHeight; }

 signals:
  void slotDoubleClicked(int slot);
  void uploadIndicatorDoubleClicked();
  // A directory line of the message log: its file number and text.
  void fileLineDoubleClicked(quint32 fileNumber, QString line);
  void rightClicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  void relayout();
  void drawLog(QPainter& p, const LogRing& ring, const Rect& area, bool colours);
  void drawPane(QPainter& p, const Rect& r, const std::string& text, bool centred);
  void drawWrapped(QPainter& p, const Rect& r, const std::string& text);
  void frame(QPainter& p, const Rect& r);

  QFont m_font;
  WindowLayout m_layout;
  MessageLog m_messages;
  MonitorLog m_monitor;
  std::array<std::string, kSlotPaneCount> m_slots{};
  std::array<std::string, kStatusPaneCount> m_status{};
  std::string m_callsign;
};

}  // namespace corvan::engine::app
