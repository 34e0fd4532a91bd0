// SPDX-License-Identifier: GPL-3.0-or-later
// Today's PACSAT servers over the virtual air: the simulator speaking their
// dialect, and the engine with "Protocol"=1 working a whole pass against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <corvan/satsim/ftl0.h>
#include <corvan/satsim/kiss.h>
#include <corvan/satsim/samples.h>
#include <corvan/shared/crc16.h>
#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_writer.h>

#include "broadcast/reception.h"
#include "requests/request_module.h"
#include "virtual_air.h"

using namespace corvan;
using harness::VirtualAir;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Fills a store with the sample files addressed to the given station. They enter it 600 seconds
// apart, from 3000 seconds before the pass begins: the fourth one arrives at kAirStart - 1200,
// still before the air starts.
satsim::FileStore sampleStore(const std::string& station) {
  satsim::FileStore store;
  std::uint32_t when = harness::kAirStart - 3000;
  for (const auto& f : satsim::sampleFiles(station, harness::kAirStart - 7200, satsim::Elements{})) {
    store.add(f.bytes, when, "");
    when += 600;
  }
  return store;
}

// A file that cannot be opened gives an empty vector and not an error, so a download that is
// absent shows up as a failed comparison with the bytes expected.
Bytes readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// Upper case without leading zeros, the form in which the tests look for numbers in the names of
// .DL files and in the log: 0x101 gives "101".
std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

