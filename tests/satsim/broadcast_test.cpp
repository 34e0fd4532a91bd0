// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's broadcast as a ground station hears it, decoded field by
// field with the shared codecs.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <corvan/shared/crc16.h>
#include <corvan/shared/pfh.h>

#include "sim_fixture.h"

using namespace satsim_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One directory entry put together from its fragments: the span comes from the fragment at offset
// 0, the flags from the one that closes the entry, and header grows with each fragment.
struct Entry {
  std::uint32_t number = 0;
  std::uint8_t flags = 0;
  std::uint32_t tOld = 0, tNew = 0;
  Bytes header;
};

// Joins the directory fragments heard into whole entries, checking each frame.
std::vector<Entry> joinDirectory(const Ground& g) {
  std::vector<Entry> done;
  // Entries in progress are kept by file number, so fragments of different files may interleave.
  // One still open when the frames run out is not returned.
  std::map<std::uint32_t, Entry> open;
  for (const Heard* h : g.frames("PACSIM-11", "QST-1")) {
    if (h->afterControl.empty() || h->afterControl[0] != 0xBD) continue;
    EXPECT_EQ(h->control, 0x03);
    std::span<const std::uint8_t> info(h->afterControl);
    info = info.subspan(1);
    // The frame's last two bytes are its CRC, so a CRC over the data and those bytes together is 0
    // when the frame is intact.
    EXPECT_EQ(corvan::shared::crc16Xmodem(info), 0) << "directory CRC";
    EXPECT_LE(info.size(), 511u);
    const std::uint8_t flags = info[0];
    EXPECT_EQ(flags & 0x03, 0);
    const std::uint32_t number = le(info, 1, 4), offset = le(info, 5, 4);
    Entry& e = open[number];
    // Offset 0 starts the entry afresh, so a repeated broadcast of the same file does not append
    // to an older, unfinished one.
    if (offset == 0) e = Entry{number, 0, le(info, 9, 4), le(info, 13, 4), {}};
    EXPECT_EQ(offset, e.header.size()) << "fragments arrive in order";
    // 17 bytes of fixed fields come before the header bytes and 2 of CRC after them: an info of
    // 100 bytes carries 81.
    e.header.insert(e.header.end(), info.begin() + 17, info.end() - 2);
    EXPECT_LE(info.size() - 19, 200u);
    // Nonzero flags close the entry. A file broadcast again later yields another entry with the
    // same number.
    if (flags != 0) {
      e.flags = flags;
      done.push_back(e);
      open.erase(number);
    }
  }
  return done;
}

}  // namespace

TEST(SatsimBroadcast, DirectoryFragmentsJoinToValidHeadersWithTilingSpans) {
  satsim::SimConfig config;
  config.dirFragment = 64;  // several fragments per header
  Ground g(config);
  g.run(90000);
  const auto entries = joinDirectory(g);
  ASSERT_FALSE(entries.empty());

  std::map<std::uint32_t, Entry> byUpload;  // one entry per file, by upload time
  std::set<std::uint32_t> newest;
  for (const auto& e : entries) {
    auto fields = corvan::shared::readPfhFields(e.header);
    ASSERT_TRUE(fields) << "entry " << e.number;
    EXPECT_EQ(fields->headerEnd, e.header.size()) << "an entry is the header up to its terminator";
    EXPECT_EQ(fields->fileNumber, e.number);
    const auto check = corvan::shared::checkPfhFile(e.header);
    EXPECT_TRUE(check.headerChecksumOk) << "entry " << e.number;
    ASSERT_TRUE(fields->uploadTime);
    EXPECT_LE(e.tOld, *fields->uploadTime);
    EXPECT_GE(e.tNew, *fields->uploadTime);
    if (e.flags & 0x40) newest.insert(e.number);
    // A repeat of the same file replaces its earlier entry, and the map's order by upload time is
    // what the tiling check below walks through.
    byUpload[*fields->uploadTime] = e;
  }
  ASSERT_EQ(byUpload.size(), g.sim->store().size()) << "every file is listed";
  EXPECT_EQ(newest, std::set<std::uint32_t>{byUpload.rbegin()->second.number}) << "0x40 marks the newest only";
  // The spans tile time: no gap, no overlap, from 0 up to the newest upload.
  std::uint32_t expectOld = 0;
  for (const auto& [upload, e] : byUpload) {
    // Spans include both ends: after one that ends at 999, the next must start at 1000.
    EXPECT_EQ(e.tOld, expectOld);
    expectOld = e.tNew + 1;
  }
  EXPECT_EQ(byUpload.rbegin()->second.tNew, byUpload.rbegin()->first);
}

