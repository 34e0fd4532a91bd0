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
  engine.broadcast.lastCheckpoint = engine.now();
  bool ok = true;
  for (int i = 0; i < static_cast<int>(kSlotCount); ++i) ok = writeSlotHoles(engine, i) && ok;
  // Outside a session there is no list (and nothing to save).
  if (!engine.broadcast.directory.holes.empty() && !saveDirectoryHoles(engine)) {
    engine.log(kRed, "Error saving TAVO.DHL");
    ok = false;
  }
  adoptRequestTableOfAGoneBrowser(engine);
  if (!saveRequestTable(engine)) {
    engine.log(kRed, "Error saving TAVO.INF");
    ok = false;
  }
  return ok;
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
