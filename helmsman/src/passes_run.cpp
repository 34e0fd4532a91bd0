// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/passes_run.h>

#include <corvan/helmsman/catalogue.h>
#include <corvan/helmsman/pass_list.h>

namespace corvan::helmsman {

// Prints the coming passes as text to out and returns the exit code: 0 once the list is written, 1
// when the station's position is unset or no wanted satellite has a model. The catalogue is built
// first, and the problems found on the way go to err without stopping the run. The search then
// starts at the time the command gives, or at now when it gives none.
int runPasses(const CommandLine& command, const HelmsmanSettings& settings, double now, std::FILE* out,
              std::FILE* err) {
  if (!settings.station) {
    std::fprintf(err,
                 "helmsman: the station's position is not set ([Station] \"Latitude\" and \"Longitude\" of "
                 "CORVAN.INI)\n");
    return 1;
  }
  std::vector<std::string> problems = settings.problems;
  const auto satellites = buildCatalogue(settings, readAllElements(settings, &problems));
  for (const auto& p : problems) std::fprintf(err, "helmsman: %s\n", p.c_str());
  bool any = false;
  // An empty command.satellite accepts any name, so a single satellite with a model is enough.
  for (const auto& s : satellites)
    if (s.model && (command.satellite.empty() || sameSatelliteName(command.satellite, s.config.name))) any = true;
  if (!any) {
    if (command.satellite.empty())
      std::fprintf(err, "helmsman: no keps for any satellite (%s)\n", settings.kepsStore.c_str());
    else
      std::fprintf(err, "helmsman: no keps for %s\n", command.satellite.c_str());
    return 1;
  }
  PassSearch search;
  search.from = command.from.value_or(now);
  search.hours = command.hours;
  search.minElevation = settings.minElevation;
  const auto list = passList(satellites, *settings.station, search, command.satellite);
  const std::string text = formatPassList(list, search, *settings.station);
  std::fwrite(text.data(), 1, text.size(), out);
  return 0;
}

}  // namespace corvan::helmsman
