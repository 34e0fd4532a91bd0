// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <fstream>

#include <sys/time.h>

#include <corvan/shared/atomic_file.h>
#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_writer.h>

#include "broadcast/directory.h"
#include "config/protocol_dialect.h"
#include "requests/ftl0_upload.h"
#include "requests/upload_status.h"
#include "requests_fixture.h"

namespace corvan::engine::test {
namespace {

namespace fs = std::filesystem;

Bytes pattern(std::size_t n) {
  Bytes b(n);
  // The values repeat after 256 bytes, while a full packet carries 243. A packet lost, doubled or
  // out of order therefore shifts the pattern and shows in the comparison.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + 5);
  return b;
}

void writeBytes(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The file's modification time `seconds` before the engine's clock.
void age(const fs::path& p, std::uint32_t now, std::uint32_t seconds) {
  struct timeval tv[2] = {};
  // Access and modification time are both set, since utimes takes them as a pair.
  tv[0].tv_sec = tv[1].tv_sec = static_cast<time_t>(now - seconds);
  ::utimes(p.c_str(), tv);
}

// A window that records what it shows.
class FakeView final : public UploadStatusView {
 public:
  bool open = false;
  int creates = 0;
  // The texts stay here after the window is destroyed, so a test can still read the last values
  // shown.
  std::map<int, std::string> fields;
  void create() override {
    open = true;
    ++creates;
  }
  void destroy() override { open = false; }
  bool isOpen() const override { return open; }
  void setField(int id, std::string_view t) override { fields[id] = std::string(t); }
};

class UploadTest : public RequestsTest {
 protected:
  // With an "AOS Delay" of 0 the first status frame may already start an upload. A "PacLength" of
  // 245 leaves 243 data bytes behind the two-byte packet header.
  void SetUp() override { start("AOS Delay=0\n", "PacLength=245\n"); }

  // Connected and logged in: the satellite's LOGIN_RESP as its first I frame.
  void login() {
    // A status frame from the BBS normally sets this before the connection. It is set by hand here
    // so that the login needs no status frame and no wait on timer 107.
    upload().inProgress = true;
    connect();
    // The login answer is a packet of type 2 with the satellite's time in four bytes and one more
    // byte, from which the server version is logged.
    bbsI(m_ns++, 0, ftl0(2, cat({le32(1750000000), {1}})));
  }
  // The FTL0 packets the engine sent since the last call, in order.
  std::vector<Bytes> packets() {
    std::vector<Bytes> out;
    for (const auto& f : sent())
      if (f.isI() && f.pid() == 0xF0) out.push_back(f.info());
    return out;
  }
  // The satellite acknowledges every I frame sent so far.
  void ackAll() { fromBbs(static_cast<std::uint8_t>(0x01 | (link().vs << 5))); }
  // The frame also carries the engine's send counter as N(R), so each answer acknowledges
  // everything sent before it. The sequence number is three bits wide and wraps after 7.
  void answer(std::uint8_t type, const Bytes& data = {}) { bbsI(m_ns++ & 7, link().vs, ftl0(type, data)); }
  std::string ulLog() { return ScratchDir::read(dir.sat() / "TAVO-UL.LOG"); }

  int m_ns = 0;
};

TEST_F(UploadTest, LoginLogsServerAndTimeThenOffersTheSmallestFile) {
  writeBytes(dir.sat() / "A.OUT", pattern(30000));
  writeBytes(dir.sat() / "1F3.PUL", pattern(25000));
  // The file is one day old, which is below the two days that would give it precedence by age.
  age(dir.sat() / "1F3.PUL", engine->now(), 86400);
  login();
  EXPECT_TRUE(sink.logged("PACSAT protocol server version 1"));
  EXPECT_TRUE(sink.logged("Logged in at 15:06:40 15 Jun 2025"));
  const auto p = packets();
  ASSERT_EQ(p.size(), 1u);
  // The upload command is a packet of type 3 with the file number and the length, four bytes each.
  // A .PUL is offered under the hexadecimal number in its name.
  EXPECT_EQ(p[0], ftl0(3, cat({le32(0x1F3), le32(25000)})));
  EXPECT_EQ(upload().ftl0, ftl0_state::kCommandSent);
}

// Checks the choice without a connection. A .PUL below 20000 bytes settles it; from 20000 on the
// .OUT files are compared as well. Age counts from more than 172800 seconds, which is two days, so
// 172801 passes and 172800 does not. An .OUT has no number yet and is offered with 0.
TEST_F(UploadTest, FileChoice) {
  struct File {
    const char* name;
    std::size_t size;
    std::uint32_t ageSeconds;
  };
  struct Case {
    const char* what;
    std::vector<File> files;
    const char* chosen;
    std::uint32_t number;
  };
  const std::vector<Case> cases = {
      {"a small .PUL is taken without looking at .OUT", {{"C.PUL", 12000, 0}, {"B.OUT", 100, 0}}, "C.PUL", 0xC},
      {"a .PUL of 20000 or more lets a smaller .OUT win", {{"C.PUL", 20000, 0}, {"B.OUT", 19999, 0}}, "B.OUT", 0},
      {"the smallest .PUL", {{"A.PUL", 9000, 0}, {"B.PUL", 3000, 0}}, "B.PUL", 0xB},
      {"a larger .PUL two days old is taken at once", {{"A.PUL", 3000, 0}, {"B.PUL", 9000, 172801}, {"C.PUL", 100, 0}},
       "B.PUL", 0xB},
      {"a larger one not two days old is passed over", {{"A.PUL", 3000, 0}, {"B.PUL", 9000, 172800}}, "A.PUL", 0xA},
      {"only .OUT files", {{"NEW.OUT", 500, 0}}, "NEW.OUT", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start("AOS Delay=0\n");
    for (const File& f : c.files) {
      writeBytes(dir.sat() / f.name, pattern(f.size));
      // Files with age 0 are stamped too, because their age is measured by the engine's clock and
      // not by the time at which the test wrote them.
      age(dir.sat() / f.name, engine->now(), f.ageSeconds);
    }
    ASSERT_TRUE(SelectNextUpload(*engine));
    EXPECT_EQ(upload().fileName, c.chosen);
    EXPECT_EQ(upload().fileNumber, c.number);
    // The next row uses the same directory, and a file left behind would compete in its choice.
    for (const File& f : c.files) fs::remove(dir.sat() / f.name);
  }
  start();
  EXPECT_FALSE(SelectNextUpload(*engine));
}

TEST_F(UploadTest, NewFileIsNumberedSentAndAccepted) {
  const Bytes file = pattern(1000);
  writeBytes(dir.sat() / "NEW.OUT", file);
  login();
  packets();
  // The go-ahead is a packet of type 4 with the number the satellite gave the file and the offset
  // to start from. The .OUT is renamed at this point, so a lost link later finds a file that
  // already has its number.
  answer(4, cat({le32(0x2A), le32(0)}));
  EXPECT_TRUE(sink.logged("Upload file number 2A"));
  EXPECT_TRUE(fs::exists(dir.sat() / "2A.PUL"));
  EXPECT_FALSE(fs::exists(dir.sat() / "NEW.OUT"));
  Bytes got;
  // The send window lets out a few frames at a time, and the acknowledgement in each round makes
  // room for more. 1000 bytes need five packets, four of 243 and one of 28. The limit of ten
  // rounds keeps a stalled transfer from looping forever.
  for (int round = 0; round < 10 && upload().ftl0 == ftl0_state::kSendingData; ++round) {
    for (const auto& p : packets()) {
      // A zero here means type 0, data, and also that the high bits of the length are zero, as
      // they must be for 243 bytes or fewer.
      ASSERT_EQ(p[1], 0);
      ASSERT_LE(p.size() - 2, 243u);
      got.insert(got.end(), p.begin() + 2, p.end());
    }
    ackAll();
  }
  // The state changes once the last data is handed over, so the final data packets and the
  // DATA_END are still waiting to be read after the loop.
  auto rest = packets();
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back(), ftl0(1));  // DATA_END
  for (auto it = rest.begin(); it + 1 < rest.end(); ++it) got.insert(got.end(), it->begin() + 2, it->end());
  EXPECT_EQ(got, file);
  ackAll();
  // The clock moves two seconds before the satellite accepts, which gives the rate checked below:
  // 1000 bytes / 2 s = 500.
  timers.advance(2000);
  answer(6);
  EXPECT_TRUE(sink.logged("Upload complete and accepted by satellite. [500 CPS]"));
  EXPECT_TRUE(fs::exists(dir.sat() / "2A.UL"));
  EXPECT_EQ(ulLog(), "    2A.PUL       -   1000 bytes sent in     2 seconds. UL rate is   500. File Complete\n");
  // Nothing left: the session ends with a DISC.
  EXPECT_EQ(link().state, link_state::kAwaitingRelease);
}

// The satellite already holds the first 1000 bytes, so exactly the remaining 2000 may be sent.
// Starting from 0 by mistake would not match the pattern, since 1000 is no multiple of its period.
TEST_F(UploadTest, ContinuesFromTheOffsetTheSatelliteGives) {
  const Bytes file = pattern(3000);
  writeBytes(dir.sat() / "2A.PUL", file);
  login();
  packets();
  answer(4, cat({le32(0x2A), le32(1000)}));
  EXPECT_TRUE(sink.logged("Continuing file 2A from offset 1000"));
  Bytes got;
  while (upload().ftl0 == ftl0_state::kSendingData) {
    // The lower five bits of the second byte are the packet type. The upper three belong to the
    // length and have to be masked off.
    for (const auto& p : packets())
      if ((p[1] & 0x1F) == 0) got.insert(got.end(), p.begin() + 2, p.end());
    ackAll();
  }
  for (const auto& p : packets())
    if ((p[1] & 0x1F) == 0) got.insert(got.end(), p.begin() + 2, p.end());
  EXPECT_EQ(got, Bytes(file.begin() + 1000, file.end()));
}

TEST_F(UploadTest, RefusedCommandRenamesByCode) {
  struct Case {
    std::uint8_t code;
    std::vector<const char*> logs;
    const char* after;  // the file's name afterwards
  };
  const Case cases[] = {
      {2, {"The filelength doesn't agree with that expected."}, "1F3.ULX"},
      {12, {"The file is already complete."}, "1F3.UL"},
      {13, {"The server is out of memory."}, "1F3.PUL"},
      {99, {}, "1F3.PUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    start("AOS Delay=0\n");
    // The restarted engine expects the satellite's frames to count from 0 again.
    m_ns = 0;
    writeBytes(dir.sat() / "1F3.PUL", pattern(500));
    login();
    packets();
    answer(5, {c.code});
    EXPECT_TRUE(sink.logged("Upload not accepted by server.", kRed));
    for (const char* l : c.logs) EXPECT_TRUE(sink.logged(l, kRed)) << l;
    EXPECT_TRUE(fs::exists(dir.sat() / c.after));
    // The file is not offered again in this connection: the session ends.
    EXPECT_EQ(link().state, link_state::kAwaitingRelease);
    fs::remove(dir.sat() / c.after);
  }
}

// A directory header as the satellite stores it: number, uploader, source.
Bytes storedHeader(std::uint32_t number, std::string_view uploader, std::string_view source = "K1XYZ") {
  auto text = [](std::uint16_t id, std::string_view t) { return shared::PfhItem::text(id, t); };
  std::vector<shared::PfhItem> items{shared::PfhItem::number(0x01, number, 4), text(0x10, source),
                                     shared::PfhItem::number(0x0B, 0, 2)};
  // Without an uploader the item is left out altogether, so that a test can show the source call
  // being used in its place.
  if (!uploader.empty()) items.push_back(text(0x11, uploader));
  return shared::writePfhFile(items, {}).value();
}

// The bytes behind the PID of a directory frame (CRC bytes not checked here).
Bytes directoryFrame(std::uint8_t flags, std::uint32_t number, std::uint32_t tOld, std::uint32_t tNew,
                     const Bytes& header) {
  // The fields are the flags, the file number, an offset of 0 and the two ends of the time span
  // the frame covers, then the header itself. Two zero bytes stand in the place of the checksum.
  return cat({{flags}, le32(number), le32(0), le32(tOld), le32(tNew), header, {0, 0}});
}

// Refusal code 4 leaves open whether the satellite lost the file or finished it and the
// acknowledgement got lost. A stored header with the same number and this station's call settles
// it as complete. "G0ABC-3" counts as this station, while "G0ABCD" is another call even though it
// begins the same way.
TEST_F(UploadTest, ContinueTheSatelliteDoesNotKnowIsSettledByItsDirectory) {
  struct Case {
    const char* what;
    Bytes store;         // the directory store before the pass
    const char* after;   // the file's name right after the refusal
    bool dirRequest;     // a directory fill is asked for
  } cases[] = {
      {"our upload on board", storedHeader(0x1F3, "G0ABC-3"), "1F3.UL", false},
      {"source only, ours", storedHeader(0x1F3, "", "G0ABC"), "1F3.UL", false},
      {"another station's", storedHeader(0x1F3, "G0ABCD"), "1F3.PUL", true},
      {"not in the directory", storedHeader(0x1F2, "G0ABC"), "1F3.PUL", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the directory store of the previous row as well, since a header left over would
    // decide the next one.
    for (const auto& e : fs::directory_iterator(dir.sat())) fs::remove(e.path());
    // The store has to be on disk before start(), because the row is about a directory known
    // before the pass.
    writeBytes(dir.sat() / "TAVO0000.PFH", c.store);
    start("AOS Delay=0\n");
    m_ns = 0;
    writeBytes(dir.sat() / "1F3.PUL", pattern(500));
    login();
    packets();
    answer(5, {4});
    EXPECT_TRUE(sink.logged("The CONTINUE file number doesn't exist", kRed));
    EXPECT_TRUE(fs::exists(dir.sat() / c.after)) << c.after;
    EXPECT_FALSE(fs::exists(dir.sat() / "1F3.ULX"));
    if (c.dirRequest) {
      EXPECT_TRUE(sink.logged("File 1F3 held until the directory shows whether the satellite has it"));
    } else {
      EXPECT_TRUE(sink.logged("File 1F3 is on the satellite: upload complete (1F3.UL)"));
    }
    const auto out = sent();
    // The held file leads to a directory fill, seen here as a UI frame with PID 0xBD to the
    // broadcast call. A file already settled needs none.
    const bool asked = std::any_of(out.begin(), out.end(), [](const Sent& f) {
      return f.control == 0x03 && f.pid() == 0xBD && shared::addressText(f.destination) == kBroadcast;
    });
    EXPECT_EQ(asked, c.dirRequest);
    // Held or settled, the file is not offered again in this connection.
    EXPECT_EQ(link().state, link_state::kAwaitingRelease);
  }
}

// Follows a file refused with code 4 past the end of the connection. What was heard of the
// directory after the refusal decides: its own entry makes it .UL, a complete directory without it
// makes it .OUT again, and anything less leaves it held as .PUL.
TEST_F(UploadTest, HeldUploadIsSettledWhenTheDirectoryHasSpoken) {
  // The satellite's next directory entries: first another file, then ours.
  const std::uint32_t t0 = engine->now();
  struct Case {
    const char* what;
    bool entryArrives;  // our entry is heard after the refusal
    bool upToDate;      // the directory becomes complete after the refusal
    const char* after;
    bool modern = false;
  } cases[] = {
      {"its entry is heard: the ACK was lost", true, false, "1F3.UL"},
      {"complete without it: forgotten", false, true, "1F3.OUT"},
      {"forgotten, modern dialect", false, true, "1F3.OUT", true},
      {"nothing heard yet: held", false, false, "1F3.PUL"},
  };
  // The message as the composer queued it, numbered when its upload began.
  const Bytes message = shared::writePfhFile({shared::PfhItem::number(0x01, 0x1F3, 4), shared::PfhItem::text(0x10, "G0ABC"),
                                              shared::PfhItem::number(0x0A, 0, 2), shared::PfhItem::number(0x0B, 0, 2)},
                                             pattern(400))
                            .value();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir.sat())) fs::remove(e.path());
    start("AOS Delay=0\n");
    m_ns = 0;
    writeBytes(dir.sat() / "1F3.PUL", message);
    // Complete before the refusal: that says nothing about an upload just made.
    const Bytes before = directoryFrame(0x40, 0x1F0, t0 - 129600, t0 - 10, storedHeader(0x1F0, "K1XYZ"));
    onDirectoryFrame(*engine, before, static_cast<std::uint16_t>(before.size() - 1));
    login();
    answer(5, {4});
    fromBbs(0x73);  // the DISC's UA: the connection is over
    ASSERT_FALSE(upload().inProgress);
    // Moves the clock on, so that directory frames heard from here are later than the refusal. The
    // time is read again below for the same reason.
    timers.advance(2000);
    const std::uint32_t t = engine->now();
    if (c.entryArrives) {
      const Bytes f = directoryFrame(0x40, 0x1F3, t - 10, t, storedHeader(0x1F3, "G0ABC"));
      onDirectoryFrame(*engine, f, static_cast<std::uint16_t>(f.size() - 1));
    }
    // The same frame as before the refusal. Its content is no news, but hearing it now makes the
    // directory complete at a time that counts.
    if (c.upToDate) onDirectoryFrame(*engine, before, static_cast<std::uint16_t>(before.size() - 1));
    sink.clear();
    sent();
    // The dialect is switched just before the decision, so the refusal itself took the same course
    // in each row.
    if (c.modern) engine->settings.protocol = protocol::kModern;
    // The link's end left one status frame to let pass; the next one decides.
    ui("BBSTAT", kBbs, "Open ABCD:");
    ui("BBSTAT", kBbs, "Open ABCD:");
    EXPECT_TRUE(fs::exists(dir.sat() / c.after)) << c.after;
    EXPECT_EQ(fs::exists(dir.sat() / "1F3.PUL"), std::string(c.after) == "1F3.PUL");
    // A file back in the queue is sent afresh, as a new file; a held one not at all.
    EXPECT_EQ(timers.isRunning(107), std::string(c.after) == "1F3.OUT");
    // A modern server would keep the old number the header carries.
    const auto header = shared::readPfhFields(shared::readWholeFile(dir.sat() / c.after).value());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->fileNumber, c.modern ? 0u : 0x1F3u);
    if (std::string(c.after) == "1F3.OUT" && !c.modern) {
      EXPECT_TRUE(sink.logged("File 1F3 is not on the satellite: 1F3.OUT will be sent again"));
      // Runs the delayed connect, then answers it with a UA and a login. This is a new link, so
      // the frame counter starts at 0 again.
      timers.advance(timers.period(107));
      m_ns = 0;
      fromBbs(0x73);
      bbsI(m_ns++, 0, ftl0(2, cat({le32(1750000000), {1}})));
      const auto p = packets();
      ASSERT_FALSE(p.empty());
      // The number offered is 0 and not 0x1F3, so the satellite will assign a new one.
      EXPECT_EQ(p.back(), ftl0(3, cat({le32(0), le32(static_cast<std::uint32_t>(message.size()))})));
    }
  }
}

// Here the refusal comes after all data was sent. Bad header and bad body make the file .ULX,
// since sending it again would fail the same way, while a server out of memory or an unknown code
// leaves it as .PUL.
TEST_F(UploadTest, VerdictRefusalsRenameAndLog) {
  struct Case {
    std::uint8_t code;
    const char* log;
    const char* reason;
    const char* after;
  };
  const Case cases[] = {
      {13, "The server is out of memory.", "Server out of memory", "2A.PUL"},
      {14, "The file has a corrupt header.", "File received with bad header", "2A.ULX"},
      {15, "The file has a corrupt header.", "File received with bad header", "2A.ULX"},
      {16, "The file has a corrupt body.", "File received with corrupt body", "2A.ULX"},
      {99, nullptr, nullptr, "2A.PUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    start("AOS Delay=0\n");
    m_ns = 0;
    writeBytes(dir.sat() / "2A.PUL", pattern(100));
    login();
    answer(4, cat({le32(0x2A), le32(0)}));
    // The 100 bytes fit in one packet, so a single acknowledgement covers the data and the
    // DATA_END and leaves the engine waiting for the verdict.
    ackAll();
    ASSERT_EQ(upload().ftl0, ftl0_state::kAwaitingVerdict);
    answer(7, {c.code});
    EXPECT_TRUE(sink.logged("File not accepted by server.", kRed));
    if (c.log) {
      EXPECT_TRUE(sink.logged(c.log, kRed));
      EXPECT_NE(ulLog().find(c.reason), std::string::npos);
    } else {
      EXPECT_EQ(ulLog(), "");
    }
    EXPECT_TRUE(fs::exists(dir.sat() / c.after));
    fs::remove(dir.sat() / c.after);
    // The log is read from disk, so lines of earlier rows would break the check for an empty log
    // in the row with code 99.
    fs::remove(dir.sat() / "TAVO-UL.LOG");
  }
}

// Three frames may be outstanding at a time. The reject acknowledges number 1, which leaves 2 and
// 3 to be repeated and room for one new frame, number 4. Frame 1 must not go out again.
TEST_F(UploadTest, RejectDuringDataResendsFromItsNumberOnly) {
  writeBytes(dir.sat() / "2A.PUL", pattern(5000));
  login();
  answer(4, cat({le32(0x2A), le32(0)}));
  sent();
  // Data went out as N(S) 1, 2, 3 (0 was the command). REJ N(R) 2: 1
  // arrived, 2 and 3 did not; the room it makes is filled by the resend.
  fromBbs(0x09 | (2 << 5));
  std::vector<int> ns;
  for (const auto& f : sent())
    if (f.isI()) ns.push_back(f.ns());
  EXPECT_EQ(ns, (std::vector<int>{2, 3, 4}));
}

// A refusal in the middle of the data stops the file early. The engine still closes it with a
// DATA_END and waits for the satellite's verdict, so both sides agree that the transfer is over.
TEST_F(UploadTest, BreakDuringDataEndsTheFile) {
  writeBytes(dir.sat() / "2A.PUL", pattern(5000));
  login();
  answer(4, cat({le32(0x2A), le32(0)}));
  packets();
  answer(7, {9});
  EXPECT_TRUE(sink.logged("Break requested by satellite", kRed));
  ackAll();
  const auto p = packets();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back(), ftl0(1));
  EXPECT_EQ(upload().ftl0, ftl0_state::kAwaitingVerdict);
}

// An answer that does not fit the state ends the session instead of being skipped. The .PUL stays,
// so the file can go on in a later connection.
TEST_F(UploadTest, UnexpectedPacketEndsTheConnection) {
  writeBytes(dir.sat() / "2A.PUL", pattern(5000));
  login();
  answer(4, cat({le32(0x2A), le32(0)}));
  answer(2, cat({le32(0), {0}}));  // a login answer while sending
  EXPECT_TRUE(sink.logged("Unexpected packet during transfer", kRed));
  EXPECT_NE(ulLog().find("Unexpected packet received"), std::string::npos);
  EXPECT_EQ(link().state, link_state::kAwaitingRelease);
  EXPECT_TRUE(fs::exists(dir.sat() / "2A.PUL"));
}

// A DM in the middle of the transfer drops the link at once. The file has its number by then and
// stays as 2A.PUL, to be continued and not sent again as new.
TEST_F(UploadTest, LostLinkLeavesThePulForTheNextPass) {
  writeBytes(dir.sat() / "NEW.OUT", pattern(5000));
  login();
  answer(4, cat({le32(0x2A), le32(0)}));
  fromBbs(0x0F);  // DM
  EXPECT_EQ(link().state, link_state::kDisconnected);
  EXPECT_TRUE(sink.logged("Disconnected"));
  EXPECT_NE(ulLog().find("Disc. without completion"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.sat() / "2A.PUL"));
  EXPECT_FALSE(upload().inProgress);
  // One status frame is let pass before the next attempt.
  EXPECT_EQ(upload().attemptCounter, 1);
}

// Each row sets up a directory and asks whether anything is waiting. The part after the last dot
// has to match as a whole, so "A.OUTX" and "A.OUT.keep" do not count, and neither does a name with
// nothing before the dot. A link counts by the file it points to.
TEST_F(UploadTest, WaitingFilesAreRegularFilesByExtensionWithoutRegardToCase) {
  struct Case {
    const char* what;
    std::vector<const char*> files, folders, links;
    std::vector<const char*> unreadable;
    bool waiting;
  };
  const std::vector<Case> cases = {
      {"nothing queued", {"NOTES.TXT", "A.OUTX", "A.OUT.keep", "PUL"}, {}, {}, {}, false},
      {"a .PUL", {"NOTES.TXT", "1F3.PUL"}, {}, {}, {}, true},
      {"a .out in lower case", {"new.out"}, {}, {}, {}, true},
      {"a name that only begins with the dot", {".OUT", ".pul"}, {}, {}, {}, false},
      {"a folder named like one", {}, {"B.OUT"}, {}, {}, false},
      {"a link to a file", {"NOTES.TXT"}, {}, {"L.OUT"}, {}, true},
      {"only files that could not be read", {"2A.PUL"}, {}, {}, {"2A.PUL"}, false},
      {"another file beside an unreadable one", {"2A.PUL", "M.OUT"}, {}, {}, {"2A.PUL"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start("AOS Delay=0\n");
    std::vector<fs::path> made;
    for (const char* f : c.files) {
      made.push_back(dir.sat() / f);
      writeBytes(made.back(), pattern(10));
    }
    for (const char* f : c.folders) {
      made.push_back(dir.sat() / f);
      fs::create_directory(made.back());
    }
    for (const char* f : c.links) {
      made.push_back(dir.sat() / f);
      // The target is relative to the link's own directory, and NOTES.TXT was written there by the
      // loop over the files before.
      fs::create_symlink("NOTES.TXT", made.back());
    }
    // Names in this set were already found unreadable in the session and are passed over. Counting
    // them would bring on connections with nothing to send.
    for (const char* f : c.unreadable) upload().unreadable.insert(f);
    EXPECT_EQ(uploadFilesWaiting(*engine), c.waiting);
    for (const auto& p : made) fs::remove_all(p);
  }
  // One written while the engine runs is seen at the next look.
  start("AOS Delay=0\n");
  EXPECT_FALSE(uploadFilesWaiting(*engine));
  writeBytes(dir.sat() / "LATE.OUT", pattern(10));
  EXPECT_TRUE(uploadFilesWaiting(*engine));
  fs::remove(dir.sat() / "LATE.OUT");
  EXPECT_FALSE(uploadFilesWaiting(*engine));
}

TEST_F(UploadTest, FileThatCannotBeOpenedIsLeftForThisSession) {
  writeBytes(dir.sat() / "2A.PUL", pattern(5000));
  login();
  // The file vanishes between the offer and the satellite's go-ahead, so the engine meets the
  // error when it wants to read the first data.
  fs::remove(dir.sat() / "2A.PUL");
  // A similar name stays in the directory and must not be taken for the missing file.
  writeBytes(dir.sat() / "2A.PUL.keep", pattern(1));
  answer(4, cat({le32(0x2A), le32(0)}));
  EXPECT_TRUE(sink.logged("Error opening upload file 2A.PUL", kRed));
  EXPECT_EQ(link().state, link_state::kAwaitingRelease);
  // No DATA_END: that would close the satellite's copy incomplete.
  for (const auto& p : packets()) EXPECT_NE(p, ftl0(1));
}

// Follows the BBS status frames up to the connect request. With an "AOS Delay" of 5 the first five
// frames are let pass and the sixth starts timer 107, whose period varies between 900 and 2200 ms.
// When it runs out the engine sends a SABM, control byte 0x3F.
TEST_F(UploadTest, BbsStatusDecidesWhenToConnect) {
  start("AOS Delay=5\n");
  writeBytes(dir.sat() / "M.OUT", pattern(100));
  for (int i = 0; i < 5; ++i) {
    ui("BBSTAT", kBbs, "Open ABCD:");
    EXPECT_FALSE(timers.isRunning(107)) << i;
  }
  EXPECT_EQ(sink.lastStatus(StatusPane::BbsText), "Open ABCD:");
  ui("BBSTAT", kBbs, "Open ABCD:");
  ASSERT_TRUE(timers.isRunning(107));
  const auto period = timers.period(107);
  EXPECT_GE(period, 900u);
  EXPECT_LT(period, 2200u);
  EXPECT_TRUE(upload().inProgress);
  timers.advance(period);
  const auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].control, 0x3F);

  // A shut BBS is looked at again at the next frame; no files, no attempt.
  fs::remove(dir.sat() / "M.OUT");
  start("AOS Delay=0\n");
  ui("BBSTAT", kBbs, "Shut: ABCD");
  EXPECT_EQ(upload().attemptCounter, 0);
  ui("BBSTAT", kBbs, "Open ABCD:");
  EXPECT_FALSE(timers.isRunning(107));
  // With an open BBS but no files the counter is set to 10, whereas a shut BBS left it at 0.
  EXPECT_EQ(upload().attemptCounter, 10);
}

// The engine reads the uplink from the status text and passes it on as message 2031. "Open xyz"
// fits neither of the other forms and falls back to "Default Uplink".
TEST_F(UploadTest, AutoFreqPicksTheUplinkFromTheStatus) {
  struct Case {
    const char* text;
    int uplink;
  };
  for (const Case c : {Case{"Open  A", 2}, Case{"Open 1", 1}, Case{"Open xyz", 3}}) {
    SCOPED_TRACE(c.text);
    start("AOS Delay=0\nAuto Freq=1\nDefault Uplink=3\n");
    bus.windows = {"Helmsman"};
    // Drops what start() may have sent, so that the count below covers this row alone.
    bus.sent.clear();
    writeBytes(dir.sat() / "M.OUT", pattern(100));
    ui("BBSTAT", kBbs, c.text);
    EXPECT_TRUE(sink.logged("Selecting uplink " + std::to_string(c.uplink)));
    ASSERT_EQ(bus.sent.size(), 1u);
    // The uplink travels as a character and not as a number: uplink 2 is sent as '2'.
    EXPECT_EQ(bus.sent[0], (std::pair<std::uint32_t, std::uint32_t>{2031, '0' + c.uplink}));
  }
}

// Runs a whole session with a window attached and compares the fields with the bytes sent.
// Minimising moves the display to the "U" in the status pane without touching the transfer.
TEST_F(UploadTest, StatusWindowFieldsAbortAndMinimise) {
  FakeView view;
  setUploadStatusView(*engine, &view);
  writeBytes(dir.sat() / "2A.PUL", pattern(2000));
  ui("BBSTAT", kBbs, "Open ABCD:");
  EXPECT_TRUE(view.open);
  // The connect delay stays below 2200 ms, so this advance is sure to reach the connect request.
  timers.advance(2200);
  fromBbs(0x73);
  bbsI(m_ns++, 0, ftl0(2, cat({le32(1750000000), {0}})));
  EXPECT_EQ(view.fields[101], "2A.PUL");
  EXPECT_EQ(view.fields[102], "2000");
  answer(4, cat({le32(0x2A), le32(0)}));
  EXPECT_EQ(view.fields[103], "729");  // three packets of 243
  EXPECT_EQ(view.fields[104], "1271");
  timers.advance(3000);
  ackAll();
  // The acknowledgement let three more packets out, so 6 * 243 = 1458 bytes in 3 seconds make 486
  // a second. The 542 bytes left then take a little over one second, shown as 00:00:01. The rate
  // thus counts bytes handed to the link, acknowledged or not.
  EXPECT_EQ(view.fields[105], "486");
  EXPECT_EQ(view.fields[107], "00:00:01");

  uploadWindowMinimised(*engine);
  EXPECT_FALSE(view.open);
  EXPECT_EQ(sink.lastStatus(StatusPane::Upload), "U");
  openUploadWindow(*engine);
  EXPECT_TRUE(view.open);
  EXPECT_EQ(sink.lastStatus(StatusPane::Upload), "");

  sent();
  abortUpload(*engine);
  const auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  // An abort sends one DISC, control byte 0x53, and counts as disconnected at once, without
  // waiting for the satellite's answer.
  EXPECT_EQ(out[0].control, 0x53);
  EXPECT_EQ(link().state, link_state::kDisconnected);
  EXPECT_EQ(upload().attemptCounter, 3);
  EXPECT_FALSE(view.open);
  // The view is a local object and the engine outlives it, so the pointer has to be taken back
  // before the function ends.
  setUploadStatusView(*engine, nullptr);
}

// A saved position is used if it leaves at least 10 pixels of screen on each axis, so up to 1014
// of 1024 and 758 of 768. If either value is out of range, both go back to 0.
TEST_F(UploadTest, WindowPlace) {
  struct Case {
    int x, y, expectX, expectY;
  };
  for (const Case c : {Case{100, 50, 100, 50}, Case{-1, 50, 0, 0}, Case{1015, 50, 0, 0}, Case{1014, 758, 1014, 758},
                       Case{10, 759, 0, 0}}) {
    engine->settings.uploadXLeft = c.x;
    engine->settings.uploadYTop = c.y;
    // Start values that no row expects, so a coordinate left unwritten would show.
    int x = -5, y = -5;
    uploadWindowPlace(*engine, 1024, 768, x, y);
    EXPECT_EQ(x, c.expectX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.expectY) << c.x << "," << c.y;
  }
}

// The header holds the lower eight bits of the length, then a byte with the upper three bits above
// a five-bit type. For 300 data bytes and type 0 that is 0x2C and 1 << 5. Type 32 does not fit
// five bits, and 2045 is the largest length accepted.
TEST(Ftl0Packet, HeaderCarriesLengthAndType) {
  EXPECT_EQ(*ftl0Packet(3, Bytes(8, 0)), cat({{8, 3}, Bytes(8, 0)}));
  EXPECT_EQ((*ftl0Packet(0, Bytes(300, 1)))[0], 300 & 0xFF);
  EXPECT_EQ((*ftl0Packet(0, Bytes(300, 1)))[1], (1 << 5) | 0);
  EXPECT_FALSE(ftl0Packet(32, {}));
  EXPECT_FALSE(ftl0Packet(0, Bytes(2046, 0)));
  EXPECT_TRUE(ftl0Packet(0, Bytes(2045, 0)));
}

// The rate comes from milliseconds, so 1000 bytes in 400 ms give 2500 although the log line shows
// 0 whole seconds.
TEST(UploadRate, AnUploadOfLessThanASecondHasItsRealRate) {
  EXPECT_EQ(uploadRate(1000, 400), 2500u);
  EXPECT_EQ(uploadRate(1000, 2000), 500u);
  EXPECT_EQ(uploadLogLine("2A.PUL", 1000, 0, "File Complete", 400),
            "    2A.PUL       -   1000 bytes sent in     0 seconds. UL rate is  2500. File Complete\n");
}

// An upload the satellite took within the link's latency (a loopback TNC, an
// instant acknowledgement) has no rate to show: its columns say so.
TEST(UploadRate, NoRateFromATimeTooShortToMeasure) {
  EXPECT_EQ(uploadRate(275, 0), std::nullopt);
  EXPECT_EQ(uploadRate(275, kShortestRatedUploadMs - 1), std::nullopt);
  // The limit itself still gets a rate. The expected 2750 for 275 bytes corresponds to 100 ms.
  EXPECT_EQ(uploadRate(275, kShortestRatedUploadMs), 2750u);
  EXPECT_EQ(uploadLogLine("2A.PUL", 275, 0, "File Complete", 1),
            "    2A.PUL       -    275 bytes sent in     0 seconds. UL rate is   n/a. File Complete\n");
  EXPECT_EQ(uploadLogLine("2A.PUL", 275, 0, "File Complete"),
            "    2A.PUL       -    275 bytes sent in     0 seconds. UL rate is   n/a. File Complete\n");
  // Without a time in milliseconds the whole seconds are used, 3000 / 2 = 1500. With 0 seconds, as
  // just above, there is nothing to divide by and the column shows n/a.
  EXPECT_EQ(uploadLogLine("2A.PUL", 3000, 2, "File Complete"),
            "    2A.PUL       -   3000 bytes sent in     2 seconds. UL rate is  1500. File Complete\n");
}

}  // namespace
}  // namespace corvan::engine::test

