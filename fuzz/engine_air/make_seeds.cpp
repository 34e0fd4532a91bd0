// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of engine_air_fuzz: the KISS bytes a station heard
// from the simulator in real passes, recorded with their timing in the
// target's record format and cut into windows of a few kilobytes.
//   engine_air_seeds OUTPUT_FOLDER
// Pass 1: the satellite broadcasts its directory and files in turn and the
// station uploads a message (connected mode, FTL0). Pass 2: the satellite
// sends only what is asked for, with 15 % loss (requests, queue lists,
// responses, fills). Passes 3 and 4: an upload whose end the station never
// heard (writeLostEndPass).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <corvan/satsim/samples.h>

#include "air_link.h"
#include "kept_station.h"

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

// What the air target does with `records` (an upload queued), on a station
// of its own in `root`: whether the upload was held for the directory, and
// whether it was settled by the end.
struct Replayed {
  bool numbered = false, held = false, settled = false;
  std::uint64_t ms = 0;
};
Replayed replayUpload(const std::filesystem::path& root, const std::vector<std::uint8_t>& records) {
  Replayed r;
  ::setenv("CORVAN_HOME", root.c_str(), 1);
  ::setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
  robust::KeptStation kept(root);
  robust::StationRig& rig = kept.ready();
  const auto& up = rig.engine->requestState.upload;
  robust::queueSmallMessage(rig.satelliteDir());
  rig.beginPass();
  auto look = [&] {
    r.numbered = r.numbered || up.fileNumber != 0;
    r.held = r.held || !up.heldForDirectory.empty();
    r.settled = r.held && up.heldForDirectory.empty();
  };
  for (std::size_t at = 0; at < records.size() && rig.passesPossible();) {
    const std::uint8_t record = records[at++];
    if (record & 0x80) {
      r.ms += static_cast<std::uint64_t>(record & 0x7F) * 250;
      rig.advance(static_cast<std::uint64_t>(record & 0x7F) * 250);
    } else {
      const std::size_t n = std::min<std::size_t>(record + 1u, records.size() - at);
      rig.feed(std::span(records.data() + at, n));
      at += n;
    }
    look();
  }
  rig.advance(60'000);
  look();
  if (rig.passesPossible()) rig.endPass();
  return r;
}

// The station of the air target (KeptStation, its small message queued)
// uploads on a satellite that answers only what is asked. The satellite's
// frames stop reaching it once the satellite has given the file a number;
// the station's link gives up, leaving the file as "<number>.PUL". The
// satellite comes back having forgotten every upload in progress, with its
// directory one file longer: the station's own under that number, as if it
// had taken the whole file and only its ACK was lost (`taken`, the CONTINUE
// of a finished file answered "no such file" too), or another station's.
// The station connects again, is refused the CONTINUE, holds the file and
// asks for the directory, which shows the file as its own (".UL") or is
// complete without it (".OUT", sent afresh). One seed from the start of the
// pass, as the whole pass is needed to reach the refusal.
int writeLostEndPass(const std::filesystem::path& out, const std::string& name, bool taken) {
  std::string tmpl = "/tmp/cvs-XXXXXX";
  if (!::mkdtemp(tmpl.data())) return 0;
  const std::filesystem::path root = tmpl;
  ::setenv("CORVAN_HOME", root.c_str(), 1);
  ::setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
  Recorder rec;
  bool held = false, settled = false;
  {
    robust::KeptStation kept(root);
    robust::StationRig& rig = kept.ready();
    robust::queueSmallMessage(rig.satelliteDir());
    rig.beginPass();
    rec.lastMs = rig.timers.nowMs();
    const auto& up = rig.engine->requestState.upload;
    satsim::SimConfig config;
    config.idleFiles = false;
    config.idleDirectory = false;
    config.completeUnknown = taken;
    config.seed = 11;
    std::optional<satsim::FileStore> comesBackWith;
    {
      robust::AirLink air(rig, config, robust::sampleStore("N0CALL", rig.timers.unixTime()));
      air.gridMs = 250;
      air.onDeliver = [&](std::uint64_t now, std::span<const std::uint8_t> b) { rec.deliver(now, b); };
      if (!air.runUntil(120'000, [&] { return up.fileNumber != 0; })) {
        std::fprintf(stderr, "%s: the upload did not get a number\n", name.c_str());
        return 0;
      }
      // The satellite comes back with its sample files, and for `taken`
      // with the station's file under the number it was given.
      comesBackWith = robust::sampleStore("N0CALL", rig.timers.unixTime());
      const std::uint32_t now = air.sim().unixTime();
      if (taken) {
        comesBackWith->addAs(up.fileNumber, satsim::sampleMessage("N0CALL", "SAMPLE", "Reply", "Hi\r\n", now), now,
                             "N0CALL");
      } else {
        comesBackWith->reserveNumber();  // the number the station was given stays unused
      }
    }
    // Nothing arrives until the station's link has given up.
    for (int i = 0; i < 600 && up.inProgress; ++i) rig.advance(500);
    auto onAir = [&](satsim::FileStore store, std::uint64_t ms, const std::function<bool()>& done) {
      robust::AirLink air(rig, config, std::move(store));
      air.gridMs = 250;
      air.onDeliver = [&](std::uint64_t now, std::span<const std::uint8_t> b) { rec.deliver(now, b); };
      const bool met = air.runUntil(ms, done);
      comesBackWith = air.sim().store();
      return met;
    };
    auto settledNow = [&] {
      held = held || !up.heldForDirectory.empty();
      return held && up.heldForDirectory.empty();
    };
    if (taken) {
      settled = onAir(std::move(*comesBackWith), 480'000, settledNow);
    } else if (onAir(std::move(*comesBackWith), 300'000, [&] { return !up.heldForDirectory.empty(); })) {
      // The directory the station heard was complete before the refusal:
      // another station's upload makes it complete again only after it.
      held = true;
      const std::uint32_t now = rig.engine->now();
      comesBackWith->add(satsim::sampleMessage("W1AW", "ALL", "News", "Hello all.\r\n", now), now, "W1AW");
      // The station asked for the directory as it held the file, of the
      // satellite before; this one broadcasts it unasked.
      config.idleDirectory = true;
      settled = onAir(std::move(*comesBackWith), 480'000, settledNow);
    }
    onAir(std::move(*comesBackWith), 5000, {});
    std::printf("%s: %zu bytes heard,%s held,%s settled; left:", name.c_str(), rec.records.size(), held ? "" : " not",
                settled ? "" : " not");
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(rig.satelliteDir(), ec)) {
      const auto ext = e.path().extension().string();
      if (ext == ".UL" || ext == ".OUT" || ext == ".PUL" || ext == ".ULX") std::printf(" %s", e.path().filename().c_str());
    }
    std::printf("\n");
    rig.endPass();
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  if (!settled) return 0;
  // The target feeds the bytes on a 250 ms grid: the seed is kept only if
  // the station still gets as far on it.
  std::string replayRoot = "/tmp/cvs-XXXXXX";
  if (!::mkdtemp(replayRoot.data())) return 0;
  const Replayed again = replayUpload(replayRoot, rec.records);
  std::filesystem::remove_all(replayRoot, ec);
  std::printf("%s replayed: %.1f minutes,%s numbered,%s held,%s settled\n", name.c_str(), again.ms / 60000.0,
              again.numbered ? "" : " not", again.held ? "" : " not", again.settled ? "" : " not");
  if (!again.settled) return 0;
  std::ofstream f(out / (name + "_00"), std::ios::binary);
  f.put(1);
  f.write(reinterpret_cast<const char*>(rec.records.data()), static_cast<std::streamsize>(rec.records.size()));
  return 1;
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
  n += writeLostEndPass(out, "pass_lost_end_forgotten", false);
  n += writeLostEndPass(out, "pass_lost_end_taken", true);
  std::printf("%d seeds written to %s\n", n, out.c_str());
  return 0;
}
