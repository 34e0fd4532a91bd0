// SPDX-License-Identifier: GPL-3.0-or-later
// FTL0 uploads to the simulated BBS, end to end over connected mode.
#include <gtest/gtest.h>

#include <corvan/shared/pfh.h>

#include "station_link.h"

using namespace satsim_test;
using Bytes = std::vector<std::uint8_t>;
namespace ftl0 = corvan::satsim::ftl0;

namespace {

// Runs whole uploads against the simulated BBS and checks both the reply packets and the file
// store. A Session connects first; start then sends a file number and length, and finish sends the
// bytes and the end mark and returns the verdict. Good, damaged and interrupted files pass along
// this path, while refused commands go out directly and are read with expectPacket. Idle
// broadcasts are off, so the file frames looked for come from a request the test made itself.
satsim::SimConfig quiet() {
  satsim::SimConfig c;
  c.idleFiles = false;
  c.idleDirectory = false;
  return c;
}

// Eight bytes, each value with its low byte first: number 0x100 and length 500 give 00 01 00 00 F4
// 01 00 00.
Bytes uploadCmd(std::uint32_t number, std::uint32_t length) {
  Bytes b;
  for (std::uint32_t v : {number, length})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return b;
}

// A message as the composer writes it: file number 0, no upload time.
Bytes message() {
  // The index is not checked, so sampleFiles must return at least two files. The tests also need
  // this one to have a title and to be longer than 200 bytes.
  auto files = satsim::sampleFiles("AB1CD", kStart - 100, satsim::Elements{});
  return files[1].bytes;
}

// One ground with one connected station. g must stay declared before s, because members are built
// in that order and s is built from g. The constructor connects, so the login answer is already in
// s.packets when a test begins.
struct Session {
  Ground g;
  StationLink s{g};

  explicit Session(satsim::SimConfig config = quiet()) : g(std::move(config)) { s.connect(); }

  // Returns the newest packet collected so far. Packets add up over the session, so after a silent
  // BBS this is an older one, and callers must check the type.
  Ftl0Packet expectPacket() {
    g.run(2000);
    s.collect();
    // EXPECT and a separate return, because the ASSERT macros work only in functions returning
    // void.
    EXPECT_FALSE(s.packets.empty());
    if (s.packets.empty()) return {};
    Ftl0Packet p = s.packets.back();
    return p;
  }

  // UPLOAD_CMD for number, expecting GO; returns (number, offset).
  std::pair<std::uint32_t, std::uint32_t> start(std::uint32_t number, std::uint32_t length) {
    s.sendPacket(ftl0::kUploadCmd, uploadCmd(number, length));
    const auto p = expectPacket();
    EXPECT_EQ(p.type, ftl0::kUlGoResp);
    // Both reads below need the full eight bytes; an answer of another size ends as {0, 0}.
    if (p.data.size() != 8) return {0, 0};
    return {le(p.data, 0, 4), le(p.data, 4, 4)};
  }

  // Takes the whole file or just the part still to be sent; the verdict comes only after the end
  // mark.
  Ftl0Packet finish(std::span<const std::uint8_t> bytes) {
    s.sendData(bytes);
    s.sendPacket(ftl0::kDataEnd);
    return expectPacket();
  }
};

}  // namespace

TEST(SatsimFtl0, AcceptedUploadJoinsTheDirectory) {
  Session t;
  ASSERT_EQ(t.s.packets.size(), 1u);
  EXPECT_EQ(t.s.packets[0].type, ftl0::kLoginResp);
  const Bytes file = message();
  // The store already holds sample files, so the checks compare with this count.
  const std::size_t before = t.g.sim->store().size();
  // Number 0 asks for a new file, and the BBS answers with the number it has chosen.
  auto [number, offset] = t.start(0, static_cast<std::uint32_t>(file.size()));
  EXPECT_EQ(offset, 0u);
  // The number is given out before the data, yet the store must not show the file until it is
  // accepted.
  EXPECT_EQ(t.g.sim->store().find(number), nullptr) << "a fresh number";
  const auto verdict = t.finish(file);
  EXPECT_EQ(verdict.type, ftl0::kUlAckResp);

  ASSERT_EQ(t.g.sim->store().size(), before + 1);
  const auto* stored = t.g.sim->store().find(number);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->uploadTime, t.g.sim->store().files().back().uploadTime) << "the newest file";
  auto fields = corvan::shared::readPfhFields(stored->bytes);
  ASSERT_TRUE(fields);
  // The file was sent with number 0, so the stored header differs from the one uploaded.
  EXPECT_EQ(fields->fileNumber, number);
  EXPECT_EQ(fields->uploader, "N0CALL");
  EXPECT_EQ(fields->destination, "AB1CD");
  const auto check = corvan::shared::checkPfhFile(stored->bytes);
  // The header was filled in on board, so its checksum must match the changed bytes and not those
  // sent.
  EXPECT_TRUE(check.headerChecksumOk && check.bodyChecksumOk && check.fileSizeOk);

  // It is broadcast on request like any other file.
  Bytes req{0x10};
  for (int i = 0; i < 4; ++i) req.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  req.insert(req.end(), {244, 0});
  t.g.sendUi("PACSIM-11", 0xBB, req);
  t.g.run(5000);
  std::size_t bytes = 0;
  // Twelve bytes of each frame are not file data: ten in front of it and a two-byte CRC behind.
  // Repeated pieces are counted again, so the sum may exceed the file size.
  for (const Heard* h : t.g.frames("PACSIM-11", "QST-1"))
    if (h->afterControl[0] == 0xBB && le(h->afterControl, 2, 4) == number) bytes += h->afterControl.size() - 12;
  EXPECT_GE(bytes, stored->bytes.size());
}

