// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers for the suite's local sockets in the runtime folder.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace corvan::platform::detail {

inline bool fillUnixAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() + 1 > sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// True when the process at the other end runs as this user.
inline bool peerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

// A non-blocking connection to a listener of this user, -1 on failure (errno
// set; *dead true when nobody listens there or the socket is gone).
inline int connectUnix(const std::string& path, bool* dead) {
  if (dead) *dead = false;
  sockaddr_un addr;
  if (!fillUnixAddress(path, addr)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int e = errno;
    ::close(fd);
    if (dead && (e == ECONNREFUSED || e == ENOENT || e == ENOTSOCK)) *dead = true;
    errno = e;
    return -1;
  }
  if (!peerIsSameUser(fd)) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

// Appends what a non-blocking socket has ready to in, stopping once in holds
// more than cap bytes (the frame reader then finds the stream malformed).
// False when the peer closed the connection or it broke.
inline bool readReady(int fd, std::vector<std::uint8_t>& in, std::size_t cap) {
  std::uint8_t buf[16384];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      in.insert(in.end(), buf, buf + n);
      if (in.size() > cap) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// A listening socket at path (replacing a stale one), -1 on failure.
inline int listenUnix(const std::string& path) {
  sockaddr_un addr;
  if (!fillUnixAddress(path, addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return -1;
  }
  return fd;
}

}  // namespace corvan::platform::detail
