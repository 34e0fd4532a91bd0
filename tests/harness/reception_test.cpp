// SPDX-License-Identifier: GPL-3.0-or-later
// Reception over the virtual air: the station rebuilds a 30-entry directory,
// downloads the files its equations want byte for byte, and resumes a
// download cut off by the end of a pass from its saved hole list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include <corvan/satsim/ax25_frame.h>
#include <corvan/satsim/kiss.h>
#include <corvan/satsim/requests.h>
#include <corvan/shared/pfh_writer.h>

#include "broadcast/file_reception.h"
#include "broadcast/hole_files.h"
#include "broadcast/reception.h"
#include "config/equations.h"
#include "config/session.h"
#include "requests/request_module.h"
#include "sample_files.h"
#include "virtual_air.h"

using namespace corvan;
using harness::VirtualAir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the station engine against a simulated satellite that holds thirty generated files, on a
// clock advanced by air->run. The ReceptionAir fixture builds both, writes the equations that
// select files by title, and leaves it to each test to start the pass. One test receives without
// loss or requests and compares screen lines and files on disk with the satellite's store. The
// other cuts a lossy pass short, then decodes the station's uplink during the next pass to check
// each request for the large file against the holes still open.
constexpr int kEntries = 30;
constexpr int kBigEntry = 12;  // the large wanted file
// True for 5, 12, 19 and 26. The large entry meets both conditions, so four files are wanted in
// all.
bool wanted(int i) { return i % 7 == 5 || i == kBigEntry; }

// Only the wanted titles contain "WANTED", the word the equation looks for. Ordinary bodies grow
// from 500 bytes for entry 0 to 3313 for entry 29, so no two have the same length.
Bytes makeFile(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%02d", i);
  const std::string title = (wanted(i) ? "WANTED number " : "Other number ") + std::to_string(i);
  Bytes body(i == kBigEntry ? 40000 : 500 + 97 * i);
  // The pattern depends on both offset and entry, so a block put at the wrong place or taken from
  // another file shows up, unless it is shifted by a multiple of 256 bytes.
  for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<std::uint8_t>(k * 31 + i);
  return harness::textFile(name, title, body);
}

satsim::FileStore thirtyFiles() {
  satsim::FileStore store;
  // Files are added in index order, which file(i) relies on. Their times step by 60, from
  // kAirStart - 4000 to kAirStart - 2260, so all lie before the pass.
  for (int i = 0; i < kEntries; ++i) store.add(makeFile(i), harness::kAirStart - 4000 + 60 * i, "");
  return store;
}

// A file that cannot be opened gives an empty result, so a missing download fails the comparison
// with its contents.
Bytes readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string hex(std::uint32_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", n);
  return b;
}

class ReceptionAir : public ::testing::Test {
 protected:
  // The air, with a share of the frames lost both ways; with the station's
  // requests wired as the program wires them, or reception alone.
  void makeAir(double loss = 0.0, bool withRequests = false) {
    harness::AirConfig c;
    c.sim.lossRate = loss;
    // A fixed seed, so that the simulated losses repeat from run to run.
    c.sim.seed = 7;
    c.reception = &reception;
    c.services = &services;
    if (withRequests) c.requests = &requests;
    c.commsKeys = "Test SMACK=0\n";
    c.satelliteKeys = "Grab All=0\n";
    air = std::make_unique<VirtualAir>(c, thirtyFiles());
    engine::wireReception(*air->engine, nullptr, withRequests ? &requests : nullptr);
    // The directory is known only once the VirtualAir exists, and the equations are written before
    // a test calls start.
    std::ofstream(air->satelliteDir() / "TAVO.EQN") << "Files we want\n[AUTO]\n{ TITLE = \"WANTED\" }\n";
  }
  const satsim::SatFile& file(int i) const { return air->sim->store().files()[static_cast<std::size_t>(i)]; }
  std::filesystem::path path(std::uint32_t number, std::string_view ext) const {
    return air->satelliteDir() / engine::downloadFileName(number, ext);
  }

  // The air is given pointers to these three objects. They are declared before it and so destroyed
  // after it.
  engine::BroadcastReception reception;
  engine::RequestModule requests{7};
  engine::EquationServiceHooks services;
  std::unique_ptr<VirtualAir> air;
};

TEST_F(ReceptionAir, DirectoryCompletesAndWantedFilesArriveByteForByte) {
  makeAir();
  air->start();
  air->run(8 * 60 * 1000);
  EXPECT_EQ(air->sink.pane(engine::StatusPane::Directory), "DIR <Up to Date>");

  for (int i = 0; i < kEntries; ++i) {
    const auto& f = file(i);
    char prefix[16];
    // The number is right-aligned in eight columns: wanted file 0x101 would give five blanks,
    // "101", a blank and "A".
    std::snprintf(prefix, sizeof prefix, "%8X %c", f.number, wanted(i) ? 'A' : 'g');
    const harness::RecordingSink::Line* line = nullptr;
    // No break, so line ends up at the last match, the newest line printed for this file.
    for (const auto& l : air->sink.lines)
      if (l.text.rfind(prefix, 0) == 0) line = &l;
    ASSERT_NE(line, nullptr) << "directory line " << prefix;
    EXPECT_EQ(line->colour, wanted(i) ? engine::kGreen : engine::kBlack) << line->text;
    if (wanted(i)) {
      EXPECT_EQ(readFile(path(f.number, "DL")), f.bytes) << hex(f.number);
      EXPECT_TRUE(air->sink.logged("File " + hex(f.number) + " downloaded (checksums OK)"));
    } else {
      EXPECT_FALSE(std::filesystem::exists(path(f.number, "ACT"))) << hex(f.number);
      EXPECT_FALSE(std::filesystem::exists(path(f.number, "DL"))) << hex(f.number);
    }
  }

  engine::LeaveSatellite(*air->engine);
  air->run(2000);
  for (const char* name : {"TAVO0000.PFH", "TAVO.DHL", "TAVO.INF"})
    EXPECT_TRUE(std::filesystem::exists(air->satelliteDir() / name)) << name;
}

