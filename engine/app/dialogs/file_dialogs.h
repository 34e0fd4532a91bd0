// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs over the running engine: Fill File (2), File Information
// (14) and Set State (8), thin windows over file_forms.h.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <QDialog>

#include <cstdint>
#include <vector>

#include "app/dialogs/dialog_kit.h"
#include "app/dialogs/file_forms.h"

class QComboBox;

namespace corvan::engine::dialogs {

class FillFileDialog final : public QDialog {
  Q_OBJECT
 public:
  FillFileDialog(Engine& engine, FillFileMemory& memory, QWidget* parent = nullptr);
  FillFileForm form() const;

 private:
  Engine& m_engine;
  FillFileMemory& m_memory;
  RadioGroup m_kind;
  QComboBox* m_combo = nullptr;
};

class FileInformationDialog final : public QDialog {
  Q_OBJECT
 public:
  // The download of `slot` (0..9), which must hold a file. When the browser
  // runs it is asked (message 2030) to fill To, From, Title and Filetype.
  FileInformationDialog(Engine& engine, int slot, QWidget* parent = nullptr);
  ~FileInformationDialog() override;

  // The number the browser's answer names this dialog by (the message's wParam).
  std::uint32_t handle() const { return m_handle; }
  std::uint32_t fileNumber() const { return m_fileNumber; }
  void setTexts(const std::vector<std::pair<int, std::string>>& texts);

  // The browser's answer to message 2030: false when no File Information
  // window of that handle (and file) is open.
  static bool deliver(std::uint32_t handle, std::uint32_t fileNumber, const std::vector<std::uint8_t>& payload);

 private:
  void askBrowser();
  void ok();

  Engine& m_engine;
  int m_slot;
  std::uint32_t m_fileNumber = 0;
  std::uint32_t m_handle = 0;
  RadioGroup m_status;
};

class SetStateDialog final : public QDialog {
  Q_OBJECT
 public:
  SetStateDialog(Engine& engine, const DirectoryLine& line, QWidget* parent = nullptr);

 private:
  Engine& m_engine;
  std::uint32_t m_fileNumber;
  RadioGroup m_status;
};

}  // namespace corvan::engine::dialogs
