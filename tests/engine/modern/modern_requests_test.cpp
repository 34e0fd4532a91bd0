// SPDX-License-Identifier: GPL-3.0-or-later
// A modern server's texts, answers, link frames and logins, and the file
// number an upload must carry in its header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <corvan/platform/profile.h>
#include <corvan/shared/pfh.h>
#include <corvan/shared/request_table.h>

#include "broadcast/request_table.h"
#include "config/settings.h"
#include "modern_fixture.h"
#include "requests/ftl0_upload.h"
#include "requests/modern_requests.h"

namespace corvan::engine::test {
namespace {

namespace fs = std::filesystem;
using shared::CommandResponse;

// Tests the request side of the modern dialect. The first tests call single functions: the
// settings override, the queue text, the command/response marking and the file number stamp.
// ModernRequestsTest then sends the engine a server's texts and answers as UI frames.
// ModernUploadTest plays the server's end of a connection: login makes the engine send its upload
// command, answer replies to it, and uploaded collects the data while acknowledging it. writeBytes
// puts an outgoing message into the satellite's folder for the engine to find.
void writeBytes(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(ModernSettings, ProtocolIsAnOverrideKeyAndClassicByDefault) {
  struct Case {
    const char* tavo;
    const char* satellite;
    int protocol;
  };
  // The satellite's own key wins in both directions: 1 in [TAVO] with 0 at the satellite gives 0,
  // and a satellite without the key takes the value from [TAVO].
  const Case cases[] = {{"", "", 0}, {"Protocol=1\n", "", 1}, {"Protocol=1\n", "Protocol=0\n", 0}, {"", "Protocol=1\n", 1}};
  for (const Case& c : cases) {
    ScratchDir dir;
    ScratchDir::write(dir.ini(), std::string("[TAVO]\n") + c.tavo + baseIni("", c.satellite));
    EngineSettings s;
    readSatelliteSettings(platform::Profile(dir.ini()), 1, s);
    EXPECT_EQ(s.protocol, c.protocol) << c.tavo << "|" << c.satellite;
  }
}

TEST(ModernQueueText, ReadsAsTheClassicList) {
  // The NUL is added as a character, because a string built from a literal would stop before it.
  // The texts lose the leading PB and the NULs at the end, and /D turns into \D; a bare PB has
  // nothing behind it and stays.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("PB Empty") + '\0', "Empty."},
      {"PB Empty.", "Empty."},
      {std::string("PB G0ABC W1AW/D") + '\0', "G0ABC W1AW\\D"},
      {"PB W1AW\\D G0ABC", "W1AW\\D G0ABC"},
      {std::string("PB W1AW") + '\0' + '\0', "W1AW"},
      {"PB", "PB"},
  };
  for (const auto& [modern, classic] : cases) EXPECT_EQ(classicQueueText(modern), classic) << modern;
}

TEST(ModernMarking, UnmarkedFramesTakeTheirRoleFromTheirKind) {
  struct Case {
    std::uint8_t kind;
    int state;
    CommandResponse want;
  };
  const Case cases[] = {
      {ax25_control::kUa, link_state::kAwaitingConnection, CommandResponse::Response},
      {ax25_control::kDm, link_state::kConnected, CommandResponse::Response},
      {ax25_control::kFrmr, link_state::kConnected, CommandResponse::Response},
      {ax25_control::kSabm, link_state::kConnected, CommandResponse::Command},
      {ax25_control::kDisc, link_state::kConnected, CommandResponse::Command},
      {0x00, link_state::kConnected, CommandResponse::Command},  // I frame
      {ax25_control::kRr, link_state::kConnected, CommandResponse::Command},
      {ax25_control::kRr, link_state::kTimerRecovery, CommandResponse::Response},
      {ax25_control::kRej, link_state::kTimerRecovery, CommandResponse::Response},
  };
  for (const Case& c : cases)
    EXPECT_EQ(modernMarking(CommandResponse::Neither, c.kind, c.state), c.want) << int(c.kind) << " " << c.state;
  // A marked frame keeps its marking.
  EXPECT_EQ(modernMarking(CommandResponse::Response, 0x00, link_state::kConnected), CommandResponse::Response);
}

TEST(ModernStamp, WritesTheNumberOnlyIntoAHeaderThatHasNone) {
  // File number 0 in the header stands for no number yet.
  const Bytes fresh = pfhFile(0, 1700000000, 50);
  Bytes stamped = fresh;
  ASSERT_TRUE(stampFileNumber(stamped, 0x1A2B));
  EXPECT_EQ(shared::readPfhFields(stamped)->fileNumber, 0x1A2Bu);
  // The number lies under the header checksum, so stamping has to renew that as well. The field is
  // overwritten in place and the size stays the same.
  EXPECT_TRUE(shared::checkPfhFile(stamped).headerChecksumOk);
  EXPECT_TRUE(shared::checkPfhFile(stamped).bodyChecksumOk);
  EXPECT_EQ(stamped.size(), fresh.size());

  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes damaged = fresh;
  // Bytes 0 and 1 are the magic and 2 and 3 the item's id, so byte 4 is its length.
  damaged[4] = 0xF0;  // item 1 claims more bytes than the header holds
  const Case untouched[] = {
      {"already numbered", pfhFile(0x77, 1700000000, 50)},
      {"not a header", Bytes(60, 0x41)},
      {"damaged", damaged},
  };
  for (const Case& c : untouched) {
    // Works on a copy, so a refusal can also be shown to have changed no byte.
    Bytes copy = c.file;
    EXPECT_FALSE(stampFileNumber(copy, 0x1A2B)) << c.what;
    EXPECT_EQ(copy, c.file) << c.what;
  }
}

class ModernRequestsTest : public ModernTest {
 protected:
  void ui(std::string_view to, std::string_view text) { uiBare(to, kBroadcast, 0xF0, textBytes(text)); }
};

TEST_F(ModernRequestsTest, QueueListsAndStatusTextsLoseTheirNul) {
  start("Protocol=1\n");
  uiBare("PBLIST", kBroadcast, 0xF0, withNul("PB Empty"));
  EXPECT_EQ(sink.lastStatus(StatusPane::QueueText), "PB Empty");
  EXPECT_TRUE(timers.isRunning(106)) << "an empty queue schedules a request";

  // Three callsigns have two spaces between them, and K1ABC/D asks for the directory: 2 - 1 = 1.
  uiBare("PBLIST", kBroadcast, 0xF0, withNul("PB W1AW K1ABC/D N0XYZ"));
  EXPECT_EQ(sink.lastStatus(StatusPane::QueueText), "PB W1AW K1ABC/D N0XYZ");
  EXPECT_EQ(fill().queueFileCount, 1) << "two spaces less one directory request";

  uiBare("PBSHUT", kBroadcast, 0xF0, withNul("PB Closed."));
  EXPECT_EQ(sink.lastStatus(StatusPane::QueueText), "PB Closed.");
  uiBare("BBSTAT", kBbs, 0xF0, withNul("Open: A"));
  EXPECT_EQ(sink.lastStatus(StatusPane::BbsText), "Open: A");
}

TEST_F(ModernRequestsTest, BbsStatusOpensAnUploadOnlyWhenOpen) {
  for (const char* text : {"Full: A", "Open: A", "Open: A W1AW"}) {
    SCOPED_TRACE(text);
    start("Protocol=1\nAOS Delay=0\n");
    // The message has to be waiting before the status text arrives, or there would be nothing to
    // upload.
    writeBytes(dir.sat() / "NOTE.OUT", pfhFile(0, 1700000000, 100));
    uiBare("BBSTAT", kBbs, 0xF0, withNul(text));
    // The expected value comes from the text itself: only the two that begin with Open may start
    // an upload.
    EXPECT_EQ(upload().inProgress, std::string_view(text).substr(0, 4) == "Open");
    fs::remove(dir.sat() / "NOTE.OUT");
  }
}

TEST_F(ModernRequestsTest, AnswersFromTheBroadcastCallsignWithPidBB) {
  struct Case {
    const char* text;
    const char* line;
    bool error;
  };
  const Case cases[] = {
      {"OK G0ABC", nullptr, false},
      {"NO -1 G0ABC", "Broadcast queue full.", false},
      {"NO -2 G0ABC", "Requested file doesn't exist.", true},
      {"NO -5 G0ABC", "Directory request error.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    start("Protocol=1\n");
    // The answers carry no file number, so the error can only be put down to the current target.
    // Its record is set to automatic first, which makes a change to error visible.
    fill().target = 0x55;
    SetRequestStatus(*engine, 0x55, shared::request_status::kAuto);
    // File frames use PID 0xBB too, but those go to QST-1, while this text is addressed to the
    // station.
    uiBare(kStation, kBroadcast, 0xBB, withNul(c.text));
    EXPECT_TRUE(sink.logged(c.text)) << "logged without its NUL";
    if (c.line) EXPECT_TRUE(sink.logged(c.line));
    const auto record = lookupRequest(*engine, 0x55);
    ASSERT_TRUE(record);
    // Only the code bits are compared. Of the refusals just -2 marks the file as an error; after
    // -1 and -5 the request must not be marked so.
    EXPECT_EQ((record->status & shared::request_status::kCodeMask) == shared::request_status::kError, c.error);
  }
}

TEST_F(ModernRequestsTest, PollInAnUnmarkedFrameIsAnsweredAtOnce) {
  for (int protocol : {1, 0}) {
    SCOPED_TRACE(protocol);
    start("Protocol=" + std::to_string(protocol) + "\n");
    Connect(*engine);
    hearBare(kStation, kBbs, 0x73, {});  // UA with F
    ASSERT_EQ(link().state, link_state::kConnected);
    // Drops the frames of the connection setup, so that the loop below sees only what the poll
    // brings about.
    sent();
    // An RR with the poll bit: the station must answer with F set.
    hearBare(kStation, kBbs, 0x11, {});
    bool answered = false;
    for (const auto& f : sent())
      if (f.control == 0x11 && f.marking == CommandResponse::Response) answered = true;
    EXPECT_EQ(answered, protocol == 1);
  }
}

class ModernUploadTest : public ModernTest {
 protected:
  // Connected, logged in with the 8-byte LOGIN_RESP, the upload command sent.
  void login() {
    // Marks an upload as under way, so that the login leads on to the upload command.
    upload().inProgress = true;
    connect();
    Bytes login;
    // 1750000000 is 15:06:40 on 15 June 2025 in UTC, the time the log line has to show.
    put32(login, 1750000000);
    login.insert(login.end(), {0x07, 0, 0, 0});
    bbsI(m_ns++, 0, ftl0(2, login));
  }
  // Send sequence numbers run modulo 8, hence the mask. The link's V(S) as N(R) acknowledges
  // everything the engine has sent so far.
  void answer(std::uint8_t type, const Bytes& data = {}) { bbsI(m_ns++ & 7, link().vs, ftl0(type, data)); }
  // The data the engine sends after GO, up to DATA_END.
  Bytes uploaded() {
    Bytes got;
    // The limit ends the test when the transfer stalls; the caller then notices the missing bytes
    // by the size.
    for (int round = 0; round < 20; ++round) {
      for (const auto& f : sent()) {
        if (!f.isI() || f.pid() != 0xF0) continue;
        const Bytes p = f.info();
        // One FTL0 packet per I frame, never two joined or one split.
        EXPECT_EQ(p.size(), 2u + (p[0] | static_cast<std::size_t>(p[1] >> 5) << 8));
        if ((p[1] & 0x1F) == 1) return got;
        if ((p[1] & 0x1F) == 0) got.insert(got.end(), p.begin() + 2, p.end());
      }
      // An RR that acknowledges all frames so far, so the engine can send the next ones. With V(S)
      // at 3 the control byte is 0x61.
      fromBbs(static_cast<std::uint8_t>(0x01 | (link().vs << 5)));
    }
    return got;
  }
  int m_ns = 0;
};

TEST_F(ModernUploadTest, NewMessageCarriesTheNumberTheServerGave) {
  const Bytes message = pfhFile(0, 1700000000, 600);
  for (int protocol : {1, 0}) {
    SCOPED_TRACE(protocol);
    start("Protocol=" + std::to_string(protocol) + "\nAOS Delay=0\n", "PacLength=245\n");
    // Each pass opens a new link, whose numbering begins at 0 again.
    m_ns = 0;
    writeBytes(dir.sat() / "NOTE.OUT", message);
    login();
    EXPECT_TRUE(sink.logged("PACSAT protocol server version 1"));
    EXPECT_TRUE(sink.logged("Logged in at 15:06:40 15 Jun 2025"));
    EXPECT_EQ(upload().ftl0, ftl0_state::kCommandSent);
    // Discards the login traffic and the upload command, so uploaded starts with the first data
    // packet.
    sent();
    // The answer holds the file number the server assigned, 0x2A, and the offset to send from,
    // here the beginning.
    Bytes go;
    put32(go, 0x2A);
    put32(go, 0);
    answer(4, go);
    const Bytes got = uploaded();
    // Has to be fatal, because the comparison of the bodies below relies on equal lengths.
    ASSERT_EQ(got.size(), message.size());
    if (protocol == 1) {
      EXPECT_EQ(shared::readPfhFields(got)->fileNumber, 0x2Au);
      EXPECT_TRUE(shared::checkPfhFile(got).headerChecksumOk);
      // Only the bodies are compared; the headers differ in the number and the checksum. The
      // original's header end fits both, because stamping does not move anything.
      const std::size_t body = shared::readPfhFields(message)->headerEnd;
      EXPECT_TRUE(std::equal(message.begin() + static_cast<std::ptrdiff_t>(body), message.end(),
                             got.begin() + static_cast<std::ptrdiff_t>(body)));
      EXPECT_EQ(readSat("2A.PUL"), got) << "a continued upload sends the same header";
    } else {
      // In the classic dialect the message goes out exactly as it lies on disk, with number 0.
      EXPECT_EQ(got, message);
    }
    fs::remove(dir.sat() / "2A.PUL");
  }
}

}  // namespace
}  // namespace corvan::engine::test
