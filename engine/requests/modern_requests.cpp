// SPDX-License-Identifier: GPL-3.0-or-later
#include "requests/modern_requests.h"

#include <optional>

#include <corvan/shared/atomic_file.h>
#include <corvan/shared/pfh.h>

#include "config/protocol_dialect.h"
#include "core/engine.h"
#include "link/connected_link.h"
#include "requests/fill_policy.h"
#include "requests/state.h"

namespace corvan::engine {

namespace c = ax25_control;
using shared::CommandResponse;

// Adapts what modern servers send, and the headers of files uploaded to them, to the classic
// request logic. Queue texts are rewritten and passed to OnQueueAnnouncement, and unmarked frames
// are given a command or response marking from their kind and the link state. The rest edits a
// file header's number: a common helper changes the bytes in memory, and the path functions read
// the whole file and replace it atomically.
std::string classicQueueText(std::string_view modern) {
  std::string_view text = withoutTrailingNuls(modern);
  if (text == "PB Empty" || text == "PB Empty.") return "Empty.";
  if (text.substr(0, 3) == "PB ") text.remove_prefix(3);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == 'D') out += '\\';
    else out += text[i];
  }
  return out;
}

void modernQueueAnnouncement(Engine& engine, std::string_view text) {
  OnQueueAnnouncement(engine, classicQueueText(text));
  // Set after the announcement, so the pane ends with the text as sent and not its classic form.
  engine.sink.status(StatusPane::QueueText, withoutTrailingNuls(text));
}

CommandResponse modernMarking(CommandResponse marking, std::uint8_t kind, int linkState) {
  if (marking != CommandResponse::Neither) return marking;
  switch (kind) {
    case c::kUa:
    case c::kDm:
    case c::kFrmr:
      return CommandResponse::Response;
    case c::kRr:
    case c::kRnr:
    case c::kRej:
      return linkState == link_state::kTimerRecovery ? CommandResponse::Response : CommandResponse::Command;
    default:
      return CommandResponse::Command;
  }
}

namespace {
// Writes item 1 (4 bytes) and recomputes item 10; with onlyOverZero an item 1
// that already holds a number is left alone (false).
bool writeFileNumber(std::span<std::uint8_t> file, std::uint32_t number, bool onlyOverZero) {
  // Only positions are noted during the scan, the first item of each kind with the expected size;
  // the bytes change after the whole header has been read.
  std::optional<std::size_t> numberAt, checksumAt;
  const auto scan = shared::scanPfhItems(file, [&](std::uint16_t id, std::span<const std::uint8_t> value) {
    const auto at = static_cast<std::size_t>(value.data() - file.data());
    if (id == shared::pfh_id::kFileNumber && !numberAt && value.size() == 4) numberAt = at;
    if (id == shared::pfh_id::kHeaderChecksum && !checksumAt && value.size() == 2) checksumAt = at;
    return true;
  });
  // A header that does not scan to its end, or has no number item, is left untouched.
  if (scan.status != shared::PfhScanStatus::Complete || !numberAt) return false;
  if (onlyOverZero && shared::pfhNumber(file.subspan(*numberAt, 4)) != 0) return false;
  for (int k = 0; k < 4; ++k) file[*numberAt + k] = static_cast<std::uint8_t>(number >> (8 * k));
  if (checksumAt) {
    // Computed after the number is in place, so that the sum covers the new bytes.
    const std::uint16_t sum = shared::checkPfhFile(file).headerSum;
    file[*checksumAt] = static_cast<std::uint8_t>(sum & 0xFF);
    file[*checksumAt + 1] = static_cast<std::uint8_t>(sum >> 8);
  }
  return true;
}
}  // namespace

bool stampFileNumber(std::span<std::uint8_t> file, std::uint32_t number) { return writeFileNumber(file, number, true); }

bool stampUploadFileNumber(const std::string& path, std::uint32_t number) {
  auto bytes = shared::readWholeFile(path);
  if (!bytes) return false;
  // An unchanged header, such as one that already has a number, is no failure and needs no
  // rewrite.
  if (!stampFileNumber(*bytes, number)) return true;
  return shared::writeFileAtomically(path, *bytes);
}

bool clearUploadFileNumber(const std::string& path) {
  auto bytes = shared::readWholeFile(path);
  // The order matters: the file is written back only once the header in memory was changed.
  return bytes && writeFileNumber(*bytes, 0, false) && shared::writeFileAtomically(path, *bytes);
}

}  // namespace corvan::engine
