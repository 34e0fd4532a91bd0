// SPDX-License-Identifier: GPL-3.0-or-later
// The first set-up from the window's Setup menu while there is no
// CORVAN.INI: the answers of `tavo --init` in one dialog.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <QDialog>

#include "core/command_line.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace corvan::engine::app {

class FirstSetupDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit FirstSetupDialog(QWidget* parent = nullptr);

  // The answers as entered; empty error when they are complete and good.
  InitAnswers answers(std::string& error) const;

 private:
  void accept() override;
  void choiceChanged();

  QLineEdit* m_callsign;
  QLineEdit* m_port;
  QComboBox* m_satellite;
  QLineEdit* m_name;
  QLineEdit* m_broadcast;
  QLineEdit* m_bbs;
  QLineEdit* m_folder;
  QLabel* m_problem;
};

}  // namespace corvan::engine::app