TEST(SatsimBroadcast, FilePiecesCoverEachFileExactly) {
  Ground g;
  g.run(120000);
  std::map<std::uint32_t, Bytes> files;
  // Every end offset seen with the last-byte flag is collected, so a flag on a middle piece would
  // show up as a second value in the set.
  std::map<std::uint32_t, std::set<std::uint32_t>> lastFlagEnds;
  bool sawLengthField = false, sawPlain = false;
  for (const Heard* h : g.frames("PACSIM-11", "QST-1")) {
    if (h->afterControl.empty() || h->afterControl[0] != 0xBB) continue;
    std::span<const std::uint8_t> info(h->afterControl);
    info = info.subspan(1);
    ASSERT_EQ(corvan::shared::crc16Xmodem(info), 0) << "file CRC";
    const std::uint8_t flags = info[0];
    ASSERT_TRUE(flags & 0x02) << "data at an offset";
    const std::uint32_t number = le(info, 1, 4);
    // The 24-bit offset has its low 16 bits at bytes 6 and 7 and its high byte at 8: 45 23 01 is
    // 0x012345.
    const std::uint32_t offset = le(info, 6, 2) | (static_cast<std::uint32_t>(info[8]) << 16);
    // Without a length field, the data lies between 9 bytes of fixed fields and 2 of CRC. The
    // field adds two bytes in front of the data, hence 11 and 13 below.
    std::size_t dataAt = 9, length = info.size() - 11;
    if (flags & 0x01) {
      sawLengthField = true;
      dataAt = 11;
      // The field counts bits, so 1600 stands for 200 bytes.
      length = le(info, 9, 2) >> 3;
      ASSERT_EQ(length, info.size() - 13) << "length field agrees with the frame";
    } else {
      sawPlain = true;
    }
    Bytes& f = files[number];
    // Pieces may come in any order and more than once. A range not heard stays zero, which the
    // checksum checks below are there to catch.
    if (f.size() < offset + length) f.resize(offset + length);
    std::copy(info.begin() + dataAt, info.begin() + dataAt + length, f.begin() + offset);
    if (flags & 0x20) lastFlagEnds[number].insert(offset + length);
    const auto* stored = g.sim->store().find(number);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(info[5], stored->fileType);
  }
  EXPECT_TRUE(sawLengthField && sawPlain) << "both frame forms are on the air";
  ASSERT_EQ(files.size(), g.sim->store().size()) << "every file is broadcast";
  for (const auto& [number, bytes] : files) {
    const auto check = corvan::shared::checkPfhFile(bytes);
    EXPECT_TRUE(check.isPfh && check.headerChecksumOk && check.bodyChecksumOk && check.fileSizeOk &&
                check.bodyOffsetOk)
        << "file " << std::hex << number;
    EXPECT_EQ(corvan::shared::readPfhFields(bytes)->fileNumber, number);
    EXPECT_EQ(lastFlagEnds[number], std::set<std::uint32_t>{static_cast<std::uint32_t>(bytes.size())})
        << "the last-byte flag marks the end of the file only";
  }
}

