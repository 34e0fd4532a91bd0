// SPDX-License-Identifier: GPL-3.0-or-later
// Attach Files: picks up to two files that travel with the message. The
// folder shown persists for the composer's run.
#pragma once

#include <QDialog>

#include <filesystem>

#include "core/attachments.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace corvan::composer {

class AttachDialog final : public QDialog {
  Q_OBJECT
 public:
  // currentDir: the folder to show; empty for the working folder. Updated as
  // the user moves.
  AttachDialog(Attachments& files, std::filesystem::path& currentDir, QWidget* parent);

  void addSelected();
  void removeSelected();

  // The dialog is left through OK only: closing it counts as OK.
  void reject() override { accept(); }

 private:
  void fillFiles();
  void fillAttached();
  void updateButtons();

  Attachments& m_files;
  std::filesystem::path& m_dir;
  QListWidget* m_list;      // 104
  QListWidget* m_attached;  // 105
  QLabel* m_dirText;        // 106
  QPushButton* m_add;       // 201
  QPushButton* m_remove;    // 202
};

}  // namespace corvan::composer
