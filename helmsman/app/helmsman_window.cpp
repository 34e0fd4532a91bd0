// SPDX-License-Identifier: GPL-3.0-or-later
#include "helmsman_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <cmath>

#include <corvan/helmsman/pass_list.h>

namespace corvan::helmsman::app {

// Shows the tracker's state in a window of two tables, a sky plot, labels and a log pane. The
// runtime does the work and signals each change; refresh() then reads everything again from its
// controller, so the widgets hold no state of their own. User input goes the other way only
// through the switching box and the closing of the window. Log lines reach the pane through
// PaneLog, which drops them until a pane has been set.
void PaneLog::log(LogLevel level, std::string_view text) {
  if (!m_pane) return;
  // The engine's colours (red errors, blue notices), lighter on a dark pane;
  // progress in the pane's own text colour.
  const bool dark = m_pane->palette().base().color().lightness() < 128;
  const QString colour = level == LogLevel::Error    ? (dark ? "#ff7070" : "#ff0000")
                         : level == LogLevel::Notice ? (dark ? "#80b0ff" : "#0000ff")
                                                     : QString();
  // Drops the date: "2027-01-03 20:21:00" becomes "20:21:00".
  const QString when = m_clock ? QString::fromStdString(utcText(m_clock())).mid(11) + " " : QString();
  // appendHtml() would take a "<" or "&" in the message for markup, so the text is escaped before
  // the colour span is put round it.
  const QString line = QString::fromUtf8(text.data(), static_cast<int>(text.size())).toHtmlEscaped();
  m_pane->appendHtml(when.toHtmlEscaped() +
                     (colour.isEmpty() ? line : "<span style=\"color:" + colour + "\">" + line + "</span>"));
}

namespace {

// Makes an empty table that is for display only, without editing or selection. The parent owns it.
QTableWidget* table(const char* name, const QStringList& headers, QWidget* parent) {
  auto* t = new QTableWidget(0, headers.size(), parent);
  t->setObjectName(name);
  t->setHorizontalHeaderLabels(headers);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return t;
}

// Creates the item on first use and keeps it afterwards. The text is set only when it differs,
// which spares the table needless updates at each refresh.
void setCell(QTableWidget* t, int row, int column, const QString& text) {
  auto* item = t->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    t->setItem(row, column, item);
  }
  if (item->text() != text) item->setText(text);
}

QString timeOfDay(double t) { return QString::fromStdString(utcText(t)).mid(5, 11); }  // "MM-DD HH:MM"

}  // namespace

// The order of the steps counts: the widgets exist before the first refresh can come, the pane is
// set before anything is logged here, and the runtime starts last. The optional rotor, radio and
// engine are passed on to the runtime.
HelmsmanWindow::HelmsmanWindow(HelmsmanSettings settings, std::optional<double> from, double speed, Rotor* rotor,
                               Radio* radio, EngineLink* engine, QWidget* parent)
    : QMainWindow(parent), m_runtime(std::move(settings), m_log, from, speed, rotor, radio, engine) {
  setObjectName("helmsmanWindow");
  setWindowTitle("Helmsman");
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  auto* top = new QHBoxLayout;
  outer->addLayout(top, 3);

  auto* left = new QVBoxLayout;
  top->addLayout(left, 3);
  m_current = table("currentList", {"Satellite", "Azimuth", "Elevation", "Range km", "Rate km/s"}, central);
  m_current->setMinimumHeight(110);
  left->addWidget(m_current, 1);
  m_passes = table("passList", {"Satellite", "AOS (UTC)", "AOS Az", "Max El", "LOS (UTC)", "LOS Az"}, central);
  left->addWidget(m_passes, 2);

  auto* right = new QVBoxLayout;
  top->addLayout(right, 2);
  m_plot = new PolarPlot(central);
  right->addWidget(m_plot, 1);
  m_channel = new QLabel(central);
  m_channel->setObjectName("channel");
  right->addWidget(m_channel);
  m_status = new QLabel(central);
  m_status->setObjectName("tracking");
  right->addWidget(m_status);
  m_switching = new QCheckBox("Switching", central);
  m_switching->setObjectName("switching");
  m_switching->setToolTip("Tell the engine which satellite is coming");
  m_switching->setChecked(m_runtime.controller().switching());
  // Connected after the box has taken its first state, so that setting it does not call back into
  // the controller.
  connect(m_switching, &QCheckBox::toggled, this, [this](bool on) { m_runtime.controller().setSwitching(on); });
  right->addWidget(m_switching);

  m_logPane = new QPlainTextEdit(central);
  m_logPane->setObjectName("log");
  m_logPane->setReadOnly(true);
  // The oldest lines are dropped beyond 200, so a long run does not fill the memory.
  m_logPane->setMaximumBlockCount(200);
  outer->addWidget(m_logPane, 1);
  m_log.setPane(m_logPane);
  m_log.setClock([this] { return m_runtime.now(); });
  setCentralWidget(central);
  resize(820, 560);

  // Connected before start(), so that a change signalled while starting is not missed.
  connect(&m_runtime, &Runtime::changed, this, [this] { refresh(); });
  if (!m_runtime.controller().settings().station)
    m_log.log(LogLevel::Error, "The station's position is not set: no passes, no tracking");
  // A failed start is only logged; the window stays open to show the reason.
  if (!m_runtime.start()) m_log.log(LogLevel::Error, "Another Helmsman runs, or the bus is not available");
}