bool simLogged(const std::vector<std::string>& log, const std::string& part) {
  for (const auto& l : log)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// Owns the two modules that the engine uses through plain pointers. A test must declare it before
// its VirtualAir, so that it is destroyed after the air that still points into it.
struct Station {
  engine::BroadcastReception reception;
  engine::RequestModule requests{7};
  // The protocol argument goes only into the station's settings; the simulator is put into its
  // modern dialect whatever the argument is. That lets a test set an old engine against a modern
  // server.
  harness::AirConfig config(int protocol) {
    harness::AirConfig c;
    c.reception = &reception;
    c.requests = &requests;
    c.commsKeys = "Test SMACK=0\n";
    c.satelliteKeys = "Protocol=" + std::to_string(protocol) + "\nAOS Delay=0\nMaximise Upload=0\n";
    c.sim.modern = true;
    return c;
  }
  // Needs a built VirtualAir, since it works on that object's engine; the tests call it before
  // air.start(), so the hooks are in place when the first frame comes.
  void wire(VirtualAir& air) { engine::wireReception(*air.engine, nullptr, &requests); }
};

// One frame the modern simulator sent, taken apart.
struct AirFrame {
  Bytes bytes;
  std::string destination;
  std::uint8_t pid = 0;
  // Skips two addresses of 7 bytes, the control byte and the PID, 16 bytes in all. The frame must
  // be at least that long, which the decoder callback below sees to. The span points into bytes
  // and is good only as long as this frame lives.
  std::span<const std::uint8_t> info() const { return std::span(bytes).subspan(16); }
};

// The simulator alone, with the frames it sends collected.
struct SimOnly {
  std::vector<AirFrame> frames;
  std::vector<std::string> log;
  std::unique_ptr<satsim::Simulator> sim;
  // Receives one unpacked frame at a time and keeps a copy, since the span belongs to the decoder.
  // The callback holds this object's address, so a SimOnly must stay where it was built and not be
  // moved.
  satsim::KissDecoder decoder{[this](std::span<const std::uint8_t> f) {
    // A shorter frame has no PID at index 15, and info() could not cut its 16 bytes off.
    if (f.size() < 16) return;
    AirFrame a;
    a.bytes.assign(f.begin(), f.end());
    shared::Ax25Address d;
    std::copy_n(f.begin(), 7, d.bytes.begin());
    a.destination = shared::addressText(d);
    a.pid = f[15];
    frames.push_back(std::move(a));
  }};
  // Takes the configuration by value and overrides the dialect and the start time, so a caller's
  // settings for these two have no effect. What the simulator sends goes through the KISS decoder
  // into frames, and its log lines go into log.
  explicit SimOnly(satsim::SimConfig c) {
    c.modern = true;
    c.unixStart = harness::kAirStart;
    sim = std::make_unique<satsim::Simulator>(
        c, sampleStore("N0CALL"), [this](std::span<const std::uint8_t> k) { decoder.feed(k); },
        [this](std::string_view line) { log.emplace_back(line); });
  }
  // Sends one UI frame from N0CALL to the broadcast callsign, wrapped in KISS as a TNC would pass
  // it. The time is in milliseconds on the same scale as advance(), and the tests give requests in
  // rising order.
  void request(std::uint8_t pid, const Bytes& info, std::uint64_t at) {
    const auto frame = satsim::buildUiFrame(*shared::encodeAddress("PACSIM-11"), *shared::encodeAddress("N0CALL"),
                                            pid, info);
    Bytes kiss;
    satsim::appendKissFrame(frame, kiss);
    sim->receive(kiss, at);
  }
  // The texts come in the order sent and keep any closing NUL, so an expected string has to carry
  // it too.
  std::vector<std::string> textsTo(const std::string& destination) const {
    std::vector<std::string> out;
    for (const auto& f : frames)
      if (f.destination == destination) out.emplace_back(f.info().begin(), f.info().end());
    return out;
  }
};

// Builds a hole list with a single hole, low bytes first: flags, four bytes of file number, a
// two-byte field, three of offset and two of length. Offset 500 becomes F4 01 00 and length 10
// becomes 0A 00. An offset of 2^24 or more would lose its top byte.
Bytes holeRequest(std::uint32_t file, std::uint32_t offset, std::uint16_t length) {
  return {0x12, static_cast<std::uint8_t>(file), static_cast<std::uint8_t>(file >> 8), static_cast<std::uint8_t>(file >> 16),
          static_cast<std::uint8_t>(file >> 24), 244, 0, static_cast<std::uint8_t>(offset),
          static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset >> 16),
          static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
}

// Needs four bytes from at onwards and does not check for them. The top byte is widened to
// unsigned before the shift, because a value of 0x80 or more would otherwise run into the sign bit
// of an int.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST(ModernSim, BroadcastsAsTodaysServersDo) {
  satsim::SimConfig c;
  c.idleFiles = true;
  c.idleDirectory = true;
  SimOnly s(c);
  s.sim->advance(60000);

  int dirSingle = 0, dirUnflagged = 0, filePieces = 0;
  for (const auto& f : s.frames) {
    // Command/response bits and the reserved SSID bits are 0 in both addresses.
    EXPECT_EQ(f.bytes[6] & 0xE0, 0);
    EXPECT_EQ(f.bytes[13] & 0xE0, 0);
    if (f.destination != "QST-1") continue;
    const auto info = f.info();
    // The information field ends with its own checksum, so running the CRC over the whole field
    // leaves 0 when the two agree.
    ASSERT_EQ(shared::crc16Xmodem(info), 0);
    const std::uint8_t flags = info[0];
    if (f.pid == 0xBD) {
      EXPECT_EQ(flags & 0x40, 0) << "no newest-file flag";
      // The flags must be exactly 0x20 or 0. Testing for single bits would let an additional flag
      // slip through; here it ends in the failure branch.
      if (flags == 0x20) ++dirSingle;
      else if (flags == 0) ++dirUnflagged;
      else ADD_FAILURE() << "directory flags " << int(flags);
    } else if (f.pid == 0xBB) {
      ++filePieces;
      EXPECT_EQ(flags & 0x03, 0) << "no offset flag, no length field";
      EXPECT_EQ(info[5], 0) << "file type";
      const std::uint32_t offset = info[6] | info[7] << 8 | info[8] << 16;
      // The 11 bytes taken off are 9 in front (flags, four of file number, file type, three of
      // offset) and the 2 of the checksum behind.
      const std::size_t length = info.size() - 11;
      EXPECT_EQ(offset % 191, 0u);
      // Pieces start on multiples of 191, and only one flagged 0x20 may be shorter, since a file's
      // length need not divide evenly.
      if (!(flags & 0x20)) EXPECT_EQ(length, 191u);
    }
  }
  EXPECT_GT(dirSingle, 0) << "headers that fit one frame";
  EXPECT_GT(dirUnflagged, 0) << "fragments of a header cut in two";
  EXPECT_GT(filePieces, 10);

  const auto queue = s.textsTo("PBLIST");
  ASSERT_FALSE(queue.empty());
  // The NUL is added as a character of its own: written inside the literal, it would end the
  // conversion to std::string and be lost.
  EXPECT_EQ(queue.front(), std::string("PB Empty") + '\0');
  const auto bbstat = s.textsTo("BBSTAT");
  ASSERT_FALSE(bbstat.empty());
  EXPECT_EQ(bbstat.front(), std::string("Open: A") + '\0');
}

