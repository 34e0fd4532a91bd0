#include "broadcast/checkpoint.h"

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
  if (!saveRequestTable(engine)) {
    engine.log(kRed, "Error saving TAVO.INF");
    ok = false;
  }
  return ok;
}

void checkpointIfDue(Engine& engine) {
  const std::uint32_t now = engine.now();
  const std::uint32_t last = engine.broadcast.lastCheckpoint;
  // A clock set back (the satellite's time taken) restarts the interval.
  if (now < last) engine.broadcast.lastCheckpoint = now;
  if (now - engine.broadcast.lastCheckpoint >= kCheckpointSeconds) checkpointReception(engine);
}

}  // namespace corvan::engine
