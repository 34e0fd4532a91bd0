// SPDX-License-Identifier: GPL-3.0-or-later
// Helmsman's window: the pass list, where each satellite stands now
// (azimuth, elevation, range, range rate), the polar plot of the coming
// pass, the channel the engine chose, the "Switching" check box and the log.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <functional>

#include <corvan/helmsman/devices.h>

#include "polar_plot.h"
#include "runtime.h"

namespace corvan::helmsman::app {

// Log lines into the window's log pane (and nothing else), each with the
// time of the pass clock.
class PaneLog final : public LogSink {
 public:
  void setPane(QPlainTextEdit* pane) { m_pane = pane; }
  void setClock(std::function<double()> clock) { m_clock = std::move(clock); }
  void log(LogLevel level, std::string_view text) override;

 private:
  QPlainTextEdit* m_pane = nullptr;
  std::function<double()> m_clock;
};

class HelmsmanWindow final : public QMainWindow {
  Q_OBJECT
 public:
  HelmsmanWindow(HelmsmanSettings settings, std::optional<double> from, double speed = 1.0, Rotor* rotor = nullptr,
                 Radio* radio = nullptr, EngineLink* engine = nullptr, QWidget* parent = nullptr);

  Runtime& runtime() { return m_runtime; }
  // Fills the views from the controller (after every step of the clock).
  void refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void fillPasses();
  void fillCurrent();
  void fillPlot();

  PaneLog m_log;
  Runtime m_runtime;
  QTableWidget* m_passes = nullptr;
  QTableWidget* m_current = nullptr;
  PolarPlot* m_plot = nullptr;
  QLabel* m_channel = nullptr;
  QLabel* m_status = nullptr;
  QCheckBox* m_switching = nullptr;
  QPlainTextEdit* m_logPane = nullptr;
  double m_passesFilledAt = -1;
};

}  // namespace corvan::helmsman::app
