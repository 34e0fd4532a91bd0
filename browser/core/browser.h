// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet's program-wide record: the settings, the chosen satellite, its
// directory and the request table shared with the engine. The window drives
// it and is told what to show through BrowserHost; the engine is reached
// through EnginePeer. No Qt here, so tests drive it with fakes or with the
// real bus through a thin adapter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <corvan/platform/profile.h>
#include <corvan/platform/timers.h>

#include "core/config.h"
#include "core/directory_list.h"
#include "core/message_actions.h"
#include "core/request_table_link.h"

namespace corvan::browser {

// The engine's window as the browser finds it (class "TAVO:MAIN", title
// "TAVO [name]").
class EnginePeer {
 public:
  virtual ~EnginePeer() = default;
  virtual bool exists(const std::string& satelliteName) = 0;
  // SendMessage; 0 when the engine is not there or does not answer.
  virtual std::int32_t send(const std::string& satelliteName, std::uint32_t msg, std::uint32_t wParam = 0,
                            std::int32_t lParam = 0) = 0;
};

// What the browser's logic does to its window.
class BrowserHost {
 public:
  virtual ~BrowserHost() = default;
  virtual void setTitle(const std::string& title) = 0;
  // A message box with an exclamation icon.
  virtual void showWarning(const std::string& text, const std::string& caption) = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void enableViewSelector(bool enable) = 0;
  virtual void enableStatusButtons() = 0;
  // Chooses a view by its name, as the view selector does.
  virtual void chooseView(const std::string& name) = 0;
  // The directory was emptied: drop every reference to its entries.
  virtual void directoryCleared() = 0;
  // An entry's line may have changed (status, percent, disk mark).
  virtual void entryChanged(std::uint32_t fileNumber) = 0;
  // The engine added an entry while a view is shown: the view takes it in
  // at once, the selected entry staying selected.
  virtual void entryAdded(std::uint32_t fileNumber) = 0;
};

enum class LoadOutcome { Loaded, MissingFolder, NoTable, NoStoreFiles };

// "Cabinet [%s]" and "TAVO [%s]".
std::string browserTitle(const std::string& satelliteName);
std::string engineTitle(const std::string& satelliteName);

class Browser {
 public:
  Browser(platform::Profile ini, EnginePeer& engine, BrowserHost& host, const platform::Clock& clock);

  const BrowserConfig& config() const { return m_config; }
  const SatelliteConfig& satellite() const { return m_satellite; }
  bool hasSatellite() const { return m_satelliteIndex >= 0; }
  int satelliteIndex() const { return m_satelliteIndex; }
  const std::filesystem::path& folder() const { return m_folder; }
  bool missingFolder() const { return m_missingFolder; }

  DirectoryList& directory() { return m_directory; }
  const DirectoryList& directory() const { return m_directory; }
  DirectoryStatistics& statistics() { return m_stats; }
  RequestTableLink& table() { return m_table; }

  // The 0-based index of the first configured satellite whose Name equals the
  // upper-cased text; nullopt when none does.
  std::optional<int> satelliteNamed(const std::string& text) const;

  // Start-up with the command line: the title shows the text; a configured
  // satellite of that name is loaded. Returns whether a satellite was named.
  bool startWith(const std::string& commandLine);

  // Loads satellite n (0-based): engine flush, hand-over, folder change,
  // table, store files, percentages and disk marks, then the first view.
  LoadOutcome loadSatelliteDirectory(int n);

  std::uint8_t lookupStatus(std::uint32_t fileNumber) const { return m_table.lookupStatus(fileNumber); }
  // Writes a status for the file (nothing for file number 0).
  void SetFileStatus(std::uint32_t fileNumber, std::uint8_t code);

  // A status command on a file: writes the status and keeps the "files
  // marked for download" counter, which counts changes toward a wanted
  // status (AUTO3 ... MINE) and takes back changes away from one.
  void markFile(std::uint32_t fileNumber, std::uint8_t code);

  // The chosen satellite's message folders.
  MessageFolders folders() const { return MessageFolders::from(m_satellite, m_folder); }
  // Where the entry's received file lies (see messagePath).
  std::optional<std::filesystem::path> messagePathOf(const DirectoryEntry& entry) const;

  // Delete (command 302) after the operator agreed: the download files and
  // the message file go, percent and disk mark become 0, and with Mark Never
  // the file becomes NEVER.
  void deleteFiles(std::uint32_t fileNumber);

  // The set-up dialog's values: written to [Cabinet] and used from now on.
  void applySetup(int maxPfhFiles, int maxMessages, bool markNever, bool loadBbs);

  // Hand-over at satellite change and at the end.
  void HandOverRequestTable();

  // The program's end (WM_CLOSE): hand-over unless the folder was missing,
  // then the directory is emptied.
  void close();

  // A message from another program; the result is the SendMessage answer.
  std::int32_t handleMessage(std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam,
                             std::span<const std::uint8_t> payload);

  // A new directory entry from the engine (the 183 bytes of its block).
  // False when the block was ignored.
  bool addLiveEntry(std::span<const std::uint8_t> block);

  // The texts for the engine's File Information dialog by control id:
  // 120 destination, 121 source, 122 title, 101 size, 123 file type; empty
  // when the file is not loaded.
  std::vector<std::pair<int, std::string>> fileInformationTexts(std::uint32_t fileNumber) const;

 private:
  std::filesystem::path resolveFolder(const std::string& stored) const;

  platform::Profile m_ini;
  EnginePeer& m_engine;
  BrowserHost& m_host;
  const platform::Clock& m_clock;
  BrowserConfig m_config;
  SatelliteConfig m_satellite;
  int m_satelliteIndex = -1;
  // The satellite whose table the browser holds: the hand-over goes to that
  // satellite's engine, not to the one being loaded.
  std::string m_tableSatellite;
  std::filesystem::path m_folder;
  bool m_missingFolder = false;
  // A view is shown (the selector is enabled): the last load succeeded, or
  // live entries arrived after a load that found no store file yet.
  bool m_viewsShown = false;
  DirectoryList m_directory;
  DirectoryStatistics m_stats;
  RequestTableLink m_table;
};

// The File Information texts as they travel back to the engine with the
// message: per text a 16-bit control id, an 8-bit length and the bytes.
std::vector<std::uint8_t> encodeFileInformation(const std::vector<std::pair<int, std::string>>& texts);

// Sent by a second start of the browser to the running one: come forward.
inline constexpr std::uint32_t kShowRunningBrowser = 0x0400 + 1100;

// The file type text shown after a type number (string 1000 + type), empty
// for types without one.
std::string fileTypeText(std::uint8_t fileType);

}  // namespace corvan::browser
