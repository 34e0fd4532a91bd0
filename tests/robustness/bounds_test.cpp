// SPDX-License-Identifier: GPL-3.0-or-later
// A hostile stream against the engine's memory: every list that input can
// grow has a cap, and reaching it says so in red, once.
#include <gtest/gtest.h>

#include "broadcast/directory.h"
#include "broadcast/file_reception.h"
#include "broadcast/hole_files.h"
#include "frames.h"
#include "scratch.h"
#include "station_rig.h"

using namespace corvan;
using robust::Bytes;

namespace {

struct Station {
  robust::Scratch scratch;
  std::unique_ptr<robust::StationRig> rig;
  Station() {
    robust::RigOptions o;
    o.root = scratch.root();
    rig = std::make_unique<robust::StationRig>(o);
    rig->start();
  }
  engine::Engine& e() { return *rig->engine; }
  // Frames go in batches, as a busy downlink fills the port.
  void feed(const std::vector<Bytes>& frames) {
    Bytes all;
    for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
    rig->feed(all);
  }
  std::size_t red(std::string_view part) const {
    std::size_t n = 0;
    for (const auto& l : rig->sink.lines())
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
};

}  // namespace

TEST(RobustBounds, TenThousandScatteredPiecesStopAtTheSlotsHoleCap) {
  Station st;
  const Bytes data(8, 'x');
  std::vector<Bytes> frames;
  for (std::uint32_t i = 0; i < 10'000; ++i) frames.push_back(robust::filePiece(0x500, 16 * i, data));
  for (std::size_t at = 0; at < frames.size(); at += 500)
    st.feed(std::vector<Bytes>(frames.begin() + static_cast<std::ptrdiff_t>(at),
                               frames.begin() + static_cast<std::ptrdiff_t>(std::min(at + 500, frames.size()))));
  const auto slot = engine::findSlot(st.e(), 0x500);
  ASSERT_TRUE(slot);
  const auto& s = st.e().broadcast.files.downloads[static_cast<std::size_t>(*slot)];
  EXPECT_LE(s.holes.size(), engine::kMaxSlotHoles);
  EXPECT_GE(s.holes.size(), engine::kMaxSlotHoles - 1) << "pieces are taken up to the cap";
  EXPECT_EQ(st.red("File 500 has more than 2048 holes"), 1u);
  // Dropped pieces were not written either.
  EXPECT_LE(std::filesystem::file_size(st.rig->satelliteDir() / "500.ACT"), 16u * engine::kMaxSlotHoles + 8);
  st.rig->close();
  const auto saved = engine::decodeFileHoles(robust::readBytes(st.rig->satelliteDir() / "500.HOL"));
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->truncated);
  EXPECT_LE(saved->holes.size(), engine::kMaxFileHoles);
}

TEST(RobustBounds, SeventyThousandDirectorySpansStopAtTheDirectorysHoleCap) {
  Station st;
  const std::uint32_t first = st.e().now() - engine::kDefaultHoleAge + 10;
  const Bytes header{0x00, 0x01};  // no file header: only the span counts
  for (std::uint32_t batch = 0; batch < 70; ++batch) {
    std::vector<Bytes> frames;
    for (std::uint32_t i = 0; i < 1000; ++i) {
      const std::uint32_t n = batch * 1000 + i;
      frames.push_back(robust::directoryFragment(0x1000 + n, 0, first + 2 * n, first + 2 * n, header));
    }
    st.feed(frames);
  }
  EXPECT_EQ(st.e().broadcast.directory.holes.size(), engine::kMaxDirectoryHoles);
  EXPECT_EQ(st.red("Directory has 65535 holes"), 1u);
  st.rig->close();
  const auto dhl = engine::decodeDirectoryHoles(robust::readBytes(st.rig->satelliteDir() / "TAVO.DHL"));
  EXPECT_FALSE(dhl.truncated);
  EXPECT_EQ(dhl.holes.size(), engine::kMaxDirectoryHoles);
}

TEST(RobustBounds, EverNewFileNumbersShareTheTenSlots) {
  Station st;
  const Bytes data(20, 'y');
  std::vector<Bytes> frames;
  for (std::uint32_t n = 1; n <= 300; ++n) frames.push_back(robust::filePiece(0x10000 + n, 40, data));
  st.feed(frames);
  int open = 0;
  for (const auto& s : st.e().broadcast.files.downloads) open += s.fileNumber != 0;
  EXPECT_EQ(open, static_cast<int>(engine::kSlotCount));
  EXPECT_EQ(st.e().broadcast.files.lastFileHeard, 0x10000u + 300);
}

TEST(RobustBounds, EndlessInputWithoutAnEndStaysInItsBuffers) {
  // Fragments of one directory entry that never ends, and KISS bytes that
  // never see a frame end: both buffers keep their size, and a good frame
  // after them is still taken.
  Station st;
  std::vector<Bytes> fragments;
  const Bytes part(100, 0x41);
  for (std::uint32_t i = 0; i < 2000; ++i)
    fragments.push_back(robust::directoryFragment(0x777, 100 * i, 1, 2, part, 0x00));
  st.feed(fragments);
  EXPECT_LE(st.e().broadcast.directory.assembled, engine::DirectoryState::kAssemblySize);
  EXPECT_GE(st.red("*** Dir Length error. Advise HELPDESK ***"), 1u);

  Bytes noEnd{0xC0, 0x00};
  noEnd.resize(1'000'000, 0x55);
  st.rig->feed(noEnd);
  EXPECT_LT(st.e().kiss.rxWrite, engine::KissState::kRxSize);
  st.feed({robust::filePiece(0x999, 0, Bytes(30, 'z'))});
  EXPECT_TRUE(engine::findSlot(st.e(), 0x999)) << "the receiver recovered at the next frame";
}

TEST(RobustBounds, AGatewayFileOfAHugeClaimedSizeMakesNoFile) {
  // A gateway header claiming 4 GB: the station must not make its .ACT at
  // that size (on a disk without sparse files it would be written out).
  Station st;
  st.rig.reset();
  robust::RigOptions o;
  o.root = st.scratch.root();
  o.satelliteKeys = "Gateway=1\nGateway Callsigns=G0ABC\n";
  std::filesystem::remove(o.root / "CORVAN.INI");
  st.rig = std::make_unique<robust::StationRig>(o);
  st.rig->start();
  Bytes gateway{'G', '0', 'A', 'B', 'C', ' ', 40, 0, 0, 0};
  Bytes header = robust::pfhFile({{0x01, robust::le32Value(0x808)},
                                  {0x14, robust::textValue("GATEWAY")},
                                  {0x08, Bytes{18}},
                                  {0x28, gateway}},
                                 {});
  // The size item follows the given ones: 2 + (3+4) + (3+7) + (3+1) + (3+10), then id and length.
  const std::size_t sizeAt = 2 + 7 + 10 + 4 + 13 + 3;
  ASSERT_EQ(header[sizeAt - 3], 0x04);
  for (int i = 0; i < 4; ++i) header[sizeAt + static_cast<std::size_t>(i)] = 0xF0;
  st.feed({robust::directoryFragment(0x808, 0, st.e().now() - 100, st.e().now() - 99, header)});
  std::error_code ec;
  const auto size = std::filesystem::file_size(st.rig->satelliteDir() / "808.ACT", ec);
  EXPECT_TRUE(ec || size < 0x10000000u) << size;
  EXPECT_FALSE(std::filesystem::exists(st.rig->satelliteDir() / "808.HOL"));
}

TEST(RobustBounds, EndlessFilesForThisStationKeepTheNewest) {
  Station st;
  for (std::uint32_t n = 1; n <= 6000; ++n) st.rig->requests.OnNewDirectoryEntry(st.e(), n, 'M');
  const auto& mine = st.e().requestState.fill.mine;
  EXPECT_EQ(mine.size(), engine::kMaxMineFiles);
  EXPECT_EQ(*mine.begin(), 6000u - engine::kMaxMineFiles + 1);
  EXPECT_EQ(st.red("More than 4096 files for this station"), 1u);
}