TEST_F(ReceptionAir, PassCutInTheMiddleResumesWithoutFetchingHeldBytesAgain) {
  makeAir(0.05, true);  // lost frames leave holes behind the received part too
  const auto& big = file(kBigEntry);
  air->start();
  // Run until the big file is partly received, then end the pass.
  const engine::ReceptionSlot* slot = nullptr;
  for (int step = 0; step < 2000; ++step) {
    air->run(250);
    // Looked up afresh after each run, since the download may not be open yet or may no longer be
    // in the same slot.
    auto i = engine::findSlot(*air->engine, big.number);
    slot = i ? &air->engine->broadcast.files.downloads[static_cast<std::size_t>(*i)] : nullptr;
    if (slot && slot->bytesReceived > big.bytes.size() / 3) break;
  }
  ASSERT_NE(slot, nullptr);
  // Checked before LeaveSatellite, while the slot still describes the running download.
  ASSERT_LT(slot->bytesReceived, big.bytes.size() * 9 / 10) << "cut before the end";
  engine::LeaveSatellite(*air->engine);
  air->run(2000);

  const auto hol = engine::decodeFileHoles(readFile(path(big.number, "HOL")));
  ASSERT_TRUE(hol);
  EXPECT_TRUE(hol->sizeKnown);
  EXPECT_EQ(hol->fileSize, big.bytes.size());
  // A single hole could be just the tail not yet sent; a second one shows a gap among the received
  // bytes.
  ASSERT_GT(hol->holes.size(), 1u);

  // The next pass. Every file request the station sends may ask only for
  // bytes it does not hold at that moment: its open download's holes, or
  // before the download is open, those of the saved hole list.
  int requestsSeen = 0;
  satsim::KissDecoder uplink([&](std::span<const std::uint8_t> frame) {
    const auto ax = satsim::parseAx25Frame(frame);
    if (!ax || ax->pid != 0xBB) return;
    const auto parsed = satsim::parseFileRequest(ax->info);
    const auto* req = std::get_if<satsim::FileRequest>(&parsed);
    if (!req || req->fileNumber != big.number) return;
    ++requestsSeen;
    // Starts from the saved list and is replaced by the live one as soon as the download has a
    // slot.
    std::vector<engine::Hole> missing = hol->holes;
    if (auto i = engine::findSlot(*air->engine, big.number))
      missing = air->engine->broadcast.files.downloads[static_cast<std::size_t>(*i)].holes.holes();
    const engine::HoleList unheard(missing);
    for (const auto& r : satsim::requestedRanges(*req, static_cast<std::uint32_t>(big.bytes.size()))) {
      // Goes through the range hole by hole instead of byte by byte. For a request of 100 to 300
      // and a hole of 50 to 200, at jumps from 100 to 200, and byte 200 must then lie in another
      // hole. A failed ASSERT_NE leaves only this callback, but the test still fails.
      for (std::uint32_t at = r.start; at < r.end;) {
        const auto h = unheard.firstOverlap(at, at + 1);
        ASSERT_NE(h, engine::HoleList::npos) << "request " << requestsSeen << " asks for held byte " << at;
        at = std::min(r.end, unheard[h].end);
      }
    }
  });
  air->onUplink = [&](std::span<const std::uint8_t> bytes) { uplink.feed(bytes); };
  air->engine->core.satellite = 1;
  engine::EnterSatellite(*air->engine);
  // Stops as soon as the finished file appears, or after 200 steps of 3 seconds, ten minutes of
  // virtual time.
  for (int step = 0; step < 200 && !std::filesystem::exists(path(big.number, "DL")); ++step) air->run(3000);
  const Bytes got = readFile(path(big.number, "DL"));
  ASSERT_EQ(got.size(), big.bytes.size());
  EXPECT_EQ(got, big.bytes);
  EXPECT_FALSE(air->sink.loggedStarting("File " + hex(big.number) + " failed its checksum"))
      << "the held part was kept whole";
  EXPECT_FALSE(std::filesystem::exists(path(big.number, "HOL")));
  // Without any request the checks in the uplink callback would never have run, and the test would
  // prove nothing about them.
  EXPECT_GT(requestsSeen, 0);
  // The callback refers to uplink, a local of this test, while air lives on in the fixture after
  // the test body returns.
  air->onUplink = nullptr;
}

}  // namespace
