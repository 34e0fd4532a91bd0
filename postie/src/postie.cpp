#include <corvan/postie/postie.h>

#include <algorithm>
#include <system_error>

#include <corvan/platform/paths.h>
#include <corvan/shared/atomic_file.h>
#include <corvan/shared/pfh.h>

#include "core/config.h"
#include "core/directory_list.h"
#include "core/message_actions.h"
#include "core/store_loader.h"

namespace corvan::postie {

namespace fs = std::filesystem;

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool wildMatch(std::string_view s, std::string_view p) {
  if (p.empty()) return s.empty();
  if (p.front() == '*') {
    for (std::size_t i = 0; i <= s.size(); ++i)
      if (wildMatch(s.substr(i), p.substr(1))) return true;
    return false;
  }
  if (s.empty()) return false;
  if (p.front() != '?' && upper(p.front()) != upper(s.front())) return false;
  return wildMatch(s.substr(1), p.substr(1));
}

}  // namespace

std::optional<Arguments> parseArguments(std::string_view line) {
  Arguments a;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\n') ++i;
    const std::string_view word = line.substr(start, i - start);
    if (word.size() >= 2 && word[1] == '~') {
      if (upper(word[0]) == 'S') a.satellite = std::string(word.substr(2));
      if (upper(word[0]) == 'F') a.files = std::string(word.substr(2));
    }
  }
  if (a.files.empty()) return std::nullopt;
  return a;
}

bool matchesPattern(std::string_view name, std::string_view pattern) { return wildMatch(name, pattern); }

std::vector<fs::path> downloadsNamed(const fs::path& folder, std::string_view files) {
  const fs::path given = platform::fromStoredPath(files);
  const fs::path dir = given.is_absolute() ? given.parent_path() : folder / given.parent_path();
  const std::string leaf = given.filename().string();
  std::vector<fs::path> out;
  std::error_code ec;
  if (leaf.find_first_of("*?") == std::string::npos) {
    if (auto f = platform::findNoCase(dir, leaf); f && fs::is_regular_file(*f, ec)) out.push_back(*f);
    return out;
  }
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (matchesPattern(it->path().filename().string(), leaf)) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<int> satelliteNumber(const platform::Profile& ini, std::string_view name) {
  const int count = ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    const std::string have = ini.getString(browser::satelliteSection(n), "Name", "", 11);
    if (browser::upperCase(have) == browser::upperCase(name)) return n;
  }
  return std::nullopt;
}

Filed fileDownload(std::span<const std::uint8_t> download, const platform::Profile& ini, int satellite) {
  Filed r;
  const auto pfh = shared::readPfhFields(download);
  if (!pfh || !pfh->fileNumber || *pfh->fileNumber == 0) return r;
  r.fileNumber = *pfh->fileNumber;

  // The entry exactly as the browser's loader builds it from the same header.
  browser::StoreRecord record;
  std::size_t pos = 0;
  if (browser::readStoreRecord(download, pos, record) != browser::RecordStatus::Entry) return r;
  browser::finishEntry(record);
  const browser::DirectoryEntry& e = record.entry;

  const browser::BrowserConfig config = browser::BrowserConfig::read(ini);
  const browser::SatelliteConfig sat = browser::SatelliteConfig::read(ini, satellite);
  const auto path = browser::messagePath(e, browser::MessageFolders::from(sat), config.callsign, config.processBbs);
  if (!path) {
    r.outcome = Outcome::NoPlace;
    return r;
  }
  // The body starts where the header says, else behind its terminator.
  std::size_t body = pfh->headerEnd;
  if (pfh->bodyOffset && *pfh->bodyOffset >= pfh->headerEnd && *pfh->bodyOffset <= download.size())
    body = *pfh->bodyOffset;
  std::error_code ec;
  if (path->has_parent_path()) fs::create_directories(path->parent_path(), ec);
  // An existing file of the same name in another case is replaced, not doubled.
  const fs::path target = browser::existingFile(*path).value_or(*path);
  if (!shared::writeFileAtomically(target, download.subspan(body))) {
    r.outcome = Outcome::WriteFailed;
    return r;
  }
  r.outcome = Outcome::Filed;
  r.messageFile = target;
  // Where the browser marks the entry MSG: a "%lX.MSG" in one of the two
  // message folders.
  const bool mine = browser::isForStation(e, config.callsign);
  r.messageByNumber = e.fileType == 0 || (mine && (e.fileType == 1 || e.fileType == 2 || e.fileType == 8 || e.fileType == 9));
  return r;
}

}  // namespace corvan::postie
