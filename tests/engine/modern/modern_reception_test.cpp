// SPDX-License-Identifier: GPL-3.0-or-later
// Directory and file broadcasts of a modern server: headers joined without
// flags, the newest entry found by its upload time, file pieces without the
// offset flag.
#include <gtest/gtest.h>

#include <filesystem>

#include "broadcast/directory.h"
#include "broadcast/modern_reception.h"
#include "modern_fixture.h"

namespace corvan::engine::test {
namespace {

namespace fs = std::filesystem;

// Feeds directory and file broadcasts to the engine and compares what it stores in the satellite's
// folder, logs and shows. Most tables run the same frames with Protocol=1 and Protocol=0, so that
// the classic behaviour is pinned next to the modern one. Each case starts the engine anew, closes
// it and moves the timers on before the next; what an earlier case stored is removed first, or a
// fresh file number is used. The test of modernHeaderComplete needs no engine.
class ModernReceptionTest : public ModernTest {
 protected:
  std::uint32_t now() const { return engine->now(); }
  std::vector<Hole> holes() const { return engine->broadcast.directory.holes.holes(); }
  bool loggedStarting(std::string_view prefix) const {
    for (const auto& l : sink.logs())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

TEST(ModernHeaderComplete, NeedsTheTerminatorAndTheBodyOffset) {
  // With a body size of 0 the file consists of little more than its header, which headerOf then
  // cuts out.
  const Bytes header = headerOf(pfhFile(0x42, 1700000000, 0));
  // The body offset item pointing beyond the terminator: padding follows.
  Bytes padded = header;
  const std::size_t extra = 6;
  padded.insert(padded.end(), extra, 0x20);
  {
    // Items 1..11 in the fixed layout: item 11 is the last of them, 2 bytes.
    const auto fields = shared::readPfhFields(header);
    ASSERT_TRUE(fields && fields->bodyOffset);
    // Skips the two magic bytes, then walks the items: two bytes of id with the low byte first,
    // one byte of length, then the data.
    std::size_t at = 2;
    while (at + 3 <= padded.size()) {
      const unsigned id = padded[at] | padded[at + 1] << 8, len = padded[at + 2];
      if (id == 11) {
        // Moves the body offset to the end of the padding. A header of 100 bytes would get 106,
        // stored as 6A 00.
        padded[at + 3] = static_cast<std::uint8_t>(padded.size());
        padded[at + 4] = static_cast<std::uint8_t>(padded.size() >> 8);
        break;
      }
      at += 3 + len;
    }
  }
  struct Case {
    const char* what;
    Bytes bytes;
    bool complete;
  };
  const Case cases[] = {
      {"whole header", header, true},
      {"cut before the terminator", Bytes(header.begin(), header.end() - 2), false},
      {"cut inside an item", Bytes(header.begin(), header.begin() + 20), false},
      {"terminator but not yet the body offset", Bytes(padded.begin(), padded.end() - 1), false},
      {"up to the body offset", padded, true},
      {"not a header", Bytes(40, 0x41), false},
      {"nothing", Bytes{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(modernHeaderComplete(c.bytes), c.complete) << c.what;
}

TEST_F(ModernReceptionTest, HeaderInTwoUnflaggedFragmentsIsJoinedOnlyInTheModernDialect) {
  struct Case {
    const char* what;
    int protocol;
    std::uint8_t firstFlags;
    bool bothFragments;
    bool stored;
  };
  const Case cases[] = {
      {"modern: two fragments without flags", 1, 0x00, true, true},
      {"modern: the first fragment alone", 1, 0x00, false, false},
      {"modern: one frame with the last-fragment flag", 1, 0x20, false, true},
      {"classic: two fragments without flags", 0, 0x00, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The directory files of the case before would otherwise count as this one's result.
    fs::remove(dir.sat() / "TAVO0000.PFH");
    fs::remove(dir.sat() / "TAVO.DHL");
    start("Protocol=" + std::to_string(c.protocol) + "\n");
    const std::uint32_t up = now() - 5000;
    const Bytes header = headerOf(pfhFile(0x42, up, 10));
    // A flagged frame carries the whole header; without the flag the first frame holds only the
    // first half.
    const std::size_t cut = c.firstFlags ? header.size() : header.size() / 2;
    directoryFrame(c.firstFlags, 0x42, 0, up - 10, up + 20, std::span(header).first(cut));
    if (c.bothFragments)
      directoryFrame(0x00, 0x42, static_cast<std::uint32_t>(cut), up - 10, up + 20, std::span(header).subspan(cut));
    // The store is flushed before the file is read back, so the comparison sees this case's data.
    flushDirectoryStore(*engine);
    EXPECT_EQ(readSat("TAVO0000.PFH"), c.stored ? header : Bytes{});
    // The log line gives the file number in hexadecimal, here 0x42.
    EXPECT_EQ(loggedStarting("      42 "), c.stored);
    onClose(*engine);
    timers.advance(5000);
  }
}

TEST_F(ModernReceptionTest, NewestEntryIsTheOneWhoseSpanEndsAtItsOwnUploadTime) {
  struct Case {
    const char* what;
    int protocol;
    std::int32_t tNewPastUpload;
    bool upToDate;
  };
  const Case cases[] = {
      {"t_new is its upload time", 1, 0, true},
      {"an older entry: t_new up to the next upload", 1, 300, false},
      {"classic: only the flag counts", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir.sat() / "TAVO0000.PFH");
    fs::remove(dir.sat() / "TAVO.DHL");
    start("Protocol=" + std::to_string(c.protocol) + "\n");
    // The upload lies 1000 before now, so a hole up to the present remains in every case. Up to
    // date therefore cannot mean that no hole is left: with t_new at now - 1000 the entry is the
    // newest, with 300 more, at now - 700, it is not.
    const std::uint32_t up = now() - 1000;
    const Bytes header = headerOf(pfhFile(0x43, up, 10));
    // Closes everything from long ago: one hole is left, after the entry.
    directoryFrame(0x20, 0x43, 0, 0, up + c.tNewPastUpload, header);
    EXPECT_EQ(holes().size(), 1u);
    EXPECT_EQ(isDirectoryUpToDate(*engine), c.upToDate);
    // The status pane has to agree with the function in both directions.
    EXPECT_EQ(sink.lastStatus(StatusPane::Directory) == "DIR <Up to Date>", c.upToDate);
    onClose(*engine);
    timers.advance(5000);
  }
}

TEST_F(ModernReceptionTest, PiecesWithoutTheOffsetFlagMakeTheDownload) {
  struct Case {
    const char* what;
    int protocol;
    std::string keys;
    std::uint8_t fileType;
    bool downloaded;
  };
  // The second case asks for BBS files to be blocked and sends type 2, yet the modern download has
  // to go through.
  const Case cases[] = {
      {"modern", 1, "", 0, true},
      {"modern: the type byte blocks nothing", 1, "Block BBS Files=1\n", 2, true},
      {"classic: not stored without the offset flag", 0, "", 0, false},
  };
  std::uint32_t number = 0x44;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start("Protocol=" + std::to_string(c.protocol) + "\n" + c.keys);
    ++number;  // a file downloaded once is never taken again
    const std::string name = format("%X", number);
    // The size matters: three pieces of 191 cover at most 573 bytes, and the one at 382 gets the
    // last flag only if it reaches the end of the file.
    const Bytes file = pfhFile(number, now() - 100, 400);
    // 191-byte pieces, the last with 0x20; the middle one heard twice.
    const auto piece = [&](std::uint32_t at) {
      const std::size_t n = std::min<std::size_t>(191, file.size() - at);
      fileFrame(at + n == file.size() ? 0x20 : 0x00, number, c.fileType, at, std::span(file).subspan(at, n));
    };
    // Starts in the middle, so the pieces have to be placed by their offset and not by their order
    // of arrival.
    piece(191);
    piece(0);
    piece(191);
    piece(382);
    EXPECT_EQ(fs::exists(dir.sat() / (name + ".DL")), c.downloaded);
    if (c.downloaded) {
      // Compared byte for byte, so neither the order nor the repeated piece may have left a trace.
      EXPECT_EQ(readSat(name + ".DL"), file);
      EXPECT_TRUE(sink.logged("File " + name + " downloaded (checksums OK)"));
    }
    onClose(*engine);
    timers.advance(5000);
  }
}

}  // namespace
}  // namespace corvan::engine::test