TEST(ModernSim, AnswersRequestsAndStaysSilentToAHoleListWhileQueued) {
  satsim::SimConfig c;
  c.idleFiles = false;
  c.idleDirectory = false;
  SimOnly s(c);
  const std::uint32_t file = s.sim->store().files()[3].number;  // the 3 kB picture
  s.request(0xBB, holeRequest(file, 500, 10), 1000);
  s.request(0xBB, holeRequest(file, 1000, 10), 1000);   // while queued: no answer
  s.request(0xBB, holeRequest(0x7777, 0, 10), 1200);    // no such file
  // The request stops after its seventh byte, so no pair of offset and length follows file number
  // 0x101. It is to be refused with -5, unlike the unknown file's -2.
  s.request(0xBB, {0x12, 1, 1, 0, 0, 244, 0}, 1300);    // a hole list without holes
  s.sim->advance(20000);

  std::vector<std::string> answers;
  for (const auto& f : s.frames)
    if (f.destination == "N0CALL") {
      EXPECT_EQ(f.pid, 0xBB);
      answers.emplace_back(f.info().begin(), f.info().end());
    }
  const std::string nul(1, '\0');
  // Three answers to four requests, in order. The exact comparison also proves the silence: an
  // answer to the second request would be a fourth entry.
  EXPECT_EQ(answers, (std::vector<std::string>{"OK N0CALL" + nul, "NO -2 N0CALL" + nul, "NO -5 N0CALL" + nul}));

  // The hole [500, 510) is filled with the whole piece that holds it.
  std::vector<std::pair<std::uint32_t, std::size_t>> pieces;
  for (const auto& f : s.frames)
    if (f.destination == "QST-1" && f.pid == 0xBB) {
      const auto info = f.info();
      pieces.emplace_back(info[6] | info[7] << 8 | info[8] << 16, info.size() - 11);
    }
  // Pieces lie on a grid of 191, so byte 500 falls into the third one, which starts at 2 * 191 =
  // 382 and ends at 572. The unanswered request for byte 1000 would have brought the piece at 955;
  // its absence shows that the request was dropped and not just left unanswered.
  EXPECT_EQ(pieces, (std::vector<std::pair<std::uint32_t, std::size_t>>{{382, 191}}));
  const auto queue = s.textsTo("PBLIST");
  EXPECT_NE(std::find(queue.begin(), queue.end(), "PB N0CALL" + nul), queue.end());
}

TEST(ModernSim, LoginResponseCarriesEightBytes) {
  satsim::FileStore store;
  satsim::PartialUploads partials;
  satsim::Ftl0Context ctx{store, partials, [] { return 1750000000u; }, [](std::string_view) {}};
  ctx.modern = true;
  Bytes sent;
  // The callback overwrites sent each time, so the checks see the last packet that start() hands
  // over. The context's clock is fixed, which makes the time in the response predictable.
  satsim::Ftl0Server server(ctx, "N0CALL", [&](Bytes p) { sent = std::move(p); });
  server.start();
  ASSERT_EQ(sent.size(), 2u + 8u);
  EXPECT_EQ(sent[0], 8);
  EXPECT_EQ(sent[1], satsim::ftl0::kLoginResp);
  EXPECT_EQ(le32(sent, 2), 1750000000u);
  EXPECT_EQ(sent[6], 0x07);
}

