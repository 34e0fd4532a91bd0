// SPDX-License-Identifier: GPL-3.0-or-later
// Quill, the message composer: the program-wide record and its stages. The
// window (composer/app) shows the form and forwards the user's actions here;
// everything that reaches outside (boxes, program starts, the engine) goes
// through ComposerHost, so the logic runs without Qt.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/platform/launch.h>
#include <corvan/platform/profile.h>

#include "core/attachments.h"
#include "core/settings.h"
#include "core/start_args.h"
#include "core/upload_file.h"

namespace corvan::composer {

// What the composer asks of its window and of the system.
class ComposerHost {
 public:
  virtual ~ComposerHost() = default;
  // A message box; returns the button chosen (IDOK, IDCANCEL, ...).
  virtual int messageBox(std::string_view caption, std::string_view text, unsigned style) = 0;
  // Send, Edit, Attach, Cancel and Help together.
  virtual void setButtonsEnabled(bool enabled) = 0;
  // "Compress upload file".
  virtual void setCompressChecked(bool checked) = 0;
  // Shows the window again after the editor (SW_RESTORE).
  virtual void restoreWindow() = 0;
  // Posts message 2034 to the engine window "TAVO [name]"; false when none runs.
  virtual bool notifyEngine(const std::string& engineTitle) = 0;
  // Posts WM_CLOSE to the composer's own window.
  virtual void closeComposer() = 0;
  // The operator-name dialog: the name after OK (may be empty), nullopt after Cancel.
  virtual std::optional<std::string> askOperatorName(const std::string& callsign) = 0;

  // Program starts; the real ones by default.
  virtual platform::LaunchResult startEditor(const std::string& editorSetting, const std::filesystem::path& file);
  virtual platform::LaunchResult startCompressor(const std::filesystem::path& program,
                                                 const std::vector<std::string>& args,
                                                 const std::filesystem::path& workingDir);
};

// The form as the Send button finds it.
struct SendForm {
  std::optional<std::string> satellite;  // the selected entry, nullopt when none
  std::string to, title, keywords;       // field texts
  int fileType = 0;                      // number of the checked file-type button
  bool compress = false;                 // "Compress upload file"
  std::string expiryText;                // field 114
};

// What the main dialog shows when it opens.
struct DialogStart {
  std::vector<std::string> satellites;
  int selected = -1;  // entry equal to S~, -1 when none is
  bool copyEnabled = false;
  bool copyChecked = false;
  std::string expiry;  // "%d"
  std::string to, title;
};

// The compressor's program and arguments as the composer starts it.
struct CompressorCommand {
  std::string programName;  // "PKZIP.PIF", "LHA.EXE", ...
  std::filesystem::path program;  // found file, empty when none
  std::vector<std::string> args;  // switch, archive, message file, attachments (second slot first)
  std::string text;  // the command as shown by "EXE Debug"
};

// Error captions and texts.
inline constexpr const char* kErrorCaption = "--ERROR--";

class Composer {
 public:
  Composer(platform::Profile ini, ComposerHost& host);

  // Start-up: reads the settings and the command line; the Corvan directory
  // becomes the base of every relative stored path.
  void start(std::string_view commandLine);
  // Opening the main dialog: takes the message number and names the message file.
  DialogStart openDialog();

  // Edit: writes the message file the first time, then starts the editor.
  void EditMessage(const std::string& toField, bool copyOriginalChecked);
  // First stage of Send.
  void SendMsg(const SendForm& form);
  // Second stage: builds the upload file, tidies up, tells the engine, closes.
  void SendContinue();

  // A started program ended (pid from the task-exit report).
  void programEnded(int pid);
  // The task-ended message of the dialog.
  void taskEnded();

  // The expiry arrows: the number shown, one up (at most 99) or down (at least 1).
  std::string expiryUp(const std::string& shown);
  std::string expiryDown(const std::string& shown);

  // Attach Files: OK pressed; the proposal for the form.
  AttachProposal attachDone();
  Attachments& attachments() { return m_attached; }

  // Closing the frame: false when the user keeps the composer open.
  bool confirmClose();
  // The composer ends: removes the message file it created and did not send.
  void closed();

  // The compressor command for the current state (archive name in CompName).
  CompressorCommand compressorCommand() const;

  // State, under the names the rest of the suite knows.
  const QuillSettings& settings() const { return m_settings; }
  const StartArgs& args() const { return m_args; }
  const std::filesystem::path& corvanDir() const { return m_corvanDir; }
  const std::filesystem::path& FileName() const { return m_fileName; }
  const std::filesystem::path& CompName() const { return m_compName; }
  std::filesystem::path uploadFileName() const;
  std::filesystem::path savedMessageName() const;
  int MsgNumber() const { return m_msgNumber; }
  int ReturnProcess() const { return m_returnProcess; }
  int hInstApp() const { return m_hInstApp; }
  bool Edited() const { return m_edited; }
  bool Compressed() const { return m_compressed; }
  int CompressionType() const { return m_compressionType; }
  bool CompressASCII() const { return m_compressAscii; }
  int msgExpire() const { return m_msgExpire; }
  int SatelliteNum() const { return m_satelliteNum; }
  int Day() const { return m_day; }

  // The clock (seconds since 1970); tests set their own.
  void setClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

 private:
  void error(const char* text);
  std::filesystem::path directoryFromIni(const std::string& section, const std::string& key, std::size_t maxChars) const;

  platform::Profile m_ini;
  ComposerHost& m_host;
  std::function<std::time_t()> m_clock;
  QuillSettings m_settings;
  StartArgs m_args;
  std::filesystem::path m_corvanDir;
  std::filesystem::path m_fileName;
  std::filesystem::path m_compName;
  std::filesystem::path m_signature;
  std::filesystem::path m_userList;
  Attachments m_attached;
  std::string m_myCall;
  std::string m_sendTo, m_sendTitle, m_sendKeywords;
  int m_fileType = 0;
  int m_msgNumber = 0;
  int m_msgExpire = 4;
  int m_day = 0;
  int m_satelliteNum = -1;
  int m_compressionType = kPkzip;
  int m_returnProcess = 0;
  int m_hInstApp = -1;
  bool m_edited = false;
  bool m_previous = false;
  bool m_sendCopy = false;
  bool m_compressed = false;
  bool m_compressAscii = false;
  bool m_compressAttached = false;
};

}  // namespace corvan::composer
