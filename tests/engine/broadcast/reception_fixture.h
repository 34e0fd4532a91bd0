// SPDX-License-Identifier: GPL-3.0-or-later
// An engine in memory for reception tests: recording sink, host and program
// bus, virtual clock, a scratch satellite folder as the current directory and
// a scratch runtime folder for the shared blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <corvan/platform/timers.h>
#include <corvan/shared/pfh_writer.h>

#include "broadcast/fill_policy_link.h"
#include "broadcast/program_bus.h"
#include "broadcast/reception.h"
#include "core/engine.h"
#include "testing/null_host.h"
#include "../scratch_dir.h"

namespace corvan::engine::test {

using Bytes = std::vector<std::uint8_t>;

// Gives reception tests an engine whose contacts with the outside are recorded in memory. The
// fixture's build() wires sink, host, bus, policy and virtual clock into an Engine, and open()
// then loads the directory and obtains the request table. Tests make frames with the byte helpers,
// feed them in through dirFrame() or fileFrameIn(), and look at what the sink, bus and policy
// recorded. The recorders belong to the fixture, not to the engine, so their contents outlast a
// second build() within a test.
struct LogLine {
  Colour colour;
  std::string text;
};

class Sink final : public EngineSink {
 public:
  std::vector<LogLine> lines;
  std::vector<std::pair<StatusPane, std::string>> statuses;
  std::vector<std::pair<int, std::string>> panes;
  void log(Colour c, std::string_view t) override { lines.push_back({c, std::string(t)}); }
  void monitor(std::string_view) override {}
  void status(StatusPane p, std::string_view t) override { statuses.emplace_back(p, std::string(t)); }
  void slotPane(int i, std::string_view t) override { panes.emplace_back(i, std::string(t)); }

