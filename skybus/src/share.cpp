// SPDX-License-Identifier: GPL-3.0-or-later
#include "share.h"

#include <corvan/platform/paths.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvan::skybus {

namespace {
// Finds, opens and guards the UNIX socket through which the programs of one user reach a shared
// driver. A key is hashed to a socket path; a program then takes the election lock, tries to
// connect, and listens itself only when nobody answers. The lock must be held from the attempt to
// connect until the socket listens, or two programs could both become host. Once connected, both
// sides exchange records of a known size with readFull and writeFull.
bool fill(const std::filesystem::path& p, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  const std::string s = p.string();
  // The size must stay below the array's, so that a zero byte from the memset ends the path: with
  // Linux's 108 bytes, 107 characters fit and 108 do not.
  if (s.empty() || s.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, s.data(), s.size());
  return true;
}

bool sameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}
}  // namespace

std::filesystem::path shareSocketPath(const std::string& key) {
  const auto dir = platform::runtimeDir();
  if (dir.empty()) return {};
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  // Each byte is xored in before the multiplication, which wraps at 64 bits. The result depends on
  // the key alone, so separate programs arrive at the same name.
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  char name[40];
  std::snprintf(name, sizeof name, "skybus-%016llx.sock", static_cast<unsigned long long>(h));
  auto path = dir / name;
  sockaddr_un a;
  return fill(path, a) ? path : std::filesystem::path{};
}

int connectHost(const std::filesystem::path& socket) {
  sockaddr_un a;
  if (!fill(socket, a)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !sameUser(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int listenHost(const std::filesystem::path& socket) {
  sockaddr_un a;
  if (!fill(socket, a)) return -1;
  ::unlink(a.sun_path);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  ::chmod(a.sun_path, 0600);
  return fd;
}

int acceptPeer(int listenFd) {
  int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return -1;
  if (!sameUser(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool readFull(int fd, void* data, std::size_t size, int timeoutMs) {
  auto* p = static_cast<std::uint8_t*>(data);
  std::size_t got = 0;
  while (got < size) {
    pollfd pfd{fd, POLLIN, 0};
    // The time-out starts anew for each wait, so it limits the silence between pieces and not the
    // whole record.
    int r = ::poll(&pfd, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t n = ::recv(fd, p + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool writeFull(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE could end the
    // whole program.
    ssize_t n = ::send(fd, p + done, size - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int lockElection(const std::filesystem::path& socket) {
  auto lock = socket;
  // The lock is a file of its own because the socket file is removed and made again while the lock
  // is held.
  lock.replace_extension(".lock");
  int fd = ::open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

void unlockElection(int fd) {
  if (fd < 0) return;
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

}  // namespace corvan::skybus
