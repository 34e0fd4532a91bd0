// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_kind.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>

#include <corvan/platform/profile.h>

#include "config/settings.h"
#include "link/tnc_types.h"

namespace corvan::engine {

namespace {

// UNIX98 pty slaves have majors 136 to 143.
bool isPtySlave(const struct stat& st) {
  if (!S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

}  // namespace

std::string portDevice(const platform::Profile& ini, int port) {
  const std::string key = "COM" + std::to_string(port);
  std::string mapped = ini.getString("Ports", key, "", 255);
  if (!mapped.empty()) return mapped;
  return "/dev/ttyS" + std::to_string(port - 1);
}

PortKind portKind(std::string_view device) {
  if (device.size() > 4) {
    std::string head(device.substr(0, 4));
    for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (head == "tcp:") return PortKind::Tcp;
  }
  const std::string path(device);
  if (device.substr(0, 9) == "/dev/pts/") return PortKind::Pty;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) {
    if (std::string_view(resolved).substr(0, 9) == "/dev/pts/") return PortKind::Pty;
    struct stat st {};
    return ::stat(resolved, &st) == 0 && isPtySlave(st) ? PortKind::Pty : PortKind::Serial;
  }
  // A symlink outside /dev whose pty is gone: the software TNC that makes it
  // is not running yet. (The links of /dev/serial/by-id name USB serial
  // adapters, unplugged ones too.)
  struct stat link {};
  if (device.substr(0, 5) != "/dev/" && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    return PortKind::Pty;
  return PortKind::Serial;
}

void applyPortDefaults(const platform::Profile& ini, std::string_view section, CommsSettings& c) {
  if (!plainKiss(portKind(portDevice(ini, c.port)))) return;
  if (!ini.hasKey(section, "TNC Type")) c.tncType = kTncKissOnly;
  if (!ini.hasKey(section, "Test SMACK")) c.testSmack = false;
}

}  // namespace corvan::engine
