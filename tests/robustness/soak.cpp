// SPDX-License-Identifier: GPL-3.0-or-later
// A day at the station in virtual time: one session, a pass of the simulated
// satellite every 90 minutes (15 minutes of contact), 20 % of the frames lost
// both ways and random garbage between good frames, new files uploaded to the
// satellite before every pass. Prints the resident memory after the first
// hour and at the end, and fails when memory grew by more than the allowance,
// when a file the satellite held for three passes is not down byte for byte,
// or when a saved list does not parse.
//   robustness_soak [--hours N] [--allow-mb M]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <corvan/satsim/samples.h>

#include "air_link.h"
#include "broadcast/hole_files.h"
#include "scratch.h"

using namespace corvan;

namespace {

constexpr std::uint64_t kMinute = 60'000;
constexpr std::uint64_t kPassEvery = 90 * kMinute;
constexpr std::uint64_t kPassLength = 15 * kMinute;

double residentMb() {
  long pages = 0, resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Upload {
  std::vector<std::uint8_t> bytes;
  std::uint32_t time;
  int pass;  // the first pass it is on the satellite
};

// Three messages a pass, 1 to 24 KB, deterministic.
std::vector<std::uint8_t> message(int pass, int k, std::uint32_t now) {
  std::string text;
  std::uint32_t x = static_cast<std::uint32_t>(pass * 31 + k);
  const std::size_t size = 1000 + (static_cast<std::size_t>(pass * 7919 + k * 104729) % 23000);
  while (text.size() < size) {
    x = x * 1664525u + 1013904223u;
    text += static_cast<char>(' ' + (x >> 24) % 90);
    if (text.size() % 70 == 0) text += "\r\n";
  }
  return satsim::sampleMessage("W" + std::to_string(k) + "SOAK", k == 0 ? "N0CALL" : "ALL",
                               "Soak " + std::to_string(pass) + "." + std::to_string(k), text, now);
}

}  // namespace

int main(int argc, char** argv) {
  double hours = 24;
  double allowMb = 8;
  // A sanitizer build keeps freed memory in quarantine for a while: its
  // ceiling on top of the allowance comes from the build.
  if (const char* extra = std::getenv("CORVAN_SOAK_SANITIZER_MB")) allowMb += std::atof(extra);
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--hours") == 0) hours = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--allow-mb") == 0) allowMb = std::atof(argv[i + 1]);
  }
  const auto total = static_cast<std::uint64_t>(hours * 60 * kMinute);

  robust::Scratch scratch;
  robust::RigOptions o;
  o.root = scratch.root();
  o.keepLines = 200;
  robust::StationRig rig(o);
  rig.start();
  const std::uint32_t start = rig.timers.unixTime();

  std::vector<Upload> uploads;
  for (const auto& f : satsim::sampleFiles("N0CALL", start - 7200, satsim::Elements{}))
    uploads.push_back({f.bytes, 0, 0});
  double rssHour = -1;
  std::uint64_t garbage = 0, lost = 0, sent = 0;
  int pass = 0;
  for (std::uint64_t t = 0; t < total; t += kPassEvery, ++pass) {
    if (pass > 0) rig.advance(kPassEvery - kPassLength);  // the satellite is below the horizon
    if (rssHour < 0 && rig.timers.nowMs() >= 60 * kMinute) rssHour = residentMb();
    const std::uint32_t now = rig.timers.unixTime();
    for (int k = 0; k < 3; ++k) uploads.push_back({message(pass, k, now - 600), 0, pass});
    satsim::FileStore store;
    std::uint32_t when = start - 6000;
    for (auto& u : uploads) {
      if (u.time == 0) u.time = std::max(when, now - 300);
      store.add(u.bytes, u.time, "");
      when = u.time + 60;
    }
    satsim::SimConfig c;
    c.lossRate = 0.2;
    c.seed = static_cast<std::uint32_t>(1000 + pass);
    {
      robust::AirLink air(rig, c, std::move(store), robust::Noise{0.2, static_cast<std::uint32_t>(77 + pass)});
      air.run(std::min(kPassLength, total - t));
      garbage += air.garbageFrames();
      lost += air.sim().stats().framesLost;
      sent += air.sim().stats().framesSent;
    }
  }
  if (rssHour < 0) rssHour = residentMb();
  const double rssEnd = residentMb();

  // Files the satellite held for three passes or more are down.
  const auto sat = rig.satelliteDir();
  int wanted = 0, down = 0, bad = 0;
  satsim::FileStore numbering;
  for (const auto& u : uploads) {
    const auto number = numbering.add(u.bytes, u.time == 0 ? start : u.time, "");
    if (!number || pass - u.pass < 3) continue;
    ++wanted;
    const auto bytes = robust::readBytes(robust::downloadPath(sat, *number));
    if (bytes.empty()) {
      std::fprintf(stderr, "file %X (pass %d) not down\n", *number, u.pass);
      continue;
    }
    ++down;
    if (bytes != numbering.find(*number)->bytes) {
      ++bad;
      std::fprintf(stderr, "file %X differs from the satellite's\n", *number);
    }
  }
  int unparsable = 0;
  for (const auto& e : std::filesystem::directory_iterator(sat))
    if (e.path().extension() == ".HOL") {
      const auto rec = engine::decodeFileHoles(robust::readBytes(e.path()));
      if (!rec || rec->truncated) ++unparsable;
    }
  std::fprintf(stderr, "last lines:\n");
  for (std::size_t i = rig.sink.lines().size() > 8 ? rig.sink.lines().size() - 8 : 0; i < rig.sink.lines().size(); ++i)
    std::fprintf(stderr, "  %s\n", rig.sink.lines()[i].c_str());
  rig.close();

  std::printf("soak: %.1f h simulated, %d passes, %llu frames sent (%llu lost), %llu garbage frames\n", hours,
              pass, static_cast<unsigned long long>(sent), static_cast<unsigned long long>(lost),
              static_cast<unsigned long long>(garbage));
  std::printf("soak: RSS %.1f MB at 1 h, %.1f MB at %.0f h; red lines %llu of %llu\n", rssHour, rssEnd, hours,
              static_cast<unsigned long long>(rig.sink.redLines()), static_cast<unsigned long long>(rig.sink.allLines()));
  std::printf("soak: %d of %d wanted files down, %d differ, %d lists unreadable\n", down, wanted, bad, unparsable);
  const bool ok = down == wanted && bad == 0 && unparsable == 0 && rssEnd - rssHour <= allowMb;
  std::printf("soak: %s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
