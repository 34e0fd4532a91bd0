// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of engine_air_fuzz: the KISS bytes a station heard
// from the simulator in real passes, recorded with their timing in the
// target's record format and cut into windows of a few kilobytes.
//   engine_air_seeds OUTPUT_FOLDER
// Pass 1: the satellite broadcasts its directory and files in turn and the
// station uploads a message (connected mode, FTL0). Pass 2: the satellite
// sends only what is asked for, with 15 % loss (requests, queue lists,
// responses, fills).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <corvan/satsim/samples.h>

#include "air_link.h"

namespace {

using namespace corvan;

constexpr std::size_t kWindow = 6000;

struct Recorder {
  std::vector<std::uint8_t> records;
  std::uint64_t lastMs = 0;
  void deliver(std::uint64_t nowMs, std::span<const std::uint8_t> bytes) {
    std::uint64_t units = (nowMs - lastMs) / 250;
    lastMs += units * 250;
    while (units > 0) {
      const auto n = static_cast<std::uint8_t>(std::min<std::uint64_t>(units, 0x7F));
      records.push_back(static_cast<std::uint8_t>(0x80 | n));
      units -= n;
    }
    for (std::size_t at = 0; at < bytes.size(); at += 128) {
      const std::size_t n = std::min<std::size_t>(128, bytes.size() - at);
      records.push_back(static_cast<std::uint8_t>(n - 1));
      records.insert(records.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
  }
};

// Record boundaries, so a window never starts inside a record.
std::vector<std::size_t> windowStarts(const std::vector<std::uint8_t>& r) {
  std::vector<std::size_t> starts{0};
  std::size_t at = 0, last = 0;
  while (at < r.size()) {
    at += (r[at] & 0x80) ? 1 : 2u + r[at];
    if (at - last >= kWindow && at < r.size()) {
      starts.push_back(at);
      last = at;
    }
  }
  return starts;
}

int writePass(const std::filesystem::path& out, const std::string& name, bool upload, satsim::SimConfig config,
              std::uint64_t ms) {
  std::string tmpl = "/tmp/cvs-XXXXXX";
  if (!::mkdtemp(tmpl.data())) return 0;
  const std::filesystem::path root = tmpl;
  ::setenv("CORVAN_HOME", root.c_str(), 1);
  ::setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
  Recorder rec;
  {
    robust::RigOptions o;
    o.root = root;
    robust::StationRig rig(o);
    if (upload) {
      const auto m = satsim::sampleMessage("N0CALL", "SAMPLE", "Seed", "A message for the seed pass.\r\n",
                                           rig.timers.unixTime());
      std::ofstream(rig.satelliteDir() / "REPLY.OUT", std::ios::binary)
          .write(reinterpret_cast<const char*>(m.data()), static_cast<std::streamsize>(m.size()));
    }
    robust::AirLink air(rig, config, robust::sampleStore("N0CALL", rig.timers.unixTime()));
    air.onDeliver = [&](std::uint64_t now, std::span<const std::uint8_t> b) { rec.deliver(now, b); };
    rig.start();
    air.run(ms);
    std::printf("%s: %zu bytes heard%s\n", name.c_str(), rec.records.size(),
                rig.sink.loggedStarting("Upload complete") ? ", the upload completed" : "");
    rig.close();
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);

  const auto starts = windowStarts(rec.records);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : rec.records.size();
    char file[64];
    std::snprintf(file, sizeof file, "%s_%02zu", name.c_str(), i);
    std::ofstream f(out / file, std::ios::binary);
    f.put(upload ? 1 : 0);
    f.write(reinterpret_cast<const char*>(rec.records.data() + starts[i]), static_cast<std::streamsize>(end - starts[i]));
  }
  return static_cast<int>(starts.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_air_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  // Absolute: the station changes into its satellite folder.
  std::filesystem::create_directories(argv[1]);
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  satsim::SimConfig busy;
  busy.seed = 3;
  int n = writePass(out, "pass_upload", true, busy, 90'000);
  satsim::SimConfig asked;
  asked.idleFiles = false;
  asked.idleDirectory = false;
  asked.lossRate = 0.15;
  asked.seed = 5;
  n += writePass(out, "pass_requests", false, asked, 120'000);
  std::printf("%d seeds written to %s\n", n, out.c_str());
  return 0;
}
