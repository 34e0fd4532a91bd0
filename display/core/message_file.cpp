// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_file.h"

#include <corvan/platform/paths.h>
#include <corvan/shared/air_name.h>
#include <corvan/shared/message_path.h>

#include "core/texts.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace corvan::display {

// Loads, appends and removes single message files through POSIX calls, and works out the file
// names for them. The functions share no state and report failure through status values. Loading
// and saving check the opened descriptor rather than the path, so the file that is checked is the
// one that is read or written.
fs::path messageFilePath(std::string_view argument) {
  if (argument.empty()) return {};
  return platform::fromStoredPath(argument);
}

LoadedMessage loadMessage(const fs::path& file) {
  LoadedMessage m;
  if (file.empty()) return m;
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat could
  // reject it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return m;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return m;
  }
  // A file of exactly kMaxMessageBytes still loads, and the check comes before the buffer is sized
  // from the file's length.
  if (st.st_size > kMaxMessageBytes) {
    ::close(fd);
    m.status = LoadStatus::TooLarge;
    return m;
  }
  m.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < m.bytes.size()) {
    const ssize_t n = ::read(fd, m.bytes.data() + got, m.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file became shorter after fstat. The partial bytes are then dropped and
    // reported as ShortRead.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got < m.bytes.size()) {
    m.bytes.clear();
    m.status = LoadStatus::ShortRead;
    return m;
  }
  m.status = LoadStatus::Loaded;
  return m;
}

// Without a star, find returns npos and substr keeps the whole name.
std::string cutAtStar(std::string_view chosen) { return std::string(chosen.substr(0, chosen.find('*'))); }

SaveStatus saveMessage(const fs::path& message, const fs::path& output, bool header,
                       std::string_view satellite, std::uint32_t fileNumber) {
  std::FILE* in = std::fopen(message.c_str(), "rb");
  if (!in) return SaveStatus::NoInput;
  std::string body;
  char block[200];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0) body.append(block, n);
  std::fclose(in);

  if (shared::isSuiteName(output.filename().string())) return SaveStatus::NoOutput;
  // O_EXCL tells a new file from an existing one, which decides the fchmod below. An existing
  // name, a symbolic link included, fails with EEXIST and is tried again without O_CREAT;
  // O_NOFOLLOW makes that second open fail on a link.
  int fd = ::open(output.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  const bool created = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = ::open(output.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return SaveStatus::NoOutput;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0) {
    ::close(fd);
    return SaveStatus::NoOutput;
  }
  // A new file is plain data whatever the umask.
  if (created) ::fchmod(fd, 0644);
  // From here the stream owns the descriptor and fclose closes it; only when fdopen fails must it
  // be closed by hand.
  std::FILE* out = ::fdopen(fd, "ab");
  if (!out) {
    ::close(fd);
    return SaveStatus::NoOutput;
  }
  if (header) {
    // The satellite name is a view without a guaranteed terminator, so its length is passed along.
    // File number 6699 prints as 1A2B.
    std::fprintf(out, "\n--------------------[%.*s:%lX]--------------------\n",
                 static_cast<int>(satellite.size()), satellite.data(), static_cast<unsigned long>(fileNumber));
  }
  std::fwrite(body.data(), 1, body.size(), out);
  std::fputc('\n', out);
  std::fclose(out);
  return SaveStatus::Saved;
}

// The name and path checks come first and need no disk access. lstat then looks at the entry
// itself, so a link is judged and unlinked as a link.
DeleteStatus deleteMessage(const fs::path& file, std::uint32_t fileNumber) {
  if (file.empty()) return DeleteStatus::Missing;
  if (!shared::isFiledName(file.filename().string(), fileNumber)) return DeleteStatus::Refused;
  // Leading ".." parts are a relative folder of the configuration
  // ("..\MAIL"); a ".." after a name climbs out of that name's folder, as a
  // hostile file name from a header would.
  bool named = false;
  for (const auto& part : file) {
    if (part == "..") {
      if (named) return DeleteStatus::Refused;
    } else if (part != "." && part != file.root_path() && !part.empty()) {
      named = true;
    }
  }
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT ? DeleteStatus::Missing : DeleteStatus::Failed;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return DeleteStatus::Refused;
  // The file can vanish between lstat and unlink, and that too counts as Missing.
  if (::unlink(file.c_str()) != 0) return errno == ENOENT ? DeleteStatus::Missing : DeleteStatus::Failed;
  return DeleteStatus::Deleted;
}

std::string saveAsName(std::string_view messagePath, std::uint32_t fileNumber) {
  // Converting the stored path first turns backslashes into slashes, without which filename()
  // would return the whole path as the leaf.
  const std::string leaf = messageFilePath(messagePath).filename().string();
  // The stem ends at the first dot, so "A.B.MSG" offers "A.TXT". A leaf such as ".MSG" has no stem
  // and takes the hexadecimal file number instead.
  const std::string stem = leaf.substr(0, leaf.find('.'));
  return shared::landingName(fileNumber, (stem.empty() ? shared::hexNumber(fileNumber) : stem) + ".TXT").name;
}

}  // namespace corvan::display