TEST(ModernAir, PassFillsTheDirectoryDownloadsEveryFileAndUploadsAMessage) {
  // Alone and with frames lost both ways; the directory and the files come
  // from the broadcast and the fill requests.
  for (double loss : {0.0, 0.15}) {
    SCOPED_TRACE(loss);
    Station st;
    harness::AirConfig c = st.config(1);
    c.sim.lossRate = loss;
    c.sim.seed = 21;
    VirtualAir air(c, sampleStore("N0CALL"));
    st.wire(air);
    auto message = satsim::sampleFiles("AB1CD", harness::kAirStart - 100, satsim::Elements{})[1].bytes;
    ASSERT_EQ(shared::readPfhFields(message)->fileNumber, 0u) << "a new message carries file number 0";
    // The stream is a temporary that closes at the end of this statement, so the message is
    // complete on disk before the engine starts.
    std::ofstream(air.satelliteDir() / "REPLY.OUT", std::ios::binary)
        .write(reinterpret_cast<const char*>(message.data()), static_cast<std::streamsize>(message.size()));
    const std::size_t before = air.sim->store().size();

    // The pass is complete once the store has grown by the upload, each file including that one
    // has its .DL, and the directory file is big enough for the headers. The size is asked for
    // last because file_size throws if the file does not exist, and it is compared with >= because
    // a header may be stored twice.
    auto done = [&] {
      if (air.sim->store().size() == before) return false;
      std::size_t headers = 0;
      for (const auto& f : air.sim->store().files()) {
        if (!std::filesystem::exists(air.satelliteDir() / (hex(f.number) + ".DL"))) return false;
        headers += f.headerLength;
      }
      return std::filesystem::file_size(air.satelliteDir() / "TAVO0000.PFH") >= headers;
    };
    air.start();
    // Runs in steps of one simulated second for at most 900, so a good pass ends early and a stuck
    // one falls through to the assertions below.
    for (int s = 0; s < 15 * 60 && !done(); ++s) air.run(1000);

    ASSERT_EQ(air.sim->store().size(), before + 1) << "the upload was accepted";
    const auto& files = air.sim->store().files();
    const satsim::SatFile& up = files.back();
    EXPECT_TRUE(air.sink.logged("Upload file number " + hex(up.number)));
    EXPECT_EQ(shared::readPfhFields(up.bytes)->fileNumber, up.number)
        << "the server kept the number the engine wrote into the header";
    EXPECT_TRUE(shared::checkPfhFile(up.bytes).headerChecksumOk);
    ASSERT_GE(up.bytes.size(), 100u);
    // Only the last 100 bytes are compared: the header has changed, as it now carries the number
    // given by the satellite. The size check above keeps the iterator arithmetic within the
    // uploaded file.
    EXPECT_TRUE(std::equal(message.end() - 100, message.end(), up.bytes.end() - 100)) << "the body as written";

    // Headers of one and of two fragments, all joined and stored once.
    const std::size_t fragment = c.sim.dirFragment;
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.headerLength > fragment; }));
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.headerLength <= fragment; }));
    EXPECT_EQ(air.sink.pane(engine::StatusPane::Directory), "DIR <Up to Date>");
    // The store holds each header whole. The entry that was the newest is
    // heard again with a longer span once the upload follows it, and is
    // stored again, as after any loss of the hole list (the browser keeps
    // one of each number).
    const Bytes store = readFile(air.satelliteDir() / "TAVO0000.PFH");
    std::vector<std::uint32_t> stored;
    // The store has no separators, so it is walked by matching: the satellite's header that equals
    // the bytes at this position is noted and its length skipped. The length is compared before
    // the bytes, so that a header cut off at the end is not read past.
    for (std::size_t at = 0; at < store.size();) {
      const auto it = std::find_if(files.begin(), files.end(), [&](const satsim::SatFile& f) {
        const auto h = f.header();
        return store.size() - at >= h.size() && std::equal(h.begin(), h.end(), store.begin() + at);
      });
      ASSERT_NE(it, files.end()) << "a stored header at " << at << " that the satellite does not hold";
      stored.push_back(it->number);
      at += it->headerLength;
    }
    for (const auto& f : files)
      EXPECT_NE(std::find(stored.begin(), stored.end(), f.number), stored.end()) << hex(f.number);
    EXPECT_LE(stored.size(), files.size() + 1);

    // Every file, the upload too, downloaded byte for byte.
    for (const auto& f : files) {
      EXPECT_EQ(readFile(air.satelliteDir() / (hex(f.number) + ".DL")), f.bytes) << hex(f.number);
      EXPECT_TRUE(air.sink.logged("File " + hex(f.number) + " downloaded (checksums OK)")) << hex(f.number);
    }
  }
}

TEST(ModernAir, ClassicEngineCannotWorkAModernServer) {
  // The same satellite with "Protocol" left at 0: the pieces without the
  // offset flag are never stored, the directory never up to date.
  Station st;
  harness::AirConfig c = st.config(0);
  VirtualAir air(c, sampleStore("N0CALL"));
  st.wire(air);
  air.start();
  // Runs the full five minutes without an early stop, since the test is about what must not
  // appear.
  air.run(5 * 60 * 1000);
  for (const auto& f : air.sim->store().files())
    EXPECT_FALSE(std::filesystem::exists(air.satelliteDir() / (hex(f.number) + ".DL"))) << hex(f.number);
  EXPECT_NE(air.sink.pane(engine::StatusPane::Directory), "DIR <Up to Date>");
}