TEST(SatsimFtl0, DamagedUploadsAreRefusedWithTheirReason) {
  const Bytes good = message();
  const auto body = *corvan::shared::readPfhFields(good);
  struct Case {
    const char* what;
    Bytes file;
    std::uint8_t code;
  };
  Bytes badBody = good;
  // The last byte belongs to the body, so the header and the size stay right and only the body
  // check can fail.
  badBody.back() ^= 0x20;
  Bytes badHeader = good;
  // The title's first letter: inside the header, outside every patched item.
  const auto title = std::search(badHeader.begin(), badHeader.end(), body.title->begin(), body.title->end());
  *title ^= 0x01;
  Bytes notPfh = good;
  notPfh[1] = 0x56;
  Bytes badSize = good;
  badSize.push_back(0);  // one byte more than its size item says
  const std::vector<Case> cases = {
      {"body checksum", badBody, ftl0::kErrBodyCheck},
      {"header checksum", badHeader, ftl0::kErrHeaderCheck},
      {"no header", notPfh, ftl0::kErrBadHeader},
      {"size item disagrees", badSize, ftl0::kErrBadHeader},
  };
  // A new session for each case, so that no earlier refusal or unfinished upload affects the count
  // or the answers.
  for (const auto& c : cases) {
    Session t;
    const std::size_t before = t.g.sim->store().size();
    // The announced length is that of the damaged file, so the refusal is due to the content and
    // not to a wrong byte count.
    auto [number, offset] = t.start(0, static_cast<std::uint32_t>(c.file.size()));
    const auto verdict = t.finish(c.file);
    EXPECT_EQ(verdict.type, ftl0::kUlNakResp) << c.what;
    EXPECT_EQ(verdict.data, Bytes{c.code}) << c.what;
    EXPECT_EQ(t.g.sim->store().size(), before) << c.what;
    // A refused upload cannot be continued.
    t.s.sendPacket(ftl0::kUploadCmd, uploadCmd(number, static_cast<std::uint32_t>(c.file.size())));
    const auto again = t.expectPacket();
    EXPECT_EQ(again.type, ftl0::kUlErrorResp) << c.what;
    EXPECT_EQ(again.data, Bytes{ftl0::kErrNoSuchFile}) << c.what;
  }
}

TEST(SatsimFtl0, BrokenUploadContinuesFromWhereItStopped) {
  const Bytes file = message();
  const auto length = static_cast<std::uint32_t>(file.size());
  Session t;
  auto [number, offset] = t.start(0, length);
  const std::size_t half = 200;
  // Part of the file without an end mark leaves the upload open.
  t.s.sendData(std::span(file).first(half));
  t.g.run(1000);
  t.s.command(0x53);  // the link breaks off
  t.g.run(1000);

  // The same ground is used again, since the simulator in it holds the first 200 bytes.
  t.s.connect();
  struct Case {
    const char* what;
    std::uint32_t number, length;
    std::uint8_t error;
  };
  // These refusals come before the proper continue, so they also show that a wrong attempt does
  // not spoil the unfinished upload.
  for (const Case& c : {Case{"other length", number, length + 1, ftl0::kErrBadContinue},
                        Case{"unknown number", number + 77, length, ftl0::kErrNoSuchFile},
                        Case{"complete file", 0x100, 500, ftl0::kErrFileComplete}}) {
    t.s.sendPacket(ftl0::kUploadCmd, uploadCmd(c.number, c.length));
    const auto p = t.expectPacket();
    EXPECT_EQ(p.type, ftl0::kUlErrorResp) << c.what;
    EXPECT_EQ(p.data, Bytes{c.error}) << c.what;
  }
  auto [again, from] = t.start(number, length);
  EXPECT_EQ(again, number);
  // The offset is the count of bytes the BBS already has; sending resumes there, so the file is
  // joined without gap or overlap.
  EXPECT_EQ(from, half);
  EXPECT_EQ(t.finish(std::span(file).subspan(from)).type, ftl0::kUlAckResp);
  ASSERT_NE(t.g.sim->store().find(number), nullptr);
  EXPECT_EQ(corvan::shared::checkPfhFile(t.g.sim->store().find(number)->bytes).bodyChecksumOk, true);
}

TEST(SatsimFtl0, ContinueOfAFinishedFileIsAnsweredAsConfigured) {
  // 0x100 is a sample file, on board from the start.
  for (const bool completeUnknown : {false, true}) {
    // The same command gets a different error code depending on this one setting, so each value
    // needs its own simulator.
    satsim::SimConfig config = quiet();
    config.completeUnknown = completeUnknown;
    Session t(config);
    t.s.sendPacket(ftl0::kUploadCmd, uploadCmd(0x100, 500));
    const auto p = t.expectPacket();
    EXPECT_EQ(p.type, ftl0::kUlErrorResp) << completeUnknown;
    EXPECT_EQ(p.data, Bytes{completeUnknown ? ftl0::kErrNoSuchFile : ftl0::kErrFileComplete}) << completeUnknown;
  }
}
