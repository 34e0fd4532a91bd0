// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/message_filing.h>

#include <corvan/platform/paths.h>
#include <corvan/shared/atomic_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

namespace corvan::shared {

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Moves tmp to path unless path exists (file, folder or link, even one
// that points nowhere).
NewFile placeNoReplace(const std::string& tmp, const fs::path& path) {
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return NewFile::Written;
  if (errno == EEXIST) return NewFile::Exists;
  if (errno != EINVAL && errno != ENOSYS) return NewFile::Failed;
  // A file system without the no-replace rename: a hard link refuses an
  // existing name in the same way.
  if (::link(tmp.c_str(), path.c_str()) == 0) {
    ::unlink(tmp.c_str());
    return NewFile::Written;
  }
  return errno == EEXIST ? NewFile::Exists : NewFile::Failed;
}

// What stands at name in folder, found without regard to case.
enum class Taken { Free, SameBytes, Other };
Taken takenBy(const fs::path& folder, const std::string& name, std::span<const std::uint8_t> body) {
  const auto found = platform::findNoCase(folder, name);
  if (!found) return Taken::Free;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(*found, ec))) return Taken::Other;
  const auto held = readWholeFile(*found);
  if (held && std::equal(held->begin(), held->end(), body.begin(), body.end())) return Taken::SameBytes;
  return Taken::Other;
}

}  // namespace

NewFile writeNewFile(const fs::path& path, std::span<const std::uint8_t> data) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string tmp = (dir / ".filing.XXXXXX").string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return NewFile::Failed;
  // A received file is data: 0644 whatever the umask, never a run bit.
  bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data) && syncToDisk(fd);
  ok = ::close(fd) == 0 && ok;
  const NewFile r = ok ? placeNoReplace(tmp, path) : NewFile::Failed;
  if (r != NewFile::Written) ::unlink(tmp.c_str());
  return r;
}

FiledMessage fileMessage(const MessagePlace& place, const DirectoryEntry& entry, std::span<const std::uint8_t> body) {
  FiledMessage f;
  std::error_code ec;
  fs::create_directories(place.folder, ec);

  // The names in the order they are tried, each with the reason it is used.
  std::vector<std::pair<std::string, std::string>> names;
  if (place.verdict == AirNameVerdict::Plain) names.emplace_back(place.name, "");
  if (place.derived != place.name || place.verdict != AirNameVerdict::Plain)
    names.emplace_back(place.derived, place.verdict != AirNameVerdict::Plain
                                          ? airNameReason(place.verdict, entry.fileName)
                                          : "\"" + place.name + "\" is taken by another file");
  const auto [lastName, lastReason] = names.back();
  for (int n = 1; n <= 99; ++n)
    names.emplace_back(lastName + std::to_string(n), "\"" + lastName + "\" is taken" +
                                                         (lastReason.empty() ? "" : "; " + lastReason));

  for (const auto& [name, reason] : names) {
    f.file = place.folder / name;
    f.reason = reason;
    switch (takenBy(place.folder, name, body)) {
      case Taken::SameBytes:
        f.file = *platform::findNoCase(place.folder, name);
        f.outcome = FiledMessage::Outcome::AlreadyThere;
        return f;
      case Taken::Other: continue;
      case Taken::Free: break;
    }
    switch (writeNewFile(f.file, body)) {
      case NewFile::Written: f.outcome = FiledMessage::Outcome::Filed; return f;
      case NewFile::Exists: continue;  // made meanwhile
      case NewFile::Failed: f.outcome = FiledMessage::Outcome::Failed; return f;
    }
  }
  f.outcome = FiledMessage::Outcome::Failed;
  return f;
}

}  // namespace corvan::shared
