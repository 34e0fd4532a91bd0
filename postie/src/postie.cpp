// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/postie/postie.h>

#include <algorithm>
#include <system_error>

#include <corvan/platform/paths.h>
#include <corvan/shared/message_filing.h>
#include <corvan/shared/message_path.h>
#include <corvan/shared/pfh.h>
#include <corvan/shared/satellite_config.h>
#include <corvan/shared/store_record.h>

namespace corvan::postie {

namespace fs = std::filesystem;

namespace {

// Files received messages from downloads on disk. The caller splits the command line with
// parseArguments, turns its file argument into paths with downloadsNamed and its satellite name
// into a section number with satelliteNumber, then hands each download's bytes to fileDownload.
// That method reads the header, lets the shared filing code choose the folder and write the
// message, and reports the result as a Filed. No state is kept between calls.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Recursive match that consumes both texts from the front. The dot is an ordinary character, so
// "*.*" needs a real dot in the name.
bool wildMatch(std::string_view s, std::string_view p) {
  if (p.empty()) return s.empty();
  if (p.front() == '*') {
    // i runs up to and including s.size(), so a star may also stand for nothing or for the whole
    // rest. With "1A2.DL1" and "*.DL" the star takes "1A2", but "1" is left when the pattern ends,
    // so there is no match.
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
    // Trailing blanks yield an empty word; the size test keeps word[1] in range. Words without the
    // '~' are ignored, and a repeated S~ or F~ replaces the earlier value.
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
  // Without a wildcard the name is looked up without regard to case, and the result holds one path
  // or none.
  if (leaf.find_first_of("*?") == std::string::npos) {
    if (auto f = platform::findNoCase(dir, leaf); f && fs::is_regular_file(*f, ec)) out.push_back(*f);
    return out;
  }
  // A folder that can't be opened sets ec, so the loop is skipped and the list stays empty.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (matchesPattern(it->path().filename().string(), leaf)) out.push_back(it->path());
  }
  // Directory iteration has no defined order.
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<int> satelliteNumber(const platform::Profile& ini, std::string_view name) {
  // Without a count the loop doesn't run and no name is found. Among equal names the lowest number
  // wins.
  const int count = ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    const std::string have = ini.getString(shared::satelliteSection(n), "Name", "", 11);
    if (shared::upperCase(have) == shared::upperCase(name)) return n;
  }
  return std::nullopt;
}

Filed fileDownload(std::span<const std::uint8_t> download, const platform::Profile& ini, int satellite,
                   const fs::path& satelliteFolder) {
  // r starts as NotAHeader, so the early returns below need not set an outcome.
  Filed r;
  const auto pfh = shared::readPfhFields(download);
  // File number 0 is treated like a missing one.
  if (!pfh || !pfh->fileNumber || *pfh->fileNumber == 0) return r;
  r.fileNumber = *pfh->fileNumber;

  // The entry exactly as the browser's loader builds it from the same header.
  shared::StoreRecord record;
  std::size_t pos = 0;
  if (shared::readStoreRecord(download, pos, record) != shared::RecordStatus::Entry) return r;
  shared::finishEntry(record);
  const shared::DirectoryEntry& e = record.entry;

  const shared::FilingRules rules = shared::FilingRules::read(ini);
  const auto folders = shared::MessageFolders::from(shared::SatelliteConfig::read(ini, satellite), satelliteFolder);
  const auto place = shared::messagePlace(e, folders, rules.callsign, rules.processBbs);
  const auto body = shared::downloadBody(download);
  // A missing body is reported as NoPlace too; r already carries the file number.
  if (!place || !body) {
    r.outcome = Outcome::NoPlace;
    return r;
  }
  const shared::FiledMessage filed = shared::fileMessage(*place, e, *body);
  r.messageFile = filed.file;
  r.reason = filed.reason;
  switch (filed.outcome) {
    case shared::FiledMessage::Outcome::Filed: r.outcome = Outcome::Filed; break;
    case shared::FiledMessage::Outcome::AlreadyThere: r.outcome = Outcome::AlreadyThere; break;
    // Returns early so that messageByNumber stays false when nothing was written.
    case shared::FiledMessage::Outcome::Failed: r.outcome = Outcome::WriteFailed; return r;
  }
  // Where the browser marks the entry MSG: a "%lX.MSG" in one of the two
  // message folders.
  r.messageByNumber = place->byNumber && filed.reason.empty() &&
                      (place->folder == folders.message || place->folder == folders.myMessage);
  return r;
}

}  // namespace corvan::postie
