// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/browser.h"

#include <algorithm>
#include <cstdio>

#include <corvan/platform/memory.h>
#include <corvan/platform/paths.h>
#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

#include "core/equation_views.h"
#include "core/store_loader.h"

namespace corvan::browser {

namespace fs = std::filesystem;
namespace msg = shared::messages;

std::string browserTitle(const std::string& name) { return "Cabinet [" + name + "]"; }
std::string engineTitle(const std::string& name) { return "TAVO [" + name + "]"; }

// The settings are read from m_ini because the parameter has already been moved from. The engine,
// host and clock are kept as references, so they must outlive this object.
Browser::Browser(platform::Profile ini, EnginePeer& engine, BrowserHost& host, const platform::Clock& clock)
    : m_ini(std::move(ini)), m_engine(engine), m_host(host), m_clock(clock) {
  m_config = BrowserConfig::read(m_ini);
}

// Sections count from 1 and the result from 0, so a match in the third satellite's section returns
// 2. Only the given text is upper-cased; the Name is compared as the profile returns it.
std::optional<int> Browser::satelliteNamed(const std::string& text) const {
  const std::string wanted = upperCase(text);
  for (int n = 1; n <= m_config.satellites; ++n)
    if (m_ini.getString(satelliteSection(n), "Name", "", 11) == wanted) return n - 1;
  return std::nullopt;
}

// True means only that a satellite was named: the outcome of the load is not passed on. The title
// keeps the given text when no satellite matches; otherwise the load replaces it.
bool Browser::startWith(const std::string& commandLine) {
  if (commandLine.empty()) return false;
  m_host.setTitle(commandLine);
  const auto n = satelliteNamed(commandLine);
  if (!n) return false;
  loadSatelliteDirectory(*n);
  return true;
}

fs::path Browser::resolveFolder(const std::string& stored) const {
  // Relative folders are taken from the current folder, as DOS did.
  return platform::fromStoredPath(stored);
}

LoadOutcome Browser::loadSatelliteDirectory(int n) {
  m_host.setBusy(true);
  m_viewsShown = false;
  m_satellite = SatelliteConfig::read(m_ini, n + 1);
  m_satelliteIndex = n;

  if (m_engine.exists(m_satellite.name)) m_engine.send(m_satellite.name, msg::kFlushDirectory);
  m_host.setTitle(browserTitle(m_satellite.name));

  // After a missing folder the table was handed over and the directory emptied at the start of
  // that failed load, so neither is repeated. m_satellite already names the new satellite here,
  // which is why the hand-over goes by m_tableSatellite and m_folder, both still the old ones.
  if (!m_missingFolder) {
    HandOverRequestTable();
    m_directory.clear();
    m_host.directoryCleared();
  }

  std::error_code ec;
  fs::current_path(resolveFolder(m_satellite.satelliteDirectory), ec);
  if (ec) {
    m_missingFolder = true;
    m_host.showWarning("Satellite Directory NOT FOUND", "--ERROR--");
    m_host.setBusy(false);
    m_host.enableViewSelector(false);
    return LoadOutcome::MissingFolder;
  }
  m_missingFolder = false;
  m_folder = fs::current_path(ec);

  m_stats = DirectoryStatistics{};

  platform::BlockHandle engineTable = 0;
  if (m_engine.exists(m_satellite.name))
    engineTable = static_cast<platform::BlockHandle>(m_engine.send(m_satellite.name, msg::kGetRequestTable));
  // With no engine, or an answer of 0, the browser makes its own block from TAVO.INF instead of
  // sharing.
  if (engineTable != 0) {
    m_table.useShared(engineTable);
  } else if (!m_table.allocateFrom(platform::resolveNoCase(m_folder, "TAVO.INF"))) {
    m_host.setBusy(false);
    return LoadOutcome::NoTable;
  }
  m_tableSatellite = m_satellite.name;

  LoadRules rules;
  rules.loadBbs = m_config.loadBbs;
  rules.callsign = m_config.callsign;
  rules.maxPfhFiles = m_config.maxPfhFiles;
  rules.maxMessages = m_config.maxMessages;
  // On this early return the table stays held and m_viewsShown stays false, which lets the first
  // live entry open the views in addLiveEntry.
  if (loadStore(m_folder, rules, m_directory, m_stats) == StoreLoad::NoStoreFiles) {
    m_host.showWarning("There are no PFH files to load", "TAVO");
    m_host.enableViewSelector(false);
    m_host.setBusy(false);
    return LoadOutcome::NoStoreFiles;
  }

  applyHoleLists(m_folder, m_directory);
  const MessageFolders f = folders();
  applyDiskMarks(f.message, m_directory);
  if (!m_satellite.myMessageDirectory.empty()) applyDiskMarks(f.myMessage, m_directory);

  m_host.setBusy(false);
  m_host.enableStatusButtons();
  m_host.enableViewSelector(true);
  m_viewsShown = true;
  // The changes view only when it has something to show: after a restart
  // TAVO.INF comes back with the changed flags cleared.
  DisplayList changes;
  fillFixedView(FixedView::Changes, m_directory, m_table, changes);
  m_host.chooseView(changes.count() > 0 ? "Changes to the directory" : "All files");
  return LoadOutcome::Loaded;
}

void Browser::SetFileStatus(std::uint32_t fileNumber, std::uint8_t code) {
  if (fileNumber == 0) return;
  m_table.setFileStatus(fileNumber, code, m_clock.unixTime());
  m_host.entryChanged(fileNumber);
}

void Browser::markFile(std::uint32_t fileNumber, std::uint8_t code) {
  if (fileNumber == 0) return;
  // The old status must be read before SetFileStatus overwrites it, and is masked down to its
  // code. Only a crossing counts: 0 to AUTO adds one, AUTO to PRIORITY changes nothing, PRIORITY
  // to NEVER takes one back.
  const bool wasWanted = shared::isWantedStatus(lookupStatus(fileNumber) & shared::request_status::kCodeMask);
  const bool nowWanted = shared::isWantedStatus(code);
  SetFileStatus(fileNumber, code);
  if (nowWanted && !wasWanted) ++m_stats.markedForDownload;
  // The statistics are reset by a load while the table can already hold wanted files; turning one
  // of those away must not take the counter below zero.
  if (!nowWanted && wasWanted && m_stats.markedForDownload > 0) --m_stats.markedForDownload;
}

std::optional<fs::path> Browser::messagePathOf(const DirectoryEntry& e) const {
  return messagePath(e, folders(), m_config.callsign, m_config.processBbs);
}

// An unknown number does nothing. While no folder is set, the current folder stands in for it. The
// Mark Never step goes through markFile rather than SetFileStatus, so the download counter
// follows.
void Browser::deleteFiles(std::uint32_t fileNumber) {
  DirectoryEntry* e = m_directory.find(fileNumber);
  if (!e) return;
  deleteMessageFiles(*e, m_folder.empty() ? fs::path(".") : m_folder,
                     messagePlace(*e, folders(), m_config.callsign, m_config.processBbs));
  e->percent = 0;
  e->diskMark = 0;
  m_host.entryChanged(fileNumber);
  if (m_config.markNever) markFile(fileNumber, shared::request_status::kNever);
}

// Profile and memory are changed together. Nothing is reloaded: the two limits take effect at the
// next load, while Load BBS also governs the next live entry and Mark Never the next deletion.
void Browser::applySetup(int maxPfhFiles, int maxMessages, bool markNever, bool loadBbs) {
  m_ini.writeInt("Cabinet", "Maximum PFH Files", maxPfhFiles);
  m_ini.writeInt("Cabinet", "Maximum Messages", maxMessages);
  m_ini.writeInt("Cabinet", "Mark Never", markNever ? 1 : 0);
  m_ini.writeInt("Cabinet", "Load BBS", loadBbs ? 1 : 0);
  m_config.maxPfhFiles = maxPfhFiles;
  m_config.maxMessages = maxMessages;
  m_config.markNever = markNever;
  m_config.loadBbs = loadBbs;
}

void Browser::HandOverRequestTable() {
  if (!m_table.present()) return;
  // An engine that uses our block takes its copy before the block goes.
  if (m_engine.exists(m_tableSatellite)) m_engine.send(m_tableSatellite, msg::kReleaseRequestTable);
  m_table.release(platform::resolveNoCase(m_folder, "TAVO.INF"));
}

// With a missing folder the table was already handed over when that load began.
void Browser::close() {
  if (!m_missingFolder) HandOverRequestTable();
  m_directory.clear();
  m_host.directoryCleared();
}

bool Browser::addLiveEntry(std::span<const std::uint8_t> bytes) {
  const auto block = shared::decodeDirEntryBlock(bytes);
  if (!block) return false;
  // With Load BBS off, types 1 and 2 get in only when the destination contains our callsign; other
  // types pass whatever their destination.
  if (!m_config.loadBbs && !containsText(block->destination, m_config.callsign) &&
      (block->fileType == 1 || block->fileType == 2))
    return false;
  DirectoryEntry e;
  auto text = [](const std::string& s) { return s.empty() ? std::nullopt : std::optional<std::string>(s); };
  e.source = text(block->source);
  e.destination = text(block->destination);
  e.title = text(block->title);
  e.keywords = text(block->keywords);
  e.fileName = block->fileName;
  e.uploader = block->uploader.substr(0, kUploaderChars);
  e.percent = block->percent;
  e.diskMark = block->diskMark;
  e.fileType = block->fileType;
  e.compression = block->compression;
  e.fileSize = block->fileSize;
  e.fileNumber = block->fileNumber;
  e.uploadTime = block->uploadTime;
  e.expireTime = block->expireTime;
  m_stats.count(e);
  const std::uint32_t number = e.fileNumber;
  if (!m_directory.insert(std::move(e))) return true;
  if (m_viewsShown) {
    m_host.entryAdded(number);
  } else if (hasSatellite() && !m_missingFolder && m_table.present()) {
    // Started before the engine wrote its first store file: the first live
    // entry opens the views.
    m_viewsShown = true;
    m_host.enableStatusButtons();
    m_host.enableViewSelector(true);
    m_host.chooseView("All files");
  }
  return true;
}

std::int32_t Browser::handleMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam,
                                    std::span<const std::uint8_t> payload) {
  const auto fileNumber = static_cast<std::uint32_t>(lParam);
  switch (message) {
    case msg::kGetRequestTable:
      return static_cast<std::int32_t>(m_table.handle());
    case msg::kReleaseRequestTable:
      // The copy has to be complete before this returns, because the sender may let its block go
      // once it has the answer, as HandOverRequestTable does on our side.
      m_table.takePrivateCopy();
      return 0;
    case msg::kNewDirEntry: {
      // The block travels inside the message; a bare handle names a shared
      // block that the browser reads and frees.
      if (payload.size() >= shared::kDirEntryBlockSize) {
        addLiveEntry(payload);
      } else if (const auto handle = static_cast<platform::BlockHandle>(lParam)) {
        std::vector<std::uint8_t> copy;
        // The lock ends with this if statement, before the block is freed, and the entry is
        // decoded from the copy. The block is freed even when the lock fails or the entry is then
        // ignored.
        if (auto lock = platform::globalLock(handle)) copy.assign(lock->bytes().begin(), lock->bytes().end());
        platform::globalFree(handle);
        addLiveEntry(copy);
      }
      return 0;
    }
    case msg::kMessageFiled:
      if (DirectoryEntry* e = m_directory.find(fileNumber)) {
        e->diskMark = 1;
        e->percent = 0;
        m_host.entryChanged(fileNumber);
      }
      return 0;
    case msg::kMessageDeleted:
      if (DirectoryEntry* e = m_directory.find(fileNumber)) {
        e->diskMark = 0;
        m_host.entryChanged(fileNumber);
      }
      // This stands outside the lookup, so a file that is not loaded becomes NEVER too.
      if (m_config.markNever) SetFileStatus(fileNumber, shared::request_status::kNever);
      return 0;
    default:
      return 0;
  }
}

