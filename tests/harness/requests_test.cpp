// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic station over the virtual air with nobody at the keyboard: a
// satellite that broadcasts only what is asked for, frames lost both ways,
// whole passes of directory fills, wanted downloads and uploads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <corvan/shared/pfh_writer.h>

#include "broadcast/file_reception.h"
#include "broadcast/hole_files.h"
#include "broadcast/reception.h"
#include "config/equations.h"
#include "config/session.h"
#include "requests/request_module.h"
#include "virtual_air.h"

using namespace corvan;
using harness::VirtualAir;

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// In virtual milliseconds, 600000 in all. The loops that use it advance the air by 1000 ms at a
// time, so one pass is at most 600 steps.
constexpr std::uint32_t kPassMs = 10 * 60 * 1000;

// Body byte k is k * 31 + seed cut to eight bits: seed 3 gives 3, 34, 65 and so on. As 31 is odd,
// each run of 256 bytes holds every byte value once, so values that a framing layer treats
// specially occur in the larger bodies, and different seeds below 256 give different bodies.
Bytes pfhFile(const std::string& name, const std::string& title, std::size_t bodySize, int seed,
              const std::string& to = "ALL", const std::string& from = "W1AW") {
  using shared::PfhItem;
  std::vector<PfhItem> items{PfhItem::number(1, 0, 4),          PfhItem::paddedText(2, name, 8),
                             PfhItem::paddedText(3, "TXT", 3),  PfhItem::number(4, 0, 4),
                             PfhItem::number(5, harness::kAirStart - 90000, 4),
                             PfhItem::number(6, harness::kAirStart - 90000, 4),
                             PfhItem::number(7, 0, 1),          PfhItem::number(8, 0, 1),
                             PfhItem::number(9, 0, 2),          PfhItem::number(10, 0, 2),
                             PfhItem::number(11, 0, 2),         PfhItem::text(16, from),
                             PfhItem::text(20, to),             PfhItem::text(34, title)};
  Bytes body(bodySize);
  for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<std::uint8_t>(k * 31 + seed);
  return *shared::writePfhFile(items, body);
}

// Entries 0..entries-1; every fifth (from 2) is wanted, 5 to 50 kB.
struct Catalogue {
  int entries = 50;
  bool wanted(int i) const { return i % 5 == 2; }
  // Entry 2 has 5000 bytes, entry 7 has 5000 + 1 * 5000 = 10000 and entry 47 has 50000. The
  // unwanted ones stay small, from 300 bytes for entry 0 to 839 for entry 49. These are body
  // sizes; the header comes on top.
  std::size_t size(int i) const { return wanted(i) ? 5000 + static_cast<std::size_t>(i / 5) * 5000 : 300 + 11 * i; }
  satsim::FileStore store() const {
    satsim::FileStore s;
    for (int i = 0; i < entries; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%02d", i);
      // The title alone marks a file as wanted for the station, through the equation written in
      // makeAir. The times rise by 100 s per entry, so entry 49 is still 3100 s before the start
      // of the air.
      s.add(pfhFile(name, (wanted(i) ? "WANTED " : "Other ") + std::to_string(i), size(i), i),
            harness::kAirStart - 8000 + 100 * i, "");
    }
    return s;
  }
};

// Upper case without leading zeros, as file names and log lines are expected to show a file
// number: 31 becomes "1F".
std::string hex(std::uint32_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", n);
  return b;
}