TEST(ModernSim, LinkEndsAfterThirtySecondsOfSilence) {
  satsim::SimConfig c;
  c.idleFiles = false;
  c.idleDirectory = false;
  SimOnly s(c);
  satsim::Ax25Frame sabm;
  sabm.destination = *shared::encodeAddress("PACSIM-12");
  sabm.source = *shared::encodeAddress("N0CALL");
  sabm.control = satsim::ctl::kSabm | satsim::ctl::kPf;
  Bytes kiss;
  satsim::appendKissFrame(satsim::buildAx25Frame(sabm), kiss);
  s.sim->receive(kiss, 1000);
  // advance() takes a point in time and not a duration. The link request came at 1000, so the two
  // calls look 29 and 31 seconds after it, on either side of the limit.
  s.sim->advance(1000 + 29000);
  EXPECT_FALSE(simLogged(s.log, "idle, releasing"));
  s.sim->advance(1000 + 31000);
  EXPECT_TRUE(simLogged(s.log, "idle, releasing"));
}

TEST(ModernAir, HoleListSentWhileQueuedGoesUnansweredAndTheStationAsksAgain) {
  // Nothing is broadcast unasked; other stations share the queue, and this
  // one asks again at once when it becomes the last in it: those requests
  // meet a server that stays silent.
  Station st;
  harness::AirConfig c = st.config(1);
  c.satelliteKeys += "EOQ Action=1\n";
  c.sim.idleDirectory = false;
  c.sim.idleFiles = false;
  c.sim.lossRate = 0.1;
  // The seed is fixed so that the same frames are lost on each run; the test depends on a request
  // meeting the queued state at least once.
  c.sim.seed = 4;
  c.sim.neighbours = 4;
  c.sim.neighbourPeriodMs = 3000;
  // A long message to the station: lost pieces leave holes to ask for.
  satsim::FileStore store = sampleStore("N0CALL");
  {
    using shared::PfhItem;
    Bytes body(20000);
    // The pattern repeats after 256 bytes, while 191 shares no factor with 256. The body spans
    // about 105 pieces, fewer than 256, so no two full pieces of it are alike and one stored at a
    // wrong offset shows in the comparison.
    for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<std::uint8_t>(k * 13 + 1);
    const auto file = shared::writePfhFile(
        {PfhItem::number(1, 0, 4), PfhItem::paddedText(2, "LONG", 8), PfhItem::paddedText(3, "TXT", 3),
         PfhItem::number(4, 0, 4), PfhItem::number(5, harness::kAirStart - 500, 4),
         PfhItem::number(6, harness::kAirStart - 500, 4), PfhItem::number(7, 0, 1), PfhItem::number(8, 0, 1),
         PfhItem::number(9, 0, 2), PfhItem::number(10, 0, 2), PfhItem::number(11, 0, 2), PfhItem::text(16, "W1AW"),
         PfhItem::text(20, "N0CALL"), PfhItem::text(34, "A long one")},
        body);
    ASSERT_TRUE(file);
    // Added after the samples, so it is the last in the store, which is how files().back() finds
    // it below.
    store.add(*file, harness::kAirStart - 60, "");
  }
  VirtualAir air(c, std::move(store));
  st.wire(air);
  air.start();
  const auto& mine = air.sim->store().files().back();
  const auto path = air.satelliteDir() / (hex(mine.number) + ".DL");
  for (int s = 0; s < 10 * 60 && !std::filesystem::exists(path); ++s) air.run(1000);
  // Without this check the test could succeed on a run in which the silent case never came up.
  EXPECT_TRUE(simLogged(air.simLog, "while queued, no answer"));
  EXPECT_EQ(readFile(path), mine.bytes);
  EXPECT_EQ(air.sink.pane(engine::StatusPane::Directory), "DIR <Up to Date>");
}

TEST(ModernAir, ServerWithAWrongClockTakesNoUpload) {
  Station st;
  harness::AirConfig c = st.config(1);
  c.sim.clockWrong = true;
  VirtualAir air(c, sampleStore("N0CALL"));
  st.wire(air);
  const auto message = satsim::sampleFiles("AB1CD", harness::kAirStart - 100, satsim::Elements{})[1].bytes;
  // A message has to be waiting, or the missing login would prove nothing: a station with nothing
  // to send has no reason to log in.
  std::ofstream(air.satelliteDir() / "REPLY.OUT", std::ios::binary)
      .write(reinterpret_cast<const char*>(message.data()), static_cast<std::streamsize>(message.size()));
  const std::size_t before = air.sim->store().size();
  air.start();
  air.run(3 * 60 * 1000);
  EXPECT_EQ(air.sink.pane(engine::StatusPane::BbsText), "Full: A");
  EXPECT_FALSE(air.sink.loggedStarting("Logged in at"));
  EXPECT_EQ(air.sim->store().size(), before);
  EXPECT_TRUE(std::filesystem::exists(air.satelliteDir() / "REPLY.OUT")) << "still waiting to go up";
}
