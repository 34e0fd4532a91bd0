// SPDX-License-Identifier: GPL-3.0-or-later
// Lectern's window: the toolbar, the addressing lines and the read-only text
// of one message, and the commands that reply to, delete, save and print it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QWidget>

#include <corvan/platform/launch.h>
#include <corvan/platform/print.h>
#include <corvan/platform/profile.h>

#include "core/start_args.h"

class QPlainTextEdit;

namespace corvan::platform {
class BusEndpoint;
}
namespace corvan::shared {
class Toolbar;
}

namespace corvan::display {

class PrinterSetupDialog;

class LecternWindow : public QWidget {
  Q_OBJECT
 public:
  // The outside things a command reaches, replaceable for tests. Each left
  // empty takes the real one: winExec, the Qt file and font dialogs,
  // choosePrinter, the Printer Setup dialog run modally.
  struct Hooks {
    std::function<platform::LaunchResult(std::string_view commandLine, platform::ShowState)> launch;
    // The chosen file name; nullopt for Cancel.
    std::function<std::optional<QString>(QWidget* parent)> chooseSaveFile;
    // initial is null on the first use; nullopt for Cancel.
    std::function<std::optional<QFont>(QWidget* parent, const QFont* initial)> chooseFont;
    std::function<platform::PrinterChoice(const std::filesystem::path& pdfDir, const QString& pdfName)>
        choosePrinter;
    std::function<void(PrinterSetupDialog& dialog)> runPrinterSetup;
  };

  explicit LecternWindow(platform::Profile ini, Hooks hooks = {}, QWidget* parent = nullptr);
  ~LecternWindow() override;

  // Reads the arguments and loads the message. False when the program ends:
  // the file is missing or too large (after the message box), or it could not
  // be read whole (no box).
  bool start(std::string_view commandLine);

  // A toolbar button or accelerator: 101 close, 102 reply, 103 delete, 104
  // print, 105 save as, 106 font, 107 copy, 108 printer setup.
  void runCommand(int commandId);

  const StartArgs& args() const { return m_args; }
  shared::Toolbar* toolbar() const { return m_toolbar; }
  QPlainTextEdit* textView() const { return m_edit; }
  // The height of one addressing line: the window font's character height.
  int labelLineHeight() const;
  // The PDF written by the last print without a printer (empty otherwise).
  const QString& lastPdf() const { return m_lastPdf; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildToolbar();
  void buildAccelerators();
  void placeChildren();
  void reply();
  void deleteMessage();
  void saveAs();
  void chooseFont();
  void print();
  void printerSetup();

  platform::Profile m_ini;
  Hooks m_hooks;
  StartArgs m_args;
  std::vector<std::uint8_t> m_bytes;
  bool m_loaded = false;
  int m_fontUses = 0;
  QString m_lastPdf;
  shared::Toolbar* m_toolbar = nullptr;
  QPlainTextEdit* m_edit = nullptr;
  std::unique_ptr<platform::BusEndpoint> m_endpoint;
};

}  // namespace corvan::display
