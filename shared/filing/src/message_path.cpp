// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/message_path.h>

#include <corvan/platform/paths.h>
#include <corvan/shared/atomic_file.h>
#include <corvan/shared/pfh.h>

#include <algorithm>
#include <system_error>

namespace corvan::shared {

namespace fs = std::filesystem;

namespace {

// A relative stored path hangs below the satellite folder, so "MSG" under /sat gives /sat/MSG. An
// absolute path stands as it is, and so does any path when satelliteFolder is empty.
fs::path folderOf(const std::string& stored, const fs::path& satelliteFolder) {
  const fs::path p = platform::fromStoredPath(stored);
  if (p.is_absolute() || satelliteFolder.empty()) return p;
  // Joining these two would give /sat/ or /sat/. instead of plain /sat.
  if (p.empty() || p == ".") return satelliteFolder;
  return satelliteFolder / p;
}

bool equalNoCase(std::string_view a, std::string_view b) { return upperCase(a) == upperCase(b); }

// A leaf "<stem><ext>" (ext given in upper case, with its dot); the stem.
std::optional<std::string_view> stemWith(std::string_view leaf, std::string_view ext) {
  // The size test comes first: it keeps the subtraction from wrapping on a leaf shorter than ext,
  // and it refuses an empty stem, so ".MSG" alone does not match.
  if (leaf.size() <= ext.size() || upperCase(leaf.substr(leaf.size() - ext.size())) != ext) return std::nullopt;
  return leaf.substr(0, leaf.size() - ext.size());
}

// A plain stem of the filing's own names for the number (0: any).
bool isOwnStem(std::string_view stem, std::uint32_t fileNumber) {
  // Number 0 singles out no entry, so a verdict of OtherNumber counts as well; with a real number
  // only Plain does.
  const AirNameVerdict v = checkAirName(stem, fileNumber);
  return v == AirNameVerdict::Plain || (fileNumber == 0 && v == AirNameVerdict::OtherNumber);
}

}  // namespace

MessageFolders MessageFolders::from(const SatelliteConfig& s, const fs::path& satelliteFolder) {
  MessageFolders f;
  f.message = folderOf(s.messageDirectory, satelliteFolder);
  f.myMessage = folderOf(s.myMessageDirectory, satelliteFolder);
  f.bbs = folderOf(s.bbsDirectory, satelliteFolder);
  f.keps = folderOf(s.kepsDirectory, satelliteFolder);
  f.image = folderOf(s.imageDirectory, satelliteFolder);
  f.binary = folderOf(s.binaryDirectory, satelliteFolder);
  return f;
}

// An entry without a destination is for nobody. The test is containment, not equality, so a
// destination may hold more than the callsign.
bool isForStation(const DirectoryEntry& entry, std::string_view callsign) {
  return entry.destination && containsText(*entry.destination, callsign);
}

std::string bbsFileName(std::string_view fileName) {
  // The cut is at the first dot: "AB.C.D" gives "AB.IN". Without a dot find returns npos and the
  // whole name is kept, so "AB" gives "AB.IN" too.
  return std::string(fileName.substr(0, fileName.find('.'))) + ".IN";
}

// The order matters to findMessageFile, which takes the first hit: the derived name goes before
// the header's own. Equal names are listed once.
std::vector<fs::path> MessagePlace::candidates() const {
  std::vector<fs::path> out{folder / derived};
  if (name != derived) out.push_back(folder / name);
  return out;
}

// The file type picks the folder and the way of naming, and an entry for the station goes to
// myMessage instead of the type's own folder. An empty result means the entry has no place: an
// unlisted type, or type 1 or 2 for the station while processBbs is on.
std::optional<MessagePlace> messagePlace(const DirectoryEntry& e, const MessageFolders& f, std::string_view callsign,
                                         bool processBbs) {
  const bool mine = isForStation(e, callsign);
  MessagePlace p;
  auto byNumber = [&](const fs::path& folder) {
    p.folder = folder;
    // Both names are the same here, so candidates() gives a single path and isEntrysFile accepts
    // the file by its name alone.
    p.name = p.derived = hexNumber(e.fileNumber) + ".MSG";
    p.byNumber = true;
    return p;
  };
  auto byName = [&](const fs::path& folder) {
    const LandingName l = landingName(e.fileNumber, e.fileName);
    p.folder = folder;
    p.name = l.name;
    p.verdict = l.verdict;
    // Worked out even when the landing name is Plain, because fileMessage falls back to it when
    // another file holds that name.
    p.derived = derivedName(e.fileNumber, e.fileName);
    return p;
  };
  switch (e.fileType) {
    case 0: return byNumber(mine ? f.myMessage : f.message);
    case 1:
    case 2: {
      if (mine) {
        if (processBbs) return std::nullopt;
        return byNumber(f.myMessage);
      }
      // The rule looks at the name as it came; the ".IN" is the filing's own.
      p.folder = f.bbs;
      p.verdict = checkAirName(e.fileName, e.fileNumber);
      p.derived = hexNumber(e.fileNumber) + ".IN";
      // A name that is not Plain never reaches the path; the number takes its place and name
      // equals derived.
      p.name = p.verdict == AirNameVerdict::Plain ? bbsFileName(e.fileName) : p.derived;
      return p;
    }
    case 6:
    case 7:
    case 12:
    case 13: return byName(mine ? f.myMessage : f.binary);
    case 8:
    case 9: return byNumber(mine ? f.myMessage : f.keps);
    case 14:
    case 15:
    case 16: return byName(mine ? f.myMessage : f.image);
    default: return std::nullopt;
  }
}

std::optional<fs::path> messagePath(const DirectoryEntry& e, const MessageFolders& f, std::string_view callsign,
                                    bool processBbs) {
  if (const auto p = messagePlace(e, f, callsign, processBbs)) return p->path();
  return std::nullopt;
}

std::optional<fs::path> existingFile(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  auto found = platform::findNoCase(folder, path.filename().string());
  if (!found) return std::nullopt;
  std::error_code ec;
  // symlink_status does not follow links, so a link is refused even when it points to a regular
  // file. A failed status is not a regular file either and ends here.
  if (!fs::is_regular_file(fs::symlink_status(*found, ec))) return std::nullopt;
  // Keep the caller's folder spelling, with the name as it is on disk.
  return path.has_parent_path() ? path.parent_path() / found->filename() : found->filename();
}

// A hit shows only that a file stands under one of the names; isEntrysFile tells whether it
// belongs to the entry.
std::optional<fs::path> findMessageFile(const MessagePlace& place) {
  for (const fs::path& c : place.candidates())
    if (auto f = existingFile(c)) return f;
  return std::nullopt;
}

// The result is a view into download, not a copy, so the caller must keep those bytes alive while
// using it.
std::optional<std::span<const std::uint8_t>> downloadBody(std::span<const std::uint8_t> download) {
  const auto pfh = readPfhFields(download);
  if (!pfh) return std::nullopt;
  std::size_t body = pfh->headerEnd;
  // The offset comes from the file itself and counts only between the header's end and the file's
  // end. With a header end of 60 and 500 bytes, 80 is used, while 40 or 600 falls back to 60.
  if (pfh->bodyOffset && *pfh->bodyOffset >= pfh->headerEnd && *pfh->bodyOffset <= download.size())
    body = *pfh->bodyOffset;
  return download.subspan(body);
}

std::optional<fs::path> findDownload(std::uint32_t fileNumber, const fs::path& satelliteFolder) {
  const std::string name = hexNumber(fileNumber) + ".DL";
  // The satellite folder is searched before the posted one, and in each ".DL" before ".DL1"; the
  // first regular file wins.
  for (const fs::path& folder : {satelliteFolder, satelliteFolder / kPostedFolder})
    for (const std::string& n : {name, name + "1"})
      if (auto f = existingFile(folder / n)) return f;
  return std::nullopt;
}

bool isEntrysFile(const MessagePlace& place, std::uint32_t fileNumber, const fs::path& file,
                  const fs::path& satelliteFolder) {
  const std::string leaf = file.filename().string();
  if (equalNoCase(leaf, place.derived)) return true;
  if (!equalNoCase(leaf, place.name)) return false;
  // The header's own name: the file is this entry's when it holds the body
  // of this entry's download.
  const auto download = findDownload(fileNumber, satelliteFolder);
  // With no download there is nothing to compare against, so a matching header name alone is not
  // enough.
  if (!download) return false;
  const auto bytes = readWholeFile(*download);
  const auto held = readWholeFile(file);
  if (!bytes || !held) return false;
  const auto body = downloadBody(*bytes);
  // The four-iterator form also compares lengths, so a file that merely begins with the body does
  // not match.
  return body && std::equal(body->begin(), body->end(), held->begin(), held->end());
}

bool isFiledName(std::string_view leaf, std::uint32_t fileNumber) {
  if (const auto stem = stemWith(leaf, ".MSG")) {
    if (fileNumber != 0) return equalNoCase(*stem, hexNumber(fileNumber));
    return checkAirName(*stem, 0) == AirNameVerdict::OtherNumber;
  }
  // bbsFileName cuts at the first dot, so a stem that still holds one, as in "A.B.IN", is not a
  // name it made.
  if (const auto stem = stemWith(leaf, ".IN")) return stem->find('.') == std::string_view::npos && isOwnStem(*stem, fileNumber);
  return isOwnStem(leaf, fileNumber);
}

}  // namespace corvan::shared
