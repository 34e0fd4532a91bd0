// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing CORVAN.KEP. The engine and the updater both rewrite the
// whole file without a lock, so the write goes through a temporary file and a
// rename: a reader sees the old store or the new one, never a short file.
#include <corvan/shared/keps_store.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace corvan::shared {

namespace {

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<KepsStore> readKepsStoreFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // Only the first 8300 bytes matter; a longer file is read no further.
  std::vector<std::uint8_t> bytes(kKepsStoreSize);
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(have);
  return decodeKepsStore(bytes);
}

bool writeKepsStoreFile(const std::filesystem::path& name, const KepsStore& store) {
  const auto bytes = encodeKepsStore(store);
  // The rename goes over the link's target, not the link: a store kept
  // elsewhere (the tracking program's folder) goes on getting the updates.
  std::error_code ec;
  std::filesystem::path file = name;
  if (std::filesystem::is_symlink(name, ec)) {
    file = std::filesystem::weakly_canonical(name, ec);
    if (ec) return false;
  }
  const auto type = std::filesystem::status(file, ec).type();
  if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular) return false;
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The temporary file is created like the store itself (0666 less the
  // umask); a name taken by a crashed earlier run is skipped.
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = (dir / (file.filename().string() + ".tmp" + std::to_string(::getpid()) + "." +
                  std::to_string(attempt)))
              .string();
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  // A store that is replaced keeps its permissions.
  bool ok = true;
  struct stat old {};
  if (::stat(file.c_str(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace corvan::shared
