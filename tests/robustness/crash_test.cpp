// SPDX-License-Identifier: GPL-3.0-or-later
// SIGKILL at many points of a pass. Each point runs a station in a child
// process against the simulated satellite, in the same satellite folder,
// until it is killed: half of the points by the parent after a seeded delay
// of real time (anywhere in the code, inside a write as well), half by the
// child itself at a seeded moment of the pass. After every kill the folder
// must hold only sound state; at the end a station without a kill completes
// the pass and every download is the satellite's file byte for byte.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <corvan/shared/request_table.h>

#include "air_link.h"
#include "broadcast/hole_files.h"
#include "core/store_loader.h"
#include "scratch.h"

using namespace corvan;

namespace {

constexpr std::uint32_t kBase = 1750000000;
constexpr std::size_t kBigText = 200'000;
constexpr int kPoints = 60;

satsim::FileStore store() { return robust::sampleStore("N0CALL", kBase, kBigText); }

satsim::SimConfig simConfig(int run) {
  satsim::SimConfig c;
  c.lossRate = 0.1;
  c.seed = static_cast<std::uint32_t>(100 + run);
  return c;
}

bool allDownloaded(const std::filesystem::path& sat, const satsim::FileStore& files) {
  for (const auto& f : files.files())
    if (!std::filesystem::exists(robust::downloadPath(sat, f.number))) return false;
  return true;
}

constexpr std::uint64_t kUntilKilled = 60 * 60'000;  // longer than any parent waits

// The station of run `run` in a child process. virtualMs > 0: it kills
// itself after that much of the pass; 0: it runs until every file is down
// (at most three simulated hours), ends the program and exits 0 when all are.
// After each checkpoint it writes what its lists held then to `report`:
// "F <number> <bytes>" per open download, then "E".
[[noreturn]] void station(const std::filesystem::path& root, int run, std::uint64_t virtualMs, int report) {
  robust::RigOptions o;
  o.root = root;
  o.keepLines = 100;
  o.unixStart = kBase + 600u * static_cast<std::uint32_t>(run);  // each run later than the last
  robust::StationRig rig(o);
  const satsim::FileStore files = store();
  robust::AirLink air(rig, simConfig(run), files);
  rig.start();
  std::uint32_t seen = rig.engine->broadcast.lastCheckpoint;
  // The frame handler checkpoints right after the frame it applied, and a
  // step of the air carries at most one frame: the lists now are the saved ones.
  auto snapshot = [&] {
    const auto& e = *rig.engine;
    if (e.broadcast.lastCheckpoint == seen) return;
    seen = e.broadcast.lastCheckpoint;
    std::string text;
    for (const auto& slot : e.broadcast.files.downloads) {
      if (slot.fileNumber == 0 || slot.holes.empty()) continue;
      std::vector<engine::Hole> holes = slot.holes.holes();
      engine::limitHoleCount(holes, engine::kMaxFileHoles);
      text += "F " + std::to_string(slot.fileNumber) + " " +
              std::to_string(engine::HoleList(holes).heldBytes(slot.fileSize)) + "\n";
    }
    text += "E\n";
    if (::write(report, text.data(), text.size()) < 0) std::_Exit(3);
  };
  if (virtualMs > 0) {
    air.runUntil(virtualMs, [&] {
      snapshot();
      return false;
    });
    if (virtualMs != kUntilKilled) ::kill(::getpid(), SIGKILL);
    rig.close();
    std::_Exit(0);
  }
  const bool done = air.runUntil(3 * 60 * 60'000, [&] {
    snapshot();
    return allDownloaded(rig.satelliteDir(), files);
  });
  std::fprintf(stderr, "last station: %llu s of the pass\n", static_cast<unsigned long long>(rig.timers.nowMs() / 1000));
  rig.close();
  std::_Exit(done ? 0 : 1);
}

// What the folder holds after a kill, checked against the satellite's files.
struct FolderCheck {
  std::map<std::uint32_t, std::uint32_t> held;  // file number -> bytes its saved list claims
  std::vector<std::string> faults;
  int downloads = 0;
  int leftovers = 0;  // temporary files of a replacement cut short
};

