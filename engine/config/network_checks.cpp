// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/network_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <corvan/platform/profile.h>

#include "config/network_settings.h"
#include "core/exit_status.h"

namespace corvan::engine {

namespace {

// Checks the broker settings before the engine starts and reads the broker password from its file.
// checkNetworkSettings loads the settings from the profile and returns the first problem it meets,
// so later ones show only once the earlier are cured. readPasswordFile repeats the file tests when
// it is called, so it does not depend on the start check having run or on the file being unchanged
// since.
std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Why `path` cannot be read as a file ("" when it can).
std::string unreadable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  // stat follows symbolic links, so a link to a regular file passes, while a directory or a pipe
  // is refused before anyone tries to open it.
  if (!S_ISREG(st.st_mode)) return "not a file";
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

bool openToOthers(const std::string& path) {
  struct stat st {};
  // A failed stat counts as open, so an unknown mode is never accepted. The mask covers all group
  // and other bits: 0600 leaves 0, 0640 leaves 040 and is refused.
  return ::stat(path.c_str(), &st) != 0 || (st.st_mode & 077) != 0;
}

}  // namespace

std::optional<StartProblem> checkNetworkSettings(const platform::Profile& ini) {
  NetworkSettings s;
  loadNetworkSettings(ini, s);
  if (s.broker.empty()) return std::nullopt;
  const std::string where = " in " + ini.path().string();
  // Every problem gets the same exit status and ends with the path of the profile it came from.
  auto problem = [&](std::string line) { return StartProblem{kExitNetworkSettings, std::move(line) + where}; };

  if (!parseBrokerUrl(s.broker))
    return problem("[Network] Broker " + inQuotes(s.broker) + " is not mqtt://HOST[:PORT] or mqtts://HOST[:PORT]");
  if (!isValidTopicRoot(s.topicRoot))
    return problem("[Network] Topic Root " + inQuotes(s.topicRoot) +
                   " is not a topic root (1-64 characters, no + # or blank, no / at either end)");
  if (!s.passwordFile.empty()) {
    if (s.username.empty()) return problem("[Network] Password File is set but [Network] Username is empty");
    // Readability is tested before the mode, so a missing file is reported as missing and not as
    // open to others.
    if (auto why = unreadable(s.passwordFile); !why.empty())
      return problem("[Network] Password File " + inQuotes(s.passwordFile) + " cannot be read: " + why);
    if (openToOthers(s.passwordFile))
      return problem("[Network] Password File " + inQuotes(s.passwordFile) +
                     " may be read by others: make it mode 0600 (chmod 600)");
  }
  const std::pair<const char*, const std::string*> files[] = {
      {"CA File", &s.caFile}, {"Certificate File", &s.certificateFile}, {"Key File", &s.keyFile}};
  for (const auto& [name, path] : files) {
    if (path->empty()) continue;
    if (auto why = unreadable(*path); !why.empty())
      return problem("[Network] " + std::string(name) + " " + inQuotes(*path) + " cannot be read: " + why);
  }
  // True when exactly one of the two is set; both or neither is fine.
  if (s.certificateFile.empty() != s.keyFile.empty())
    return problem("[Network] Certificate File and Key File go together: one is set, the other is not");
  return std::nullopt;
}

std::optional<std::string> readPasswordFile(const std::string& path) {
  if (!unreadable(path).empty() || openToOthers(path)) return std::nullopt;
  std::ifstream in(path);
  std::string line;
  // An empty file gives nullopt, but a file whose first line is empty gives an empty password.
  if (!in || !std::getline(in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace corvan::engine
