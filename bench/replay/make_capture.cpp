// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a KISS capture for the replay figure: the simulated satellite
// broadcasting its directory and files in turn at 9600 bps, with nobody
// asking for anything, recorded as the bytes a TNC would hand the station.
//
//   replay_make_capture FOLDER MEGABYTES
//
// writes FOLDER/CORVAN.INI (one satellite PACSIM, its folder FOLDER/sat,
// grab-all reception) and FOLDER/sat/%y%m%d%H.KSS named for the hour of the
// satellite's clock at the first byte, as the engine names its own KISS log;
// the capture's path goes to standard output. Everything is repeatable: the
// same arguments make the same bytes.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <corvan/satsim/simulator.h>
#include <corvan/shared/pfh_writer.h>

namespace {

using namespace corvan;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kStart = 1767225600;  // the satellite clock at the first byte
constexpr int kFiles = 1500;

Bytes makeFile(int i, std::uint32_t& seed) {
  using shared::PfhItem;
  char name[16];
  std::snprintf(name, sizeof name, "B%05d", i);
  seed = seed * 1664525u + 1013904223u;
  const std::size_t size = 800 + (seed >> 8) % 60000;
  std::vector<PfhItem> items{PfhItem::number(1, 0, 4),         PfhItem::paddedText(2, name, 8),
                             PfhItem::paddedText(3, "TXT", 3), PfhItem::number(4, 0, 4),
                             PfhItem::number(5, kStart - 7200, 4),
                             PfhItem::number(6, kStart - 7200, 4),
                             PfhItem::number(7, 0, 1),         PfhItem::number(8, 0, 1),
                             PfhItem::number(9, 0, 2),         PfhItem::number(10, 0, 2),
                             PfhItem::number(11, 0, 2),        PfhItem::text(16, "W1AW"),
                             PfhItem::text(20, "ALL"),         PfhItem::text(34, "Bulletin " + std::to_string(i))};
  Bytes body(size);
  for (std::size_t k = 0; k < size; ++k) body[k] = static_cast<std::uint8_t>((k * 7 + i) ^ (k >> 5));
  return *shared::writePfhFile(items, body);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER MEGABYTES\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
  const std::uint64_t target = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
  const std::filesystem::path sat = folder / "sat";
  if (sat.string().size() > 39) {
    std::fprintf(stderr, "%s: the satellite folder %s is longer than 39 characters\n", argv[0], sat.c_str());
    return 2;
  }
  std::filesystem::create_directories(sat);

  std::ofstream(folder / "CORVAN.INI", std::ios::binary)
      << "[General]\nSatellites=1\nComms Settings=1\nCorvan Directory=" << folder.string()
      << "\n[Station]\nCallsign=N0CALL\n"
         "[Satellite 1]\nName=PACSIM\nSatellite Directory=" << sat.string()
      << "\nComms Setting=SIM\nBBS Callsign=PACSIM-12\nBdcst Callsign=PACSIM-11\n"
         "Use Clock=0\nRun Postie=0\nGrab All=1\n"
         "[Comms 1]\nName=SIM\nPort=1\nSpeed=9600\nTNC Type=8\nTest SMACK=0\n";

  satsim::FileStore store;
  std::uint32_t seed = 42;
  for (int i = 0; i < kFiles; ++i) store.add(makeFile(i, seed), kStart - 20000 + 10 * i, "");

  char name[32];
  const std::time_t start = kStart;
  std::strftime(name, sizeof name, "%y%m%d%H.KSS", std::localtime(&start));
  const std::filesystem::path capture = sat / name;
  std::FILE* out = std::fopen(capture.c_str(), "wb");
  if (!out) {
    std::perror(capture.c_str());
    return 1;
  }
  std::uint64_t written = 0;
  satsim::SimConfig config;
  config.unixStart = kStart;
  satsim::Simulator sim(
      config, std::move(store),
      [&](std::span<const std::uint8_t> bytes) { written += std::fwrite(bytes.data(), 1, bytes.size(), out); },
      [](std::string_view) {});
  std::uint64_t now = 0;
  while (written < target) {
    now = std::max(now + 1, sim.nextDueMs());
    sim.advance(now);
  }
  if (std::fclose(out) != 0) return 1;
  std::printf("%s\n", capture.c_str());
  std::fprintf(stderr, "%llu bytes, %.1f hours of satellite time, %u directory and %u file frames\n",
               static_cast<unsigned long long>(written), static_cast<double>(now) / 3.6e6,
               sim.stats().directoryFrames, sim.stats().fileFrames);
  return 0;
}
