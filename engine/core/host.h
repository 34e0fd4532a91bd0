// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine asks of the program around it: its window, the desktop and
// the operating system. The Qt window and the headless runner implement it;
// tests record the calls.
#pragma once

#include <cstdint>
#include <string>

namespace corvan::platform {
class CommPort;
}
#include <string_view>

namespace corvan::engine {

// How a started program is shown (WinExec's show command).
enum class StartShow { Normal, Minimized, Show };

class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // SetWindowText of the main window ("TAVO", "TAVO [%s]").
  virtual void setTitle(std::string_view title) = 0;
  // Enables (or grays) the menu items that only work inside a session.
  virtual void enableSessionMenus(bool enabled) = 0;
  // Checks or unchecks a menu item (Log KISS 104, Log Telemetry 105).
  virtual void checkMenuItem(int commandId, bool checked) = 0;

  // PostMessage(WM_CLOSE) to the main window: the close runs later, on the loop.
  virtual void postClose() = 0;
  // DestroyWindow: the program ends (exit code 0).
  virtual void destroyWindow() = 0;

  // A message box with an exclamation icon and an OK button.
  virtual void messageBox(std::string_view caption, std::string_view text) = 0;
  // A message box with OK and Cancel and a question icon; true on OK.
  virtual bool askOkCancel(std::string_view caption, std::string_view text) = 0;

  // Sets the PC clock (seconds since 1970 UTC); false when the system refused.
  virtual bool setSystemClock(std::uint32_t unixTime) = 0;
  // Posts WM_TIMECHANGE to every top-level window of the suite.
  virtual void broadcastTimeChange() = 0;

  // MessageBeep: exclamation (error) or asterisk (notice).
  virtual void beep(bool error) = 0;
  // Plays a wave file without waiting for it.
  virtual void playWave(std::string_view path) = 0;

  // WinExec of "PROGRAM args"; the WinExec result (>= 32 started).
  virtual int startProgram(std::string_view commandLine, StartShow show) = 0;
  // FindWindow by class and title.
  virtual bool windowExists(std::string_view windowClass, std::string_view title) = 0;
  // Sends WM_CLOSE to the window of that class and title, when it exists.
  virtual void closeWindow(std::string_view windowClass, std::string_view title) = 0;

  // The port to the TNC was opened, or is about to be closed: the program
  // starts or stops its read notices and output pumping for it.
  virtual void portOpened(platform::CommPort& port) { (void)port; }
  virtual void portClosing(platform::CommPort& port) { (void)port; }

  // Opens engine dialog `dialogId` (4, 5, 6, 9, 31, 41, 48, 2 ...). Set State
  // (8) gets the file number and the log line, File Information (14) the slot
  // in `number`. The dialogs come with their own modules; until then this
  // does nothing.
  virtual void openDialog(int dialogId, std::uint32_t number = 0, std::string_view text = {}) {
    (void)dialogId;
    (void)number;
    (void)text;
  }
  // CORVAN.HLP at a context (0 = the index). Comes with the help module.
  virtual void showHelp(int context) { (void)context; }
};

}  // namespace corvan::engine
