// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/start_checks.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>
#include <corvan/shared/ax25_address.h>

#include "config/network_checks.h"
#include "config/settings.h"
#include "core/exit_status.h"

namespace corvan::engine {

namespace fs = std::filesystem;

namespace {

// Checks a configuration before a start and words each failure as one line with its exit status.
// planHeadlessStart() runs the checks in order and stops at the first failure: the file, the
// callsign, the network settings, the satellite, then its folder. An empty optional means that a
// check passed.
std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string upper(std::string_view text) {
  std::string s(text);
  // toupper is undefined for a negative char, hence the cast through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The configured names, for the message about a name that is not there.
std::string configuredNames(const platform::Profile& ini) {
  std::string names;
  const int count = ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    const std::string name = ini.getString(satelliteSection(n), "Name", "", 11);
    // The first empty name ends the list, even when the count promises more sections.
    if (name.empty()) break;
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

}  // namespace

std::optional<StartProblem> checkSatelliteFolder(const platform::Profile& ini, int n) {
  const std::string section = satelliteSection(n);
  const std::string stored = ini.getString(section, "Satellite Directory", ".", 4095);
  const fs::path dir = platform::fromStoredPath(stored);
  const std::string where = "([" + section + "] Satellite Directory in " + ini.path().string() + ")";
  std::error_code ec;
  if (!fs::exists(dir, ec))
    return StartProblem{kExitSatelliteFolder, "the satellite folder " + inQuotes(stored) + " does not exist " + where};
  if (!fs::is_directory(dir, ec))
    return StartProblem{kExitSatelliteFolder, "the satellite folder " + inQuotes(stored) + " is not a folder " + where};
  // A folder needs execute permission as well, or files inside it cannot be opened by path.
  if (::access(dir.c_str(), R_OK | W_OK | X_OK) != 0)
    return StartProblem{kExitSatelliteFolder,
                        "the satellite folder " + inQuotes(stored) + " cannot be used: " + std::strerror(errno) + " " + where};
  return std::nullopt;
}

std::optional<StartProblem> checkConfiguration(const platform::Profile& ini) {
  const fs::path& file = ini.path();
  std::error_code ec;
  if (!fs::exists(file, ec))
    return StartProblem{kExitNoConfiguration,
                        "no configuration: " + file.string() + " does not exist (write one with tavo --init)"};
  std::ifstream in(file);
  // Opening a directory as a stream can succeed on Linux, so that case is tested apart from a
  // failed open.
  if (fs::is_directory(file, ec) || !in)
    return StartProblem{kExitNoConfiguration, "the configuration " + file.string() + " cannot be read"};
  return std::nullopt;
}

std::optional<StartProblem> checkNamedSatellite(const platform::Profile& ini, std::string_view satellite) {
  // An empty name passes here; otherwise the lookup takes the upper-cased name, and a result above
  // 0 is the satellite's section number.
  if (satellite.empty() || FindSatelliteByName(ini, upper(satellite)) > 0) return std::nullopt;
  const std::string names = configuredNames(ini);
  return StartProblem{kExitNoSatellite, "no satellite named " + inQuotes(satellite) + " in " + ini.path().string() +
                                            (names.empty() ? " (none is configured)" : " (configured: " + names + ")")};
}

StartPlan planHeadlessStart(const platform::Profile& ini, std::string_view satellite) {
  StartPlan plan;
  // The assignment stores the result in the plan and tests it, so a failed check returns with its
  // message in place.
  if ((plan.problem = checkConfiguration(ini))) return plan;

  const std::string call = ini.getString("Station", "Callsign", "", 10);
  if (call.empty()) {
    plan.problem = StartProblem{kExitNoCallsign, "no callsign: set [Station] Callsign in " + ini.path().string()};
    return plan;
  }
  shared::Ax25Address own;
  // Only the return code matters here: 0 accepts the callsign, and the encoded address is dropped.
  if (shared::encodeAddress(call, own) != 0) {
    plan.problem = StartProblem{kExitNoCallsign, "[Station] Callsign " + inQuotes(call) + " in " + ini.path().string() +
                                                     " is not a callsign (1-6 letters and digits, -SSID 0-15)"};
    return plan;
  }

  if ((plan.problem = checkNetworkSettings(ini))) return plan;

  int n = 0;
  if (satellite.empty()) {
    // Both the count and the first name are needed, since a count of 1 with an empty name leaves
    // nothing to start.
    if (ini.getInt("General", "Satellites", 0) < 1 || ini.getString(satelliteSection(1), "Name", "", 11).empty()) {
      plan.problem = StartProblem{kExitNoSatellite, "no satellite configured: [General] Satellites and [Satellite 1] "
                                                    "Name in " + ini.path().string()};
      return plan;
    }
    n = 1;
    plan.satellite = ini.getString(satelliteSection(1), "Name", "", 11);
  } else {
    if ((plan.problem = checkNamedSatellite(ini, satellite))) return plan;
    // The check above has already found this name, so n is above 0 for the folder check.
    n = FindSatelliteByName(ini, upper(satellite));
    // Stored as typed; the upper-cased form serves only the lookup.
    plan.satellite = std::string(satellite);
  }
  // The last check's result goes out unchanged, and plan.satellite is filled whether or not the
  // folder passes.
  plan.problem = checkSatelliteFolder(ini, n);
  return plan;
}

}  // namespace corvan::engine
