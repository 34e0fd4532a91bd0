// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's main window ("TAVO:MAIN"): menu 1 with the suite's command
// ids, the client area of EngineView, and the window's part of the host.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include "app/app_host.h"
#include "core/sink.h"
#include "app/engine_view.h"

#include <QMainWindow>

#include <map>
#include <memory>


class QAction;
namespace corvan::platform {
class HelpWindow;
}

namespace corvan::engine::app {

class EngineRuntime;

class MainWindow final : public QMainWindow, public EngineSink, public AppHost {
  Q_OBJECT
 public:
  MainWindow();
  ~MainWindow() override;

  // Start-up after the window exists: placement, the engine, then showing.
  void start(const std::string& commandLine);

  EngineView& view() { return *m_view; }
  EngineRuntime& runtime() { return *m_runtime; }
  // The menu action carrying a command id (nullptr when none).
  QAction* action(int commandId) const;

  // EngineSink
  void log(Colour colour, std::string_view text) override;
  void monitor(std::string_view text) override;
  void status(StatusPane pane, std::string_view text) override;
  void slotPane(int index, std::string_view text) override;

  // EngineHost
  void setTitle(std::string_view title) override;
  void enableSessionMenus(bool enabled) override;
  void checkMenuItem(int commandId, bool checked) override;
  void postClose() override;
  void destroyWindow() override;
  void messageBox(std::string_view caption, std::string_view text) override;
  bool askOkCancel(std::string_view caption, std::string_view text) override;
  void beep(bool error) override;
  void openDialog(int dialogId, std::uint32_t number = 0, std::string_view text = {}) override;
  void showHelp(int context) override;
  void portOpened(platform::CommPort& port) override;
  void portClosing(platform::CommPort& port) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void command(int id);
  void chooseFont();
  // Setup, First Set-up: writes CORVAN.INI and takes its callsign.
  void firstSetup();
  void applyPlacement();
  void savePlacement();
  QFont fontFromSettings() const;

  EngineView* m_view = nullptr;
  std::unique_ptr<EngineRuntime> m_runtime;
  std::map<int, QAction*> m_actions;
  platform::HelpWindow* m_help = nullptr;
  bool m_destroying = false;
  bool m_reopenMaximised = false;
  QSize m_frameSize;  // stored placement, frame included (invalid: default)
};

}  // namespace corvan::engine::app
