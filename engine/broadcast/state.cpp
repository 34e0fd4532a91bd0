// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/state.h"

#include <unistd.h>

namespace corvan::engine {

// Takes over the other holder's descriptor after closing its own; the self check keeps
// self-assignment from closing a live one.
UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  if (this != &o) {
    reset(o.m_fd);
    o.m_fd = -1;
  }
  return *this;
}

void UniqueFd::reset(int fd) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
}

}  // namespace corvan::engine
