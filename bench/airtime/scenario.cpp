// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenario.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "sample_files.h"

namespace corvan::airtime {

// Builds the files, settings and equation of an air-time run, and works out what a finished run
// must hold. The index rule here (2, 7, 12 and on to 47) ties it together: makeFile turns it into
// a WANTED title for the equation from writeWants to find, and wantedNumbers and leastMs apply it
// again to positions in the simulator's store. They rely on files() keeping the order in which
// scenarioStore added them.
bool isWanted(std::size_t index) { return index % 5 == 2; }  // 10 of 50

namespace {

std::vector<std::uint8_t> makeFile(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "E%02d", i);
  const std::string title = (isWanted(static_cast<std::size_t>(i)) ? "WANTED number " : "Other number ") + std::to_string(i);
  std::vector<std::uint8_t> body(1500 + 397 * i);  // 1.5 kB to 21 kB
  for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<std::uint8_t>(k * 13 + i);
  return harness::textFile(name, title, body);
}

}  // namespace

satsim::FileStore scenarioStore() {
  satsim::FileStore store;
  // The last entry, i = 49, is stamped kAirStart - 1060, so every upload time falls before the
  // start.
  for (int i = 0; i < kEntries; ++i) store.add(makeFile(i), harness::kAirStart - 4000 + 60 * i, "");
  return store;
}

harness::AirConfig scenarioConfig(double loss, std::uint32_t seed) {
  harness::AirConfig c;
  c.sim.lossRate = loss;
  c.sim.seed = seed;
  c.sim.idleDirectory = false;
  c.sim.idleFiles = false;
  c.commsKeys = "Test SMACK=0\n";
  c.satelliteKeys = "Grab All=0\nAOS Delay=0\n";
  return c;
}

void writeWants(const std::filesystem::path& satelliteDir) {
  std::ofstream(satelliteDir / "TAVO.EQN") << "Files we want\n[AUTO]\n{ TITLE = \"WANTED\" }\n";
}

std::vector<std::uint32_t> wantedNumbers(const satsim::Simulator& sim) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < sim.store().files().size(); ++i)
    if (isWanted(i)) out.push_back(sim.store().files()[i].number);
  return out;
}

std::uint64_t leastMs(const satsim::Simulator& sim, const satsim::SimConfig& c) {
  std::uint64_t ms = 0;
  for (const auto& f : sim.store().files()) {
    // The last fragment may be short: a 450-byte header in fragments of 200 counts as 200, 200 and
    // 50. dirFragment must not be zero, or off would never advance.
    for (std::size_t off = 0; off < f.headerLength; off += c.dirFragment) {
      const std::size_t len = std::min(c.dirFragment, f.headerLength - off);
      ms += sim.airtimeMs(16 + 17 + len + 2);
    }
  }
  for (std::size_t i = 0; i < sim.store().files().size(); ++i) {
    if (!isWanted(i)) continue;
    const auto& f = sim.store().files()[i];
    for (std::size_t off = 0; off < f.bytes.size(); off += c.filePiece)
      ms += sim.airtimeMs(16 + 9 + std::min(c.filePiece, f.bytes.size() - off) + 2);
  }
  return ms;
}

bool complete(const harness::AirStation& station, const std::vector<std::uint32_t>& wanted) {
  if (station.sink.pane(engine::StatusPane::Directory) != "DIR <Up to Date>") return false;
  for (std::uint32_t n : wanted) {
    char name[16];
    // Upper-case hex without padding: file number 0x1a gives "1A.DL". Only the file's existence is
    // checked, not its contents.
    std::snprintf(name, sizeof name, "%X.DL", n);
    if (!std::filesystem::exists(station.satelliteDir() / name)) return false;
  }
  return true;
}

}  // namespace corvan::airtime
