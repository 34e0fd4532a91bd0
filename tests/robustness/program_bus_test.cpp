// SPDX-License-Identifier: GPL-3.0-or-later
// What other programs hand the engine: a browser that answers with a handle
// the engine cannot use, and messages it does not know, change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <corvan/platform/memory.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

#include "broadcast/program_bus.h"
#include "broadcast/program_messages.h"
#include "broadcast/request_table.h"
#include "scratch.h"
#include "station_rig.h"

using namespace corvan;
namespace msg = shared::messages;

namespace {

// A browser window that answers the table request with a given handle.
class BrowserStandIn final : public engine::ProgramBus {
 public:
  explicit BrowserStandIn(std::int32_t answer) : m_answer(answer) {}
  bool exists(std::string_view windowClass, std::optional<std::string_view>) override {
    return windowClass == "Cabinet";
  }
  std::int32_t send(std::string_view, std::optional<std::string_view>, std::uint32_t m, std::uint32_t,
                    std::int32_t) override {
    return m == msg::kGetRequestTable ? m_answer : 0;
  }
  bool post(std::string_view, std::optional<std::string_view>, std::uint32_t, std::uint32_t, std::int32_t,
            std::span<const std::uint8_t>) override {
    return true;
  }

 private:
  std::int32_t m_answer;
};

constexpr std::uint32_t kKnownFile = 0x4321;

// TAVO.INF with one record, as the last session left it.
void writeTable(const std::filesystem::path& sat) {
  shared::RequestTableStorage table{};
  shared::SetRequestStatus(table, kKnownFile, shared::request_status::kAuto1, 1700000000);
  ASSERT_TRUE(shared::writeTavoInf(sat / "TAVO.INF", table, shared::ChangedFlag::Keep));
}

}  // namespace

TEST(RobustProgramBus, ATableHandleTheEngineCannotUseIsRefused) {
  robust::Scratch scratch;  // one runtime folder for the blocks of every case
  // A block far too small for the table, with bytes of its own.
  const platform::BlockHandle small = platform::globalAlloc(64);
  ASSERT_NE(small, 0u);
  {
    auto lock = platform::globalLock(small);
    ASSERT_TRUE(lock);
    std::fill(lock->bytes().begin(), lock->bytes().end(), std::uint8_t{0x5A});
  }
  const std::map<const char*, std::int32_t> answers{
      {"no handle", 0},
      {"a handle nobody allocated", 0x7FFF1234},
      {"a negative handle", -5},
      {"a block too small for the table", static_cast<std::int32_t>(small)},
  };
  int n = 0;
  for (const auto& [what, answer] : answers) {
    SCOPED_TRACE(what);
    robust::RigOptions o;
    o.root = scratch.root() / ("station" + std::to_string(++n));
    robust::StationRig rig(o);
    writeTable(rig.satelliteDir());
    BrowserStandIn browser(answer);
    engine::wireReception(*rig.engine, &browser, &rig.requests);
    rig.start();
    const auto& t = rig.engine->broadcast.table;
    EXPECT_TRUE(t.owner) << "the engine keeps a table of its own";
    EXPECT_NE(static_cast<std::int32_t>(t.handle), answer);
    const auto record = engine::lookupRequest(*rig.engine, kKnownFile);
    ASSERT_TRUE(record) << "filled from TAVO.INF";
    EXPECT_EQ(record->status & shared::request_status::kCodeMask, shared::request_status::kAuto1);
    rig.close();
  }
  auto lock = platform::globalLock(small);
  ASSERT_TRUE(lock);
  EXPECT_TRUE(std::all_of(lock->bytes().begin(), lock->bytes().end(), [](std::uint8_t b) { return b == 0x5A; }))
      << "the foreign block was never written";
  lock.reset();
  platform::globalFree(small);
}

TEST(RobustProgramBus, UnknownMessagesAreRefusedWithoutEffect) {
  robust::Scratch scratch;
  robust::RigOptions o;
  o.root = scratch.root();
  robust::StationRig rig(o);
  rig.start();
  engine::Engine& e = *rig.engine;
  const auto handle = e.broadcast.table.handle;
  const auto action = e.settings.eoqAction;
  for (std::uint32_t m : {0u, 1u, msg::kWmUser, msg::kWmUser + 999, msg::kWmUser + 1003, msg::kWmUser + 1004,
                          msg::kWmUser + 1099, 0xFFFFFFFFu}) {
    SCOPED_TRACE(m);
    EXPECT_FALSE(engine::handleProgramMessage(e, m, 0xFFFFFFFFu, -1));
  }
  EXPECT_EQ(e.broadcast.table.handle, handle);
  EXPECT_EQ(e.settings.eoqAction, action);
  // A release from a browser whose table we do not use leaves ours alone.
  EXPECT_EQ(engine::handleProgramMessage(e, msg::kReleaseRequestTable, 0, 0), 0);
  EXPECT_EQ(e.broadcast.table.handle, handle);
  EXPECT_TRUE(e.broadcast.table.owner);
  rig.close();
}
