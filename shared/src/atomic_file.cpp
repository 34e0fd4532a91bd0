// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/atomic_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace corvan::shared {

namespace {
std::atomic<bool> g_waitForDisk{true};
}  // namespace

void setWaitForDisk(bool on) { g_waitForDisk = on; }

bool syncToDisk(int fd) { return !g_waitForDisk || ::fsync(fd) == 0; }

namespace {
bool writeAll(int fd, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  bool ok = writeAll(fd, data) && syncToDisk(fd);
  // mkstemp makes the file 0600: keep the mode of the file replaced, else
  // make an ordinary user file.
  struct stat old {};
  mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  ok = ok && ::fchmod(fd, mode) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && std::rename(tmpl.c_str(), path.c_str()) == 0) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
      syncToDisk(dfd);
      ::close(dfd);
    }
    return true;
  }
  ::unlink(tmpl.c_str());
  return false;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
  // Plain POSIX reads: a stream would throw on a read error (a folder given
  // by name), and only a regular file has an end (a FIFO would block, a
  // device never end).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + 4096);  // the file grew meanwhile
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

}  // namespace corvan::shared