void HelmsmanWindow::refresh() {
  fillCurrent();
  fillPasses();
  fillPlot();
  const Channel& c = m_runtime.controller().channel();
  m_channel->setText(QString("Uplink %1, downlink %2, offset %3 Hz").arg(c.uplink).arg(c.downlink).arg(c.downlinkOffset));
  const Tracker& t = m_runtime.controller().tracker();
  QString status = t.tracking().empty() ? QString("Not tracking") : "Tracking " + QString::fromStdString(t.tracking());
  // The position read back and the frequencies may be absent, and they are shown only while a
  // satellite is tracked, so old values do not linger after a pass.
  if (const auto at = t.rotorReadBack(); at && !t.tracking().empty())
    status += QString(", antenna at %1/%2").arg(at->first).arg(at->second);
  if (const auto f = t.lastFrequencies(); f && !t.tracking().empty())
    status += QString("\nRX %1 Hz, TX %2 Hz").arg(f->first).arg(f->second);
  m_status->setText(status);
}

void HelmsmanWindow::fillCurrent() {
  const auto& now = m_runtime.controller().now();
  // Shrinking the row count also removes the rows of satellites no longer in the list.
  m_current->setRowCount(static_cast<int>(now.size()));
  for (int i = 0; i < static_cast<int>(now.size()); ++i) {
    const auto& s = now[static_cast<std::size_t>(i)];
    setCell(m_current, i, 0, QString::fromStdString(s.name));
    if (!s.look) {
      // The other columns are blanked because the row's items are reused and may still hold the
      // figures of another satellite.
      for (int c = 1; c < 5; ++c) setCell(m_current, i, c, c == 1 ? "no keps" : "");
      continue;
    }
    setCell(m_current, i, 1, QString::number(s.look->azimuth, 'f', 1));
    setCell(m_current, i, 2, QString::number(s.look->elevation, 'f', 1));
    setCell(m_current, i, 3, QString::number(s.look->range, 'f', 0));
    setCell(m_current, i, 4, QString::number(s.look->rangeRate, 'f', 3));
  }
}

void HelmsmanWindow::fillPasses() {
  const auto& passes = m_runtime.controller().passes();
  m_passes->setRowCount(static_cast<int>(passes.size()));
  for (int i = 0; i < static_cast<int>(passes.size()); ++i) {
    const auto& sp = passes[static_cast<std::size_t>(i)];
    setCell(m_passes, i, 0, QString::fromStdString(sp.satellite));
    setCell(m_passes, i, 1, timeOfDay(sp.pass.aos));
    // The remainder is taken after rounding, so that 359.6 shows as 0 and not as 360.
    setCell(m_passes, i, 2, QString::number(std::lround(sp.pass.aosAzimuth) % 360));
    setCell(m_passes, i, 3, QString::number(sp.pass.maxElevation, 'f', 1));
    setCell(m_passes, i, 4, timeOfDay(sp.pass.los));
    setCell(m_passes, i, 5, QString::number(std::lround(sp.pass.losAzimuth) % 360));
  }
}

// Picks one pass, samples its path across the sky and marks where the satellite is now. The
// pointer to the pass leads into the controller's list and is used only within this call.
void HelmsmanWindow::fillPlot() {
  const Controller& c = m_runtime.controller();
  const double now = m_runtime.now();
  // The pass being tracked, else the first not yet over.
  const SatellitePass* coming = nullptr;
  const std::string& tracked = c.tracker().tracking();
  // A satellite can have several passes in the list, so the name alone is not enough: the pass
  // must also be under way. The start may lie up to one second ahead.
  for (const auto& sp : c.passes())
    if (!tracked.empty() && sp.satellite == tracked && sp.pass.aos <= now + 1 && sp.pass.los >= now) {
      coming = &sp;
      break;
    }
  // Takes the first pass in list order that has not ended, which may be one already under way. It
  // does nothing if the loop above found a pass.
  for (const auto& sp : c.passes())
    if (!coming && sp.pass.los >= now) {
      coming = &sp;
      break;
    }
  if (!coming || !c.settings().station) {
    // Without a pass or a station position the plot is emptied, so an old track does not stay on
    // it.
    m_plot->setTrack("No pass", {}, std::nullopt);
    return;
  }
  const TrackedSatellite* sat = c.satellite(coming->satellite);
  if (!sat || !sat->model) return;
  std::vector<SkyPoint> track;
  const double span = coming->pass.los - coming->pass.aos;
  // About one step for every ten seconds, held to 2..400: a pass of 600 seconds gets 60 steps, one
  // of 15 seconds gets 2.
  const int steps = std::clamp(static_cast<int>(span / 10.0), 2, 400);
  // Both ends are included, so 60 steps give up to 61 points. A moment for which no angles can be
  // worked out is left out of the track.
  for (int i = 0; i <= steps; ++i)
    if (auto la = lookAnglesAt(*sat->model, *c.settings().station, coming->pass.aos + span * i / steps))
      track.push_back({la->azimuth, la->elevation});
  // Stays empty if there are no angles for the present moment.
  std::optional<SkyPoint> here;
  if (auto la = lookAnglesAt(*sat->model, *c.settings().station, now)) here = SkyPoint{la->azimuth, la->elevation};
  m_plot->setTrack(QString::fromStdString(coming->satellite) + "  AOS " + timeOfDay(coming->pass.aos) + " UTC",
                   std::move(track), here);
}

void HelmsmanWindow::closeEvent(QCloseEvent* event) {
  // The runtime is stopped while the window and its log pane still exist, so lines logged during
  // the stop have somewhere to go.
  m_runtime.stop();
  event->accept();
}

}  // namespace corvan::helmsman::app