std::vector<std::pair<int, std::string>> Browser::fileInformationTexts(std::uint32_t fileNumber) const {
  const DirectoryEntry* e = m_directory.find(fileNumber);
  if (!e) return {};
  char size[16], type[80];
  std::snprintf(size, sizeof size, "%li", static_cast<long>(e->fileSize));
  // Type 12 gives " 12 Binary Files"; a type without a text gives just the number and a space.
  std::snprintf(type, sizeof type, "%3i %.49s", static_cast<int>(e->fileType), fileTypeText(e->fileType).c_str());
  return {{120, e->destination.value_or("")},
          {121, e->source.value_or("")},
          {122, e->title.value_or("")},
          {101, size},
          {123, type}};
}

// The id goes low byte first, and text beyond 255 bytes is cut because the length has one byte. Id
// 120 with "AB" becomes 120, 0, 2, 65, 66.
std::vector<std::uint8_t> encodeFileInformation(const std::vector<std::pair<int, std::string>>& texts) {
  std::vector<std::uint8_t> out;
  for (const auto& [id, text] : texts) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out.push_back(static_cast<std::uint8_t>(id & 0xFF));
    out.push_back(static_cast<std::uint8_t>((id >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

// Gaps in the numbering give an empty text, so 4 shows no name while 255 shows "Unknown".
std::string fileTypeText(std::uint8_t t) {
  switch (t) {
    case 0: return "ASCII Text message";
    case 1: return "Single BBS message";
    case 2: return "Multiple BBS Messages";
    case 3: return "BRAMBLE Whole Orbit Data";
    case 6: return "MSDOS EXE File";
    case 7: return "MSDOS COM File";
    case 8: return "Keplerian Elements - NASA Format";
    case 9: return "Keplerian Elements - Verbose Format";
    case 12: return "Binary Files";
    case 13: return "Multiple ASCII Files";
    case 14: return "Picture File - GIF Format";
    case 15: return "Picture File - PCX Format";
    case 16: return "Picture File - JPG Format";
    case 17: return "Confimation message";
    case 200: return "Config files U/L from command stations";
    case 201: return "AL FTL0 activity logs";
    case 202: return "BL Broadcast logs";
    case 203: return "WD Whole data logs";
    case 204: return "ADCS logs";
    case 205: return "TDE Data";
    case 206: return "SCTE Data";
    case 207: return "Transputer logs (including EISLOGS)";
    case 208: return "SEU logs (ELTLOG)";
    case 209: return "CPE files";
    case 210: return "Battery Charge logs";
    case 211: return "Image Files";
    case 212: return "PL* (SPL Logs)";
    case 213: return "CU* (PCT Logs)";
    case 214: return "PC* (PCT Command Logs)";
    case 215: return "Quicklook Image files";
    case 221: return "CCD Image Files";
    case 222: return "CPE Result Files";
    case 255: return "Unknown";
    default: return "";
  }
}

}  // namespace corvan::browser
