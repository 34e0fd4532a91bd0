// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/request_marks.h"

#include <array>

#include <corvan/platform/paths.h>
#include <corvan/shared/request_table.h>
#include <corvan/shared/request_table_link.h>

namespace corvan::web {

namespace rs = shared::request_status;

// Reads and sets the status of files in a request table, which lives either in a running engine's
// shared block or in TAVO.INF. statuses() and mark() ask m_engineTable anew on each call and note
// in m_usedEngine whether it gave a handle, so an engine may start or stop between calls.
// markCode() turns a word into one of seven codes by comparing it with what statusWord() gives for
// each, so the spelling is kept in one place.
std::optional<std::uint8_t> markCode(std::string_view word) {
  static constexpr std::array<std::uint8_t, 7> kCodes = {rs::kPriority, rs::kAuto,  rs::kAuto1, rs::kAuto2,
                                                         rs::kAuto3,    rs::kGrab,  rs::kNever};
  for (const auto code : kCodes)
    if (shared::statusWord(code) == word) return code;
  return std::nullopt;
}

std::uint8_t statusOf(const std::unordered_map<std::uint32_t, std::uint8_t>& statuses, std::uint32_t fileNumber) {
  const auto it = statuses.find(fileNumber);
  // A file with no record in the table counts as kGrab.
  return it == statuses.end() ? rs::kGrab : it->second;
}

RequestMarks::RequestMarks(std::filesystem::path folder, std::function<platform::BlockHandle()> engineTable)
    : m_folder(std::move(folder)), m_engineTable(std::move(engineTable)) {}

std::filesystem::path RequestMarks::tavoInf() const { return platform::resolveNoCase(m_folder, "TAVO.INF"); }

std::unordered_map<std::uint32_t, std::uint8_t> RequestMarks::statuses() const {
  // An empty function counts as no engine, the same as a handle of 0.
  const platform::BlockHandle handle = m_engineTable ? m_engineTable() : 0;
  m_usedEngine = handle != 0;
  if (handle) {
    shared::RequestTableLink link;
    link.useShared(handle);
    auto snap = link.snapshot();
    // A snapshot taken without the lock is not used; the file is read instead.
    if (snap.locked) return std::move(snap.status);
  }
  shared::RequestTableStorage table{};
  if (!shared::readTavoInf(tavoInf(), table)) return {};
  std::unordered_map<std::uint32_t, std::uint8_t> out;
  for (std::size_t i = 0; i < shared::kRequestRecordCount; ++i) {
    const auto r = shared::readRequestRecord(table, i);
    // Number 0 stands for an unused record. Should a number occur twice, try_emplace keeps the
    // first.
    if (r.fileNumber != 0) out.try_emplace(r.fileNumber, r.status);
  }
  return out;
}

MarkResult RequestMarks::mark(std::uint32_t fileNumber, std::uint8_t code, std::uint32_t now) {
  // Zero means an unused record in the table, so it cannot name a file.
  if (fileNumber == 0) return MarkResult::Refused;
  const platform::BlockHandle handle = m_engineTable ? m_engineTable() : 0;
  m_usedEngine = handle != 0;
  if (handle) {
    shared::RequestTableLink link;
    link.useShared(handle);  // the engine's: used, never freed here
    // With an engine the change goes to its table alone and TAVO.INF is not written here.
    return link.setFileStatus(fileNumber, code, now) ? MarkResult::Marked : MarkResult::NoTable;
  }
  // No engine: the table is TAVO.INF, written back as the browser writes it
  // when it lets go of its own copy (changed flags cleared).
  shared::RequestTableStorage table{};
  shared::readTavoInf(tavoInf(), table);
  if (!shared::SetFileStatus(table, fileNumber, code, now)) return MarkResult::NoTable;
  // The change exists only in the local copy until this write, so a failed write is reported as
  // NoTable too.
  return shared::writeTavoInf(tavoInf(), table, shared::ChangedFlag::Clear) ? MarkResult::Marked
                                                                           : MarkResult::NoTable;
}

}  // namespace corvan::web