  bool logged(std::string_view text) const { return find(text) != nullptr; }
  // Matches the whole text and returns the first hit. The pointer leads into lines, so a later
  // log() or clear() can invalidate it.
  const LogLine* find(std::string_view text) const {
    for (const auto& l : lines)
      if (l.text == text) return &l;
    return nullptr;
  }
  bool loggedPrefix(std::string_view prefix) const {
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test.
    for (const auto& l : lines)
      if (l.text.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Searches backwards so that the latest text for the pane wins. An empty result means either
  // that the pane was never set or that it was last set to empty text.
  std::string lastStatus(StatusPane p) const {
    for (auto it = statuses.rbegin(); it != statuses.rend(); ++it)
      if (it->first == p) return it->second;
    return {};
  }
  std::string lastPane(int i) const {
    for (auto it = panes.rbegin(); it != panes.rend(); ++it)
      if (it->first == i) return it->second;
    return {};
  }
  void clear() {
    lines.clear();
    statuses.clear();
    panes.clear();
  }
};

// Windows that "exist", and every message sent or posted to them.
class FakeBus final : public ProgramBus {
 public:
  // The block is filled by post() alone; send() leaves it empty. The posted flag tells the two
  // paths apart.
  struct Sent {
    std::string windowClass;
    std::optional<std::string> title;
    std::uint32_t msg, wParam;
    std::int32_t lParam;
    Bytes block;
    bool posted;
  };
  std::vector<std::pair<std::string, std::optional<std::string>>> windows;
  std::vector<Sent> sent;
  // Receives the message just recorded. While it is unset, a send to an existing window returns 0.
  std::function<std::int32_t(const Sent&)> answer;  // SendMessage results

  // Without a title, any window of the class matches. A given title must be equal, so a window
  // listed without one does not match it.
  bool exists(std::string_view c, std::optional<std::string_view> t) override {
    for (const auto& [wc, wt] : windows)
      if (wc == c && (!t || (wt && *wt == *t))) return true;
    return false;
  }
  std::int32_t send(std::string_view c, std::optional<std::string_view> t, std::uint32_t m, std::uint32_t w,
                    std::int32_t l) override {
    // A message to a window that does not exist is not recorded, so an empty sent list proves that
    // nothing was delivered.
    if (!exists(c, t)) return 0;
    sent.push_back({std::string(c), t ? std::optional<std::string>(std::string(*t)) : std::nullopt, m, w, l, {}, false});
    // The message is recorded before the answer is computed. The reference passed on leads into
    // sent, so an answer that sends again could invalidate it.
    return answer ? answer(sent.back()) : 0;
  }
  bool post(std::string_view c, std::optional<std::string_view> t, std::uint32_t m, std::uint32_t w, std::int32_t l,
            std::span<const std::uint8_t> b) override {
    if (!exists(c, t)) return false;
    // Copies the block, because the span refers to memory of the caller that may be gone when the
    // test looks.
    sent.push_back({std::string(c), t ? std::optional<std::string>(std::string(*t)) : std::nullopt, m, w, l,
                    Bytes(b.begin(), b.end()), true});
    return true;
  }
  std::vector<Sent> to(std::uint32_t msg) const {
    std::vector<Sent> out;
    for (const auto& s : sent)
      if (s.msg == msg) out.push_back(s);
    return out;
  }
};

// Records what reception asks of the fill policy.
class FakePolicy final : public FillPolicyLink {
 public:
  // Set by a test to choose what hasFillTarget() reports; the other members only record calls.
  bool fillTarget = false;
  int autoIdles = 0, lockClears = 0, uploads = 0;
  std::vector<std::pair<std::uint32_t, char>> entries;
  std::vector<std::uint32_t> downloaded;
  std::vector<std::uint32_t> budgets;
  bool hasFillTarget(Engine&) override { return fillTarget; }
  void OnAutoIdle(Engine&) override { ++autoIdles; }
  void clearDirectoryLock(Engine&) override { ++lockClears; }
  void OnNewDirectoryEntry(Engine&, std::uint32_t f, char c) override { entries.emplace_back(f, c); }
  void onFileDownloaded(Engine&, std::uint32_t f) override { downloaded.push_back(f); }
  void requestNow(Engine&, std::uint32_t b) override { budgets.push_back(b); }
  void uploadQueued(Engine&) override { ++uploads; }
};

// The scratch folder with a suite folder beside the satellite one.
class ReceptionScratch final : public ScratchDir {
 public:
  ReceptionScratch() : ScratchDir("/tmp/cvr-XXXXXX", true) {}
};

inline void writeFile(const std::filesystem::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void writeText(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}
inline Bytes readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Writes the low byte first whatever the host's byte order: 0x100 becomes 00 01 00 00.
inline void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// One header item.
inline void item(Bytes& b, std::uint16_t id, const Bytes& value) {
  put16(b, id);
  // The length has one byte, so a value may hold at most 255 bytes; 256 would be written as length
  // 0.
  b.push_back(static_cast<std::uint8_t>(value.size()));
  b.insert(b.end(), value.begin(), value.end());
}
// Keeps the n low bytes, lowest first: num(60, 2) gives 3C 00. Higher bytes are dropped, so n must
// be wide enough for the value.
inline Bytes num(std::uint32_t v, int n = 4) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return b;
}
inline Bytes txt(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The defaults make a complete entry, so a test sets just the fields it is about.
struct EntrySpec {
  std::uint32_t fileNumber = 0x100;
  std::string source = "AB1CD";
  std::string destination = "ALL";
  std::string title = "Hello";
  std::uint8_t fileType = 0;
  std::uint32_t fileSize = 1000;
  Bytes gateway;  // item 40 when not empty
};

// A directory header (no body) as broadcast.
inline Bytes directoryHeader(const EntrySpec& e) {
  Bytes b{0xAA, 0x55};
  item(b, 0x01, num(e.fileNumber));
  // The name is padded with blanks to eight characters.
  item(b, 0x02, txt("FILE    "));
  item(b, 0x03, txt("TXT"));
  item(b, 0x04, num(e.fileSize));
  item(b, 0x08, num(e.fileType, 1));
  item(b, 0x0B, num(60, 2));
  item(b, 0x10, txt(e.source));
  item(b, 0x14, txt(e.destination));
  item(b, 0x22, txt(e.title));
  if (!e.gateway.empty()) item(b, 0x28, e.gateway);
  // An item with id 0 and length 0 ends the header.
  b.insert(b.end(), {0, 0, 0});
  return b;
}

// The bytes behind the PID of a directory frame, CRC bytes included (not checked here).
inline Bytes directoryFrame(std::uint8_t flags, std::uint32_t fileNumber, std::uint32_t offset, std::uint32_t tOld,
                            std::uint32_t tNew, const Bytes& fragment) {
  Bytes b{flags};
  put32(b, fileNumber);
  put32(b, offset);
  put32(b, tOld);
  put32(b, tNew);
  b.insert(b.end(), fragment.begin(), fragment.end());
  b.insert(b.end(), {0, 0});
  return b;
}

// Builds nine bytes before the data: flags, file number, type and a 24-bit offset. Two zero bytes
// take the place of the CRC.
inline Bytes fileFrame(std::uint8_t flags, std::uint32_t fileNumber, std::uint8_t type, std::uint32_t offset,
                       const Bytes& data) {
  Bytes b{flags};
  put32(b, fileNumber);
  b.push_back(type);
  // The offset goes out as its low 16 bits and then bits 16 to 23: 0x012345 becomes 45 23 01.
  // Anything from 0x1000000 up does not fit.
  put16(b, static_cast<std::uint16_t>(offset));
  b.push_back(static_cast<std::uint8_t>(offset >> 16));
  b.insert(b.end(), data.begin(), data.end());
  b.insert(b.end(), {0, 0});
  return b;
}

class ReceptionTest : public ::testing::Test {
 public:
  static constexpr std::uint32_t kNow = 1'000'000'000u;

 protected:

  void SetUp() override { build(); }

  // A fresh engine on the scratch folder; a satellite session's reception
  // state is opened by open().
  void build() {
    // Destroys the old engine before the new one is constructed. The assignment below would do so
    // only afterwards, and two engines would for a moment share the folder, the timers and the
    // reception object.
    engine.reset();
    EngineWiring w{sink, host, timers, timers, platform::Profile(dir.root() / "CORVAN.INI"), {}, &reception,
                   nullptr, nullptr};
    engine = std::make_unique<Engine>(std::move(w));
    wireReception(*engine, &bus, &policy);
    EngineSettings& s = engine->settings;
    s.callsign = "G0ABC";
    s.grabAll = true;
    s.processThreshold = 1500;
    engine->core.satellite = 1;
    // The name appears in window titles: tests that stand in for the browser list a window
    // "Cabinet [SAT]".
    engine->core.satelliteName = "SAT";
  }
  void open() {
    reception.loadDirectory(*engine);
    // A failed ASSERT leaves open() but not the calling test, which runs on with the failure
    // recorded.
    ASSERT_TRUE(reception.obtainRequestTable(*engine));
  }
  void close() { reception.closeSession(*engine); }

  void dirFrame(const Bytes& frame) {
    // The last argument is the index of the frame's final byte. The frame must not be empty, as
    // size 0 would turn into 0xFFFF.
    reception.onDirectoryBroadcast(*engine, {}, frame, static_cast<std::uint16_t>(frame.size() - 1));
  }
  void fileFrameIn(const Bytes& frame) {
    reception.onFileBroadcast(*engine, {}, frame, static_cast<std::uint16_t>(frame.size() - 1));
  }

  ReceptionScratch dir;
  Sink sink;
  doubles::NullHost host{true, 33};
  FakeBus bus;
  FakePolicy policy;
  BroadcastReception reception;
  platform::VirtualTimers timers{kNow};
  // Declared last so that it is destroyed first, while the sink, host, timers and reception object
  // given to it still exist.
  std::unique_ptr<Engine> engine;
};

}  // namespace corvan::engine::test
