// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_station.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "store_fixture.h"

namespace corvan::web::bench {

namespace fs = std::filesystem;
namespace fixture = browser::fixture;

// Writes a complete station under root for the web bench: a four-file directory store, hole lists,
// received messages and the CORVAN.INI that points at them. The returned path is that INI file,
// already closed and ready to read. Nothing here removes the folder, so that is left to the
// caller.
fs::path writeBenchStation(const fs::path& root) {
  const fs::path sat = root / "sat";
  fs::create_directories(sat / "MSG");
  std::uint32_t number = 0x10000;
  for (std::uint32_t file = 0; file < 4; ++file) {
    std::vector<fixture::FixtureEntry> entries;
    for (int i = 0; i < 2500; ++i) {
      fixture::FixtureEntry e;
      e.fileNumber = number++;
      e.fileSize = 500 + static_cast<std::uint32_t>(i) * 37;
      e.destination = i % 4 == 0 ? "ALL" : "G4KLX";
      // The markup characters make any page that shows a title escape them, as part of the
      // measured work.
      e.title = "Directory entry title number " + std::to_string(i) + " <with markup & quotes\">";
      e.keywords = "KEPS";
      // Times start over in each store file, so entries with the same i share an upload time
      // across all four.
      e.uploadTime = 1790000000u + static_cast<std::uint32_t>(i) * 60;
      entries.push_back(e);
    }
    fixture::writeStoreFile(sat, file, entries);
  }
  for (std::uint32_t n = 0x10000; n < 0x10000 + 300; ++n) fixture::writeHoleList(sat, n, 5000, {{1000, 2000}});
  // Half the directory received and filed: every page looks at these.
  for (std::uint32_t n = 0x10000; n < 0x10000 + 5000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%X.MSG", n);
    std::ofstream(sat / "MSG" / name) << "a message";
  }
  const fs::path ini = root / "CORVAN.INI";
  std::ofstream(ini) << "[General]\nSatellites=1\nCorvan Directory=" << root.string()
                     << "\n[Station]\nCallsign=G4KLX\n[Cabinet]\nLoad BBS=1\nMaximum PFH Files=3\n"
                        "[Satellite 1]\nName=BENCH\nSatellite Directory="
                     << sat.string() << "\n";
  return ini;
}

}  // namespace corvan::web::bench
