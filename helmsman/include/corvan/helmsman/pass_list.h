// SPDX-License-Identifier: GPL-3.0-or-later
// The pass list of several satellites and its text form for `--passes`.
#pragma once

#include <string>
#include <vector>

#include <corvan/helmsman/catalogue.h>
#include <corvan/helmsman/passes.h>

namespace corvan::helmsman {

// The passes of every satellite with a model (of the one named by only,
// when not empty) in the window, in order of AOS.
std::vector<SatellitePass> passList(const std::vector<TrackedSatellite>& satellites, const Station& station,
                                    const PassSearch& search, std::string_view only = {});

// "YYYY-MM-DD HH:MM:SS" in UTC.
std::string utcText(double unixSeconds);

// The table `helmsman --passes` prints: a heading line with the window and
// the station, a column line, then one line per pass:
//   SATELLITE    AOS (UTC)            AZ   MAX (UTC)            EL    LOS (UTC)            AZ
//   AO-16        2026-12-31 12:34:56  123  2026-12-31 12:40:12  45.6  2026-12-31 12:45:30  301
// A pass already under way at the window's start shows its AOS with a '<'
// after the time, one still up at its end its LOS with a '>'.
std::string formatPassList(const std::vector<SatellitePass>& passes, const PassSearch& search,
                           const Station& station);

}  // namespace corvan::helmsman