// A file that cannot be opened gives an empty vector, so a comparison with the expected bytes
// fails instead of throwing.
Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary and closes at the end of the statement, so the whole file is on disk
// before the caller lets the engine run.
void writeFile(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

bool simLogged(const VirtualAir& air, const std::string& part) {
  for (const auto& l : air.simLog)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// A station wired as the program wires it, with the equations that want
// the "WANTED" files.
class AutomaticStation : public ::testing::Test {
 protected:
  // The order matters: the engine exists only once the air is built, and so does the folder that
  // takes the equations. Tests call start() after this, with the reception wired and TAVO.EQN in
  // place.
  void makeAir(double loss, satsim::FileStore store, bool idleBroadcast = false, std::uint32_t seed = 11) {
    harness::AirConfig c;
    c.sim.lossRate = loss;
    c.sim.seed = seed;
    c.sim.bitRate = 9600;
    // One switch governs both kinds of unasked broadcast. With false, a directory or file can
    // reach the station only because somebody requested it.
    c.sim.idleDirectory = idleBroadcast;
    c.sim.idleFiles = idleBroadcast;
    c.reception = &reception;
    c.requests = &requests;
    c.services = &services;
    c.commsKeys = "Test SMACK=0\n";
    c.satelliteKeys = "Grab All=0\nAOS Delay=0\nMaximise Upload=0\n";
    air = std::make_unique<VirtualAir>(c, std::move(store));
    engine::wireReception(*air->engine, nullptr, &requests);
    std::ofstream(air->satelliteDir() / "TAVO.EQN") << "Files we want\n[AUTO]\n{ TITLE = \"WANTED\" }\n";
  }
  // Counts on the store keeping the order of Catalogue::store, so that index i is catalogue entry
  // i. An accepted upload is found at the back and does not shift these.
  const satsim::SatFile& file(int i) const { return air->sim->store().files()[static_cast<std::size_t>(i)]; }
  fs::path path(std::uint32_t number, std::string_view ext) const {
    return air->satelliteDir() / engine::downloadFileName(number, ext);
  }
  // Takes the engine's own word from its status pane; nothing is compared with the satellite's
  // store here.
  bool directoryComplete() const { return air->sink.pane(engine::StatusPane::Directory) == "DIR <Up to Date>"; }
  // Only asks whether the .DL files exist. Their contents are compared separately, where a test
  // needs that.
  bool allWantedHere(const Catalogue& cat) const {
    for (int i = 0; i < cat.entries; ++i)
      if (cat.wanted(i) && !fs::exists(path(file(i).number, "DL"))) return false;
    return true;
  }
  // The end of a pass and the start of the next one.
  void nextPass() {
    // The 2000 ms let the engine finish leaving before the satellite number is set again and
    // entered. The air, its store and the satellite folder are kept, so whatever one pass
    // collected still counts in the next.
    engine::LeaveSatellite(*air->engine);
    air->run(2000);
    air->engine->core.satellite = 1;
    engine::EnterSatellite(*air->engine);
  }

  // The three modules are declared before the air because members are destroyed in reverse order:
  // the air and its engine, which hold pointers to them, go first.
  engine::BroadcastReception reception;
  engine::RequestModule requests{3};
  engine::EquationServiceHooks services;
  std::unique_ptr<VirtualAir> air;
};

TEST_F(AutomaticStation, FillsDirectoryAndWantedFilesUnderLossWithinBoundedPasses) {
  const Catalogue cat;
  // Three different patterns of lost frames.
  for (std::uint32_t seed : {11u, 23u, 37u}) {
    SCOPED_TRACE(seed);
    makeAir(0.10, cat.store(), false, seed);
    air->start();
    // Air time counted in one-second steps until everything is here.
    std::uint64_t airMs = 0;
    int passes = 1;
    constexpr int kMaxPasses = 4;
    for (;;) {
      std::uint64_t inPass = 0;
      // Tested before each second, so a pass stops as soon as both goals are met, and a station
      // that is already complete adds no time.
      while (inPass < kPassMs && !(directoryComplete() && allWantedHere(cat))) {
        air->run(1000);
        inPass += 1000;
      }
      // Counts time within passes only; the 2000 ms spent in nextPass are left out of the ratio
      // below.
      airMs += inPass;
      if ((directoryComplete() && allWantedHere(cat)) || passes == kMaxPasses) break;
      nextPass();
      ++passes;
    }
    // Only the directory is asserted here. A wanted file still missing after the last pass reads
    // as empty below and fails there under its own number.
    ASSERT_TRUE(directoryComplete()) << "after " << passes << " passes";
    std::uint64_t needed = 0;
    for (int i = 0; i < cat.entries; ++i) {
      const auto& f = file(i);
      // Every file costs its header, for the directory. A wanted one costs its full length
      // besides, header included, because the download carries the header again.
      needed += f.headerLength;
      if (!cat.wanted(i)) {
        EXPECT_FALSE(fs::exists(path(f.number, "DL"))) << hex(f.number);
        continue;
      }
      EXPECT_EQ(readFile(path(f.number, "DL")), f.bytes) << hex(f.number);
      needed += f.bytes.size();
    }
    EXPECT_TRUE(air->sink.loggedStarting("Auto: Request directory fill"));
    EXPECT_TRUE(air->sink.loggedStarting("Auto: Request fill of file"));

    // Least possible time: the bytes the station needs at the link's rate.
    const double least = static_cast<double>(needed) * 8.0 / 9600.0;
    // The wanted bodies alone are 275000 bytes, or 275000 * 8 / 9600 = 229.2 s at the link's rate,
    // so the least time is somewhat above that. The ratio is printed and recorded but not checked;
    // the limit that can fail the test is the number of passes.
    const double used = static_cast<double>(airMs) / 1000.0;
    const satsim::SimStats& st = air->sim->stats();
    std::printf("efficiency (loss seed %u): %llu bytes needed, least %.1f s, air time %.1f s over %d pass(es), "
                "ratio %.2f; %u requests, %u frames sent, %u lost\n",
                seed, static_cast<unsigned long long>(needed), least, used, passes, used / least, st.requests,
                st.framesSent, st.framesLost);
    RecordProperty("ratio_seed_" + std::to_string(seed), std::to_string(used / least));
    // makeAir builds the new air before its assignment destroys the old one. Without this reset
    // two engines would share the fixture's modules for a while.
    air.reset();
  }
}

TEST_F(AutomaticStation, TwentyKilobyteMessageIsUploadedAndAccepted) {
  Catalogue cat;
  cat.entries = 5;
  makeAir(0.0, cat.store(), true);
  const Bytes message = pfhFile("REPLY", "Twenty kilobytes", 20000, 3, "W1AW", "N0CALL");
  writeFile(air->satelliteDir() / "REPLY.OUT", message);
  const std::size_t before = air->sim->store().size();
  air->start();
  for (int s = 0; s < 600 && air->sim->store().size() == before; ++s) air->run(1000);
  ASSERT_EQ(air->sim->store().size(), before + 1);
  const satsim::SatFile& up = air->sim->store().files().back();
  // The loop ends within the second in which the store grew. The extra time lets the station learn
  // of it, rename its file and write its log.
  air->run(5000);
  EXPECT_TRUE(fs::exists(air->satelliteDir() / (hex(up.number) + ".UL")));
  EXPECT_FALSE(fs::exists(air->satelliteDir() / "REPLY.OUT"));
  EXPECT_TRUE(air->sink.logged("Upload file number " + hex(up.number)));
  // The stream lives in a temporary that lasts to the end of the full expression, long enough for
  // the iterators to read it to its end.
  const std::string ulLog = std::string(
      (std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(air->satelliteDir() / "TAVO-UL.LOG"))), {});
  char start[64];
  // The name is padded to twelve columns, so "1F.PUL" would be followed by six blanks. The size is
  // that of the whole message with its header, hence more than 20000. The rfind from position 0
  // then demands that the log begins with this text.
  std::snprintf(start, sizeof start, "    %-12s -  %5zu bytes sent in ", (hex(up.number) + ".PUL").c_str(),
                message.size());
  EXPECT_EQ(ulLog.rfind(start, 0), 0u) << ulLog;
  EXPECT_NE(ulLog.find("File Complete\n"), std::string::npos) << ulLog;
  // The satellite rewrites the header; the body arrives as sent.
  ASSERT_GE(up.bytes.size(), 20000u);
  // Both ranges are counted back from the end, as the two headers may differ in length. The size
  // check before it keeps the iterators inside the stored file.
  EXPECT_TRUE(std::equal(message.end() - 20000, message.end(), up.bytes.end() - 20000));
}

TEST_F(AutomaticStation, UploadCutByTheEndOfAPassContinuesFromTheSatellitesOffset) {
  Catalogue cat;
  cat.entries = 5;
  makeAir(0.0, cat.store(), true);
  const Bytes message = pfhFile("LONG", "Forty kilobytes", 40000, 9, "W1AW", "N0CALL");
  writeFile(air->satelliteDir() / "LONG.OUT", message);
  const std::size_t before = air->sim->store().size();
  air->start();
  // A reference into the running engine, so the loop sees progress as it happens.
  const engine::UploadState& u = air->engine->requestState.upload;
  // Steps of 100 ms instead of a second stop the loop soon after 15000 bytes, while there is still
  // a remainder to continue with. The assertions confirm both sides of that.
  for (int s = 0; s < 3000 && u.bytesSent < 15000; ++s) air->run(100);
  ASSERT_GE(u.bytesSent, 15000u);
  ASSERT_LT(u.bytesSent, message.size());
  // Copied now, because the upload state belongs to the engine and may change once the pass ends.
  const std::uint32_t number = u.fileNumber;
  // The pass ends: the link is simply gone.
  nextPass();
  EXPECT_TRUE(air->sink.logged("Disconnected"));
  EXPECT_TRUE(fs::exists(air->satelliteDir() / (hex(number) + ".PUL")));
  for (int s = 0; s < 600 && air->sim->store().size() == before; ++s) air->run(1000);
  ASSERT_EQ(air->sim->store().size(), before + 1);
  EXPECT_TRUE(air->sink.loggedStarting("Continuing file " + hex(number) + " from offset "));
  air->run(5000);
  EXPECT_TRUE(fs::exists(air->satelliteDir() / (hex(number) + ".UL")));
  const Bytes& stored = air->sim->store().files().back().bytes;
  ASSERT_GE(stored.size(), 40000u);
  EXPECT_TRUE(std::equal(message.end() - 40000, message.end(), stored.end() - 40000));
}

TEST_F(AutomaticStation, OnePassFillsDownloadsAndUploadsOnItsOwn) {
  Catalogue cat;
  cat.entries = 20;
  makeAir(0.0, cat.store());
  const Bytes message = pfhFile("NOTE", "A note", 3000, 5, "W1AW", "N0CALL");
  writeFile(air->satelliteDir() / "NOTE.OUT", message);
  const std::size_t before = air->sim->store().size();
  air->start();
  for (int s = 0; s < kPassMs / 1000; ++s) {
    air->run(1000);
    // Leaves early only when all three jobs are done; otherwise the checks below show which of
    // them the pass was too short for.
    if (directoryComplete() && allWantedHere(cat) && air->sim->store().size() > before) break;
  }
  EXPECT_TRUE(directoryComplete());
  EXPECT_TRUE(allWantedHere(cat));
  ASSERT_EQ(air->sim->store().size(), before + 1) << "the note was accepted";
  EXPECT_TRUE(simLogged(*air, "directory request from N0CALL"));
  // With 20 entries these are 2, 7, 12 and 17. Each must show up in the satellite's log as asked
  // for by this station, so a file that merely arrived would not do.
  for (int i = 0; i < cat.entries; ++i)
    if (cat.wanted(i)) EXPECT_TRUE(simLogged(*air, "file request from N0CALL: " + hex(file(i).number)));
  EXPECT_TRUE(air->sink.loggedStarting("Upload complete and accepted by satellite."));
  std::printf("one pass: directory of %d, %d wanted files and an upload in %.0f s\n", cat.entries, cat.entries / 5,
              static_cast<double>(air->timers.nowMs()) / 1000.0);
}

}  // namespace
