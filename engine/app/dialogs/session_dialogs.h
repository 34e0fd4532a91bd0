// SPDX-License-Identifier: GPL-3.0-or-later
// Select Satellite (9), Information (6) and About (5), thin windows over
// session_forms.h.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <QDialog>

class QListWidget;

namespace corvan::engine::dialogs {

class SelectSatelliteDialog final : public QDialog {
  Q_OBJECT
 public:
  SelectSatelliteDialog(Engine& engine, QWidget* parent = nullptr);

 private:
  void choose();

  Engine& m_engine;
  QListWidget* m_list = nullptr;
};

class InformationDialog final : public QDialog {
  Q_OBJECT
 public:
  InformationDialog(Engine& engine, QWidget* parent = nullptr);
};

class AboutDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace corvan::engine::dialogs
