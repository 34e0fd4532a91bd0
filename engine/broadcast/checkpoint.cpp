// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/checkpoint.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "broadcast/directory.h"
#include "broadcast/file_reception.h"
#include "broadcast/request_table.h"
#include "core/engine.h"

namespace corvan::engine {

bool checkpointReception(Engine& engine) {
  BroadcastState& b = engine.broadcast;
  b.lastCheckpoint = engine.now();
  // The files that could not be written, short enough for one log line.
  std::string failed;
  const auto fails = [&failed](const std::string& name) { failed += (failed.empty() ? "" : ", ") + name; };
  int listsFailed = 0;
  std::uint32_t lastFailed = 0;
  for (int i = 0; i < static_cast<int>(kSlotCount); ++i) {
    if (writeSlotHoles(engine, i)) continue;
    ++listsFailed;
    lastFailed = b.files.downloads[static_cast<std::size_t>(i)].fileNumber;
  }
  if (listsFailed == 1) fails(format("%lX.HOL", static_cast<unsigned long>(lastFailed)));
  if (listsFailed > 1) fails(format("%d hole lists", listsFailed));
  // Outside a session there is no list (and nothing to save).
  if (!b.directory.holes.empty() && !saveDirectoryHoles(engine)) fails("TAVO.DHL");
  adoptRequestTableOfAGoneBrowser(engine);
  if (!saveRequestTable(engine)) fails("TAVO.INF");
  // One red line for the first checkpoint that fails, none for those after
  // it until one succeeds: a full disk is said once, not once a minute. The
  // session's end says again what it could not save.
  if (!failed.empty() && !b.checkpointFailing) engine.log(kRed, "Error saving " + failed + " during the pass");
  b.checkpointFailing = !failed.empty();
  return failed.empty();
}

namespace {
// ".NAME.XXXXXX" where NAME is "TAVO.DHL" or a hex number with ".HOL".
bool isOwnTemporary(const std::string& file) {
  if (file.size() < 1 + 5 + 7 || file[0] != '.' || file[file.size() - 7] != '.') return false;
  std::string name = file.substr(1, file.size() - 8);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  if (name == "TAVO.DHL") return true;
  if (name.size() < 5 || name.compare(name.size() - 4, 4, ".HOL") != 0) return false;
  const std::string number = name.substr(0, name.size() - 4);
  return number.size() <= 8 && std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isxdigit(c); });
}
}  // namespace

int removeStaleTemporaries() {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    if (!entry.is_regular_file(ec) || !isOwnTemporary(entry.path().filename().string())) continue;
    if (std::filesystem::remove(entry.path(), ec)) ++removed;
  }
  return removed;
}

void checkpointIfDue(Engine& engine) {
  const std::uint32_t now = engine.now();
  const std::uint32_t last = engine.broadcast.lastCheckpoint;
  // A clock set back (the satellite's time taken) restarts the interval.
  if (now < last) engine.broadcast.lastCheckpoint = now;
  if (now - engine.broadcast.lastCheckpoint >= engine.broadcast.checkpointSeconds) checkpointReception(engine);
}

}  // namespace corvan::engine
