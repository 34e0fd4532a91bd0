// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/pass_list.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace corvan::helmsman {

// An empty only takes in the whole catalogue; otherwise names are matched loosely through
// sameSatelliteName. Satellites without a model are passed over silently.
std::vector<SatellitePass> passList(const std::vector<TrackedSatellite>& satellites, const Station& station,
                                    const PassSearch& search, std::string_view only) {
  std::vector<SatellitePass> list;
  for (const auto& s : satellites) {
    if (!s.model || (!only.empty() && !sameSatelliteName(only, s.config.name))) continue;
    for (const auto& p : predictPasses(*s.model, station, search)) list.push_back({s.config.name, p});
  }
  // The controller relies on this order when it stops at the first pass too far ahead. Being
  // stable, the sort keeps passes with equal AOS in catalogue order.
  std::stable_sort(list.begin(), list.end(),
                   [](const SatellitePass& a, const SatellitePass& b) { return a.pass.aos < b.pass.aos; });
  return list;
}

std::string utcText(double unixSeconds) {
  // Rounds to the nearest second, also before 1970, where a plain cast would round towards zero. A
  // time 59.6 seconds into a minute shows as the next full minute.
  const std::time_t t = static_cast<std::time_t>(std::floor(unixSeconds + 0.5));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string formatPassList(const std::vector<SatellitePass>& passes, const PassSearch& search,
                           const Station& station) {
  char line[200];
  // The letter carries the sign, so the value is printed without it: latitude -33.5 reads "33.5000
  // S".
  std::snprintf(line, sizeof line, "Passes from %s UTC for %g hours over %.4f %c %.4f %c, %.0f m\n",
                utcText(search.from).c_str(), search.hours, std::fabs(station.latitude),
                station.latitude < 0 ? 'S' : 'N', std::fabs(station.longitude), station.longitude < 0 ? 'W' : 'E',
                station.height);
  std::string out = line;
  if (passes.empty()) return out + "No passes.\n";
  std::snprintf(line, sizeof line, "%-12s %-20s %4s  %-20s %5s  %-20s %4s\n", "SATELLITE", "AOS (UTC)", "AZ",
                "MAX (UTC)", "EL", "LOS (UTC)", "AZ");
  out += line;
  for (const auto& sp : passes) {
    const Pass& p = sp.pass;
    // '<' marks an AOS before the search began and '>' an LOS after it ended; 19 characters and
    // the mark fill the heading's 20 columns. Azimuths are rounded before the fmod, so 359.7
    // prints as 0 and not 360.
    std::snprintf(line, sizeof line, "%-12s %-19s%c %4.0f  %-20s %5.1f  %-19s%c %4.0f\n", sp.satellite.c_str(),
                  utcText(p.aos).c_str(), p.startsBefore ? '<' : ' ', std::fmod(std::round(p.aosAzimuth), 360.0),
                  utcText(p.maxTime).c_str(), p.maxElevation, utcText(p.los).c_str(), p.endsAfter ? '>' : ' ',
                  std::fmod(std::round(p.losAzimuth), 360.0));
    out += line;
  }
  return out;
}

}  // namespace corvan::helmsman