FolderCheck checkFolder(const std::filesystem::path& sat, const satsim::FileStore& files) {
  FolderCheck c;
  auto fault = [&](std::string s) { c.faults.push_back(std::move(s)); };
  for (const auto& e : std::filesystem::directory_iterator(sat)) {
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    if (name[0] == '.') {
      // The browser's file may be left by a replacement cut short; the engine cleans its own.
      if (name.rfind(".TAVO.INF.", 0) != 0) ++c.leftovers;
      continue;
    }
    const auto number = browser::hexFileNumber(e.path().stem().string());
    if (ext.rfind(".DL", 0) == 0) {
      ++c.downloads;
      const satsim::SatFile* f = number ? files.find(*number) : nullptr;
      if (!f || robust::readBytes(e.path()) != f->bytes) fault(name + " differs from the satellite's file");
      if (ext != ".DL") fault(name + ": a finished file was fetched again");
    } else if (ext == ".HOL") {
      const auto bytes = robust::readBytes(e.path());
      const auto rec = engine::decodeFileHoles(bytes);
      if (!rec || rec->truncated) {
        fault(name + " does not parse");
        continue;
      }
      const satsim::SatFile* f = number ? files.find(*number) : nullptr;
      if (!f) {
        fault(name + " for a file the satellite lacks");
        continue;
      }
      // Every byte the list claims is in the .ACT and is the satellite's.
      const auto act = robust::readBytes(sat / engine::downloadFileName(*number, "ACT"));
      const engine::HoleList holes(engine::normaliseHoles(rec->holes));
      std::uint32_t from = 0, claimed = 0;
      auto claim = [&](std::uint32_t a, std::uint32_t b) {
        for (std::uint32_t i = a; i < b; ++i)
          if (i >= act.size() || i >= f->bytes.size() || act[i] != f->bytes[i]) {
            fault(name + " claims byte " + std::to_string(i) + " it does not hold");
            return;
          }
        claimed += b - a;
      };
      for (const auto& h : holes) {
        claim(from, h.start);
        from = h.end;
      }
      if (rec->fileSize != 0 && from < rec->fileSize) claim(from, rec->fileSize);
      c.held[*number] = claimed;
    }
  }
  if (std::filesystem::exists(sat / "TAVO.DHL")) {
    const auto dhl = engine::decodeDirectoryHoles(robust::readBytes(sat / "TAVO.DHL"));
    if (dhl.truncated || dhl.holes.empty()) fault("TAVO.DHL does not parse");
  }
  if (std::filesystem::exists(sat / "TAVO.INF")) {
    shared::RequestTableStorage table{};
    if (!shared::readTavoInf(sat / "TAVO.INF", table)) fault("TAVO.INF does not parse");
  }
  for (std::uint32_t n : browser::storeFileNumbers(sat)) {
    char store[16];
    std::snprintf(store, sizeof store, "TAVO%04u.PFH", n);
    const auto bytes = robust::readBytes(sat / store);
    std::size_t pos = 0;
    browser::StoreRecord r;
    std::size_t start = 0;
    browser::RecordStatus status = browser::RecordStatus::Entry;
    while (pos < bytes.size() && status == browser::RecordStatus::Entry) {
      start = pos;
      status = browser::readStoreRecord(bytes, pos, r);
    }
    // Anything but whole entries (a cut one, bytes that are no header).
    if (status != browser::RecordStatus::Entry)
      fault(std::string(store) + " has a damaged entry at " + std::to_string(start));
  }
  return c;
}

struct ChildResult {
  int status = 0;
  int checkpoints = 0;
  std::map<std::uint32_t, std::uint32_t> lastSaved;  // what the last checkpoint held
};

ChildResult runChild(const std::filesystem::path& root, int run, std::uint64_t virtualMs, std::uint32_t killAfterUs) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    station(root, run, virtualMs, fds[1]);
  }
  ::close(fds[1]);
  if (killAfterUs > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs));
    ::kill(pid, SIGKILL);
  }
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  ChildResult r;
  ::waitpid(pid, &r.status, 0);
  std::map<std::uint32_t, std::uint32_t> current;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a report cut by the kill
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == "E") {
      r.lastSaved = current;
      current.clear();
      ++r.checkpoints;
    } else if (line.size() > 2) {
      std::uint32_t number = 0, bytes = 0;
      if (std::sscanf(line.c_str(), "F %u %u", &number, &bytes) == 2) current[number] = bytes;
    }
  }
  return r;
}

}  // namespace

TEST(RobustCrash, KilledAtSixtyPointsOfAPassTheStationLosesNothingAndCompletesIt) {
  robust::Scratch scratch;
  const auto sat = scratch.root() / "sat";
  const satsim::FileStore files = store();
  std::mt19937 rng(20260101);
  std::map<std::uint32_t, std::uint32_t> held;
  int killed = 0, parentKills = 0, leftovers = 0;
  int checkpoints = 0;

  for (int run = 0; run < kPoints; ++run) {
    SCOPED_TRACE("kill point " + std::to_string(run));
    const bool byParent = run % 2 == 0;
    const std::uint64_t virtualMs = byParent ? kUntilKilled : std::uniform_int_distribution<std::uint64_t>(200, 150'000)(rng);
    const std::uint32_t wallUs = byParent ? std::uniform_int_distribution<std::uint32_t>(500, 60'000)(rng) : 0;
    const ChildResult child = runChild(scratch.root(), run, virtualMs, wallUs);
    const int status = child.status;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++killed;
      parentKills += byParent;
    }
    checkpoints += child.checkpoints;
    const FolderCheck c = checkFolder(sat, files);
    for (const auto& f : c.faults) ADD_FAILURE() << f;
    leftovers = c.leftovers;
    // What a saved list held is never given up: the next station starts from
    // it, and what the killed one held at its last checkpoint is on disk.
    auto keeps = [&](std::uint32_t number, std::uint32_t bytes, const char* what) {
      if (std::filesystem::exists(robust::downloadPath(sat, number))) return;
      const auto now = c.held.find(number);
      EXPECT_TRUE(now != c.held.end() && now->second >= bytes)
          << "file " << robust::hex(number) << " held " << bytes << " bytes " << what << ", now "
          << (now == c.held.end() ? 0 : now->second);
    };
    for (const auto& [number, bytes] : held) keeps(number, bytes, "before the run");
    for (const auto& [number, bytes] : child.lastSaved) keeps(number, bytes, "at the last checkpoint");
    held = c.held;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GE(killed, 50);
  EXPECT_GE(checkpoints, 10) << "stations ran past their minute";
  EXPECT_GT(parentKills, 20);

  const int status = runChild(scratch.root(), kPoints, 0, 0).status;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the last station completes the pass";
  const FolderCheck c = checkFolder(sat, files);
  for (const auto& f : c.faults) ADD_FAILURE() << f;
  EXPECT_EQ(c.downloads, static_cast<int>(files.size()));
  EXPECT_TRUE(c.held.empty()) << "no list is left once every file is down";
  EXPECT_EQ(c.leftovers, 0) << "the last session removed what earlier crashes left";
  std::printf("kill points %d (killed %d, by the parent %d), checkpoints %d, engine temporaries left before the last session %d\n", kPoints,
              killed, parentKills, checkpoints, leftovers);
}
