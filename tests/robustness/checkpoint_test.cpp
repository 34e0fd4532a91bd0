// SPDX-License-Identifier: GPL-3.0-or-later
// Reception's state on disk during a pass: what a crash would leave.
#include <gtest/gtest.h>

#include <corvan/shared/request_table.h>

#include "air_link.h"
#include "broadcast/hole_files.h"
#include "scratch.h"

using namespace corvan;
using robust::AirLink;
using robust::StationRig;

namespace {

// Runs a station against a simulated satellite and compares its files on disk with its lists in
// memory while the pass is still going on. OnAir builds the rig in a scratch folder, attaches the
// air link to it and only then starts the station. The member order matters: the link refers to
// the rig and the rig works in the scratch folder, so they are destroyed in the reverse order.
// Neither test closes the station before looking, so what they read was written during reception.
struct OnAir {
  robust::Scratch scratch;
  std::unique_ptr<StationRig> rig;
  std::unique_ptr<AirLink> air;
  OnAir() {
    robust::RigOptions o;
    o.root = scratch.root();
    rig = std::make_unique<StationRig>(o);
    air = std::make_unique<AirLink>(*rig, satsim::SimConfig{}, robust::sampleStore("N0CALL", rig->timers.unixTime(), 150'000));
    rig->start();
  }
};

// Returns the first match among the lines the sink holds, or nullopt. The number is read as hex
// from the sixth character and ends at the first character that is no hex digit, so "File 1A2
// downloaded" gives 0x1A2.
std::optional<std::uint32_t> downloadedFile(const robust::TailSink& sink) {
  for (const auto& l : sink.lines())
    if (l.rfind("File ", 0) == 0 && l.find(" downloaded") != std::string::npos)
      return static_cast<std::uint32_t>(std::stoul(l.substr(5), nullptr, 16));
  return std::nullopt;
}

}  // namespace

TEST(RobustCheckpoint, OpenDownloadsAndDirectoryAreOnDiskWithinAMinute) {
  OnAir s;
  // Five simulated seconds past the minute, so a checkpoint due within 60 seconds has been made.
  s.air->run(65'000);
  const auto& e = *s.rig->engine;
  int open = 0;
  for (const auto& slot : e.broadcast.files.downloads) {
    // Free slots and slots without holes are passed over, since the test expects a saved list only
    // for a download that still lacks something.
    if (slot.fileNumber == 0 || slot.holes.empty()) continue;
    ++open;
    SCOPED_TRACE(robust::hex(slot.fileNumber));
    const auto bytes = robust::readBytes(s.rig->satelliteDir() / engine::downloadFileName(slot.fileNumber, "HOL"));
    const auto saved = engine::decodeFileHoles(bytes);
    ASSERT_TRUE(saved) << "the slot's list was saved while it stays open";
    // Saved at the last checkpoint: never fewer holes than there are now
    // claimed, so no byte is claimed that the .ACT may lack.
    const engine::HoleList savedList(engine::normaliseHoles(saved->holes));
    // The disk may lag behind memory but not lead it: 4000 bytes saved against 4500 held now is
    // fine, 5000 saved would not be.
    EXPECT_LE(savedList.heldBytes(saved->fileSize), slot.holes.heldBytes(slot.fileSize));
    EXPECT_TRUE(std::filesystem::exists(s.rig->satelliteDir() / engine::downloadFileName(slot.fileNumber, "ACT")));
  }
  EXPECT_GT(open, 0) << "a pass of 65 s leaves a download half done";
  const auto dhl = engine::decodeDirectoryHoles(robust::readBytes(s.rig->satelliteDir() / "TAVO.DHL"));
  EXPECT_FALSE(dhl.truncated);
  EXPECT_FALSE(dhl.holes.empty());
  EXPECT_TRUE(std::filesystem::exists(s.rig->satelliteDir() / "TAVO.INF"));
}

TEST(RobustCheckpoint, AFinishedFileIsMarkedDownloadedInTheSavedTableAtOnce) {
  OnAir s;
  // The pass stops once the line appears, with ten simulated minutes as the limit, so the table is
  // read before reception goes on.
  ASSERT_TRUE(s.air->runUntil(10 * 60'000, [&] { return downloadedFile(s.rig->sink).has_value(); }));
  const std::uint32_t number = *downloadedFile(s.rig->sink);
  shared::RequestTableStorage table{};
  ASSERT_TRUE(shared::readTavoInf(s.rig->satelliteDir() / "TAVO.INF", table));
  const auto record = shared::lookupRequestRecord(table, number);
  ASSERT_TRUE(record);
  // Only the code bits are compared, as the status may carry other bits beside them.
  EXPECT_EQ(record->status & shared::request_status::kCodeMask, shared::request_status::kDownloaded);
  EXPECT_FALSE(std::filesystem::exists(s.rig->satelliteDir() / engine::downloadFileName(number, "HOL")));
}
