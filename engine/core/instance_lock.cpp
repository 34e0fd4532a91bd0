// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace corvan::engine {

namespace fs = std::filesystem;

// Holds an flock on a lock file for the life of the object: take() opens the file and tries the
// lock, and this destructor closes the descriptor, which releases it. The file itself stays on
// disk.
InstanceLock::~InstanceLock() {
  if (m_fd >= 0) ::close(m_fd);
}

InstanceLock::Result InstanceLock::take(const fs::path& runtimeDir, const std::string& configKey, long& holderPid) {
  holderPid = 0;
  if (runtimeDir.empty()) return Result::Unavailable;
  const fs::path file = runtimeDir / ("tavo-" + configKey + ".lock");
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Unavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char buf[32] = {};
    // Reads one byte less than the buffer, so strtol finds a terminating zero.
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n > 0) holderPid = std::strtol(buf, nullptr, 10);
    ::close(fd);
    return Result::HeldByOther;
  }
  char pid[32];
  const int len = std::snprintf(pid, sizeof pid, "%ld\n", static_cast<long>(::getpid()));
  // Truncating first keeps digits of a longer earlier process id from trailing the new one.
  if (::ftruncate(fd, 0) == 0) [[maybe_unused]] auto w = ::pwrite(fd, pid, static_cast<std::size_t>(len), 0);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
  return Result::Taken;
}

}  // namespace corvan::engine