TEST(SatsimBroadcast, StatusTelemetryAndKeps) {
  Ground g;
  g.run(70000);
  const auto bbstat = g.texts("PACSIM-12", "BBSTAT");
  ASSERT_FALSE(bbstat.empty());
  EXPECT_EQ(bbstat[0].rfind("Open", 0), 0u);

  // "B:" counts the bytes behind the PID of every QST-1 frame sent before it.
  std::uint32_t total = 0;
  int statusFrames = 0;
  for (const auto& h : g.heard) {
    // The sum must be built in the order heard, since each status text is compared with the total
    // up to that point. The 1 taken off is the PID byte.
    if (corvan::shared::addressEqual(h.destination, addr("QST-1"))) total += h.afterControl.size() - 1;
    if (corvan::shared::addressEqual(h.destination, addr("STATUS"))) {
      const std::string text(h.afterControl.begin() + 1, h.afterControl.end());
      const auto at = text.find("B:");
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(std::stoul(text.substr(at + 2)), total);
      ++statusFrames;
    }
  }
  EXPECT_GE(statusFrames, 5);

  const auto tlm = g.frames("PACSIM-12", "TLM");
  ASSERT_GE(tlm.size(), 3u);
  for (const Heard* h : tlm) {
    std::span<const std::uint8_t> info(h->afterControl);
    // The PID is still at index 0 here, so the clock is read from index 1. It counts whole
    // seconds; the division drops the milliseconds.
    const std::uint32_t clock = le(info, 1, 4);
    EXPECT_EQ(clock, kStart + h->atMs / 1000);
  }

  const auto keps = g.texts("PACSIM-12", "KEPSET");
  ASSERT_GE(keps.size(), 2u);
  const std::string& text = keps[0];
  EXPECT_GE(text.size(), 130u);
  // The first line of the text is skipped; the two element lines start after the first and second
  // newline.
  const auto l1 = text.find('\n') + 1, l2 = text.find('\n', l1) + 1;
  const std::string line1 = text.substr(l1, 69), line2 = text.substr(l2, 69);
  for (const auto& line : {line1, line2}) {
    int sum = 0;
    // Digits count as their value, a minus sign as 1 and the rest as 0: "12-3" sums to 7. The 69th
    // character must equal the sum modulo 10.
    for (std::size_t i = 0; i < 68; ++i) sum += std::isdigit(line[i]) ? line[i] - '0' : (line[i] == '-');
    EXPECT_EQ(line[68] - '0', sum % 10) << line;
  }
  EXPECT_EQ(line1[0], '1');
  EXPECT_EQ(line2[0], '2');
  EXPECT_EQ(line1.substr(2, 5), line2.substr(2, 5)) << "one catalog number";
  EXPECT_EQ(text.back(), '\n') << "the last byte is not part of the element set";
}

TEST(SatsimBroadcast, FramesArePacedAtTheBitRate) {
  for (std::uint32_t bps : {1200u, 9600u}) {
    satsim::SimConfig config;
    config.bitRate = bps;
    Ground g(config);
    g.run(30000);
    ASSERT_GE(g.heard.size(), 10u);
    std::uint64_t bits = 0;
    // The last frame has no successor to measure against, so it is left out of both the gap check
    // and the bit sum.
    for (std::size_t i = 0; i + 1 < g.heard.size(); ++i) {
      // Each frame is charged 4 bytes on top of its own: 296 bytes at 1200 bps take 300 * 8 * 1000
      // / 1200 = 2000 ms.
      const std::uint64_t air = (g.heard[i].bytes.size() + 4) * 8 * 1000 / bps;
      EXPECT_GE(g.heard[i + 1].atMs - g.heard[i].atMs, air) << bps << " bps, frame " << i;
      bits += (g.heard[i].bytes.size() + 4) * 8;
    }
    // The transmitter keeps busy: the line is nearly full.
    EXPECT_GT(bits, 30ull * bps * 9 / 10) << bps;
    // 30 seconds at 1200 bps hold 36000 bits, so the sum must lie above 32400 and may pass 36000
    // by no more than the length of the last frame.
    EXPECT_LE(bits, 30ull * bps + (g.heard.back().bytes.size() + 4) * 8) << bps;
  }
}

TEST(SatsimBroadcast, LossWithASeedIsRepeatable) {
  auto hear = [](std::uint32_t seed) {
    satsim::SimConfig config;
    config.lossRate = 0.3;
    config.seed = seed;
    Ground g(config);
    g.run(60000);
    std::vector<Bytes> frames;
    for (const auto& h : g.heard) frames.push_back(h.bytes);
    const auto& s = g.sim->stats();
    const double lost = static_cast<double>(s.framesLost) / s.framesSent;
    EXPECT_NEAR(lost, 0.3, 0.08) << "seed " << seed;
    // Lost frames are still counted as sent, so what the ground hears is exactly the difference.
    EXPECT_EQ(frames.size(), s.framesSent - s.framesLost);
    return frames;
  };
  // Equal seeds must give the same frames byte for byte, and another seed a different sequence.
  const auto a = hear(7), b = hear(7), c = hear(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}
