// SPDX-License-Identifier: GPL-3.0-or-later
// Quill's main window: the form (To, Title, Keywords, Satellite, file type,
// expiry) and its buttons over the composer's logic (quill.h). The window is
// the composer's host: boxes, the button states, the engine notice.
#pragma once

#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>

#include <corvan/platform/bus.h>
#include <corvan/platform/profile.h>

#include "core/quill.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace corvan::composer {

// The task-ended message of the main dialog (WM_USER + 2000).
inline constexpr std::uint32_t kTaskEnded = 0x0400 + 2000;

// The window's own names.
inline constexpr const char* kQuillClass = "Quill";
inline constexpr const char* kQuillTitle = "Quill";

class QuillWindow final : public QWidget, public ComposerHost {
  Q_OBJECT
 public:
  // Reads the settings and the command line; takes the message number.
  QuillWindow(platform::Profile ini, std::string_view commandLine);
  ~QuillWindow() override;

  Composer& composer() { return m_composer; }

  // The buttons of the form.
  void edit();
  void send();
  void attach();
  // The file type radio button of that number (0, 6, 7, 8, 9, 12, 14, 15, 16).
  void checkFileType(int type);
  int checkedFileType() const;

  // ComposerHost.
  int messageBox(std::string_view caption, std::string_view text, unsigned style) override;
  void setButtonsEnabled(bool enabled) override;
  void setCompressChecked(bool checked) override;
  void restoreWindow() override;
  bool notifyEngine(const std::string& engineTitle) override;
  void closeComposer() override;
  std::optional<std::string> askOperatorName(const std::string& callsign) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildForm();
  void pollPrograms();
  void scrolled(int action);

  Composer m_composer;
  std::filesystem::path m_attachDir;  // the Attach Files dialog's folder, kept for the run
  QLineEdit* m_to = nullptr;
  QLineEdit* m_title = nullptr;
  QLineEdit* m_keywords = nullptr;
  QComboBox* m_satellite = nullptr;
  QCheckBox* m_copy = nullptr;
  QCheckBox* m_compress = nullptr;
  QLineEdit* m_expiry = nullptr;
  QScrollBar* m_expiryBar = nullptr;
  std::map<int, QRadioButton*> m_types;  // file type -> its button
  QPushButton* m_send = nullptr;
  QPushButton* m_edit = nullptr;
  QPushButton* m_attach = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_help = nullptr;
  QTimer* m_poll = nullptr;
  std::unique_ptr<platform::BusEndpoint> m_endpoint;
};

}  // namespace corvan::composer
