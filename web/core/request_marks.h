// SPDX-License-Identifier: GPL-3.0-or-later
// The station's request table as the web view reads and marks it: through
// the engine's shared block while the engine runs (so it acts on a mark in
// the pass), else through TAVO.INF in the satellite folder, the same way
// the browser keeps it when it holds the table alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <corvan/platform/memory.h>

namespace corvan::web {

// The status codes a mark may set from a page: the browser's seven status
// buttons. nullopt for any other word.
std::optional<std::uint8_t> markCode(std::string_view word);

enum class MarkResult { Marked, NoTable, Refused };

class RequestMarks {
 public:
  // engineTable: the engine's request table block, 0 when no engine of this
  // satellite runs (asked at each use: the engine comes and goes).
  RequestMarks(std::filesystem::path satelliteFolder, std::function<platform::BlockHandle()> engineTable);

  // Every file's status byte (first record of a number); empty when neither
  // the block nor the file can be read.
  std::unordered_map<std::uint32_t, std::uint8_t> statuses() const;

  // The browser's writer (SetFileStatus) for one file: code | 0x80, plus the
  // requested flag for the wanted codes.
  MarkResult mark(std::uint32_t fileNumber, std::uint8_t code, std::uint32_t now);

  // Where the table was found last: the engine's block or the file.
  bool usedEngine() const { return m_usedEngine; }

 private:
  std::filesystem::path tavoInf() const;
  std::filesystem::path m_folder;
  std::function<platform::BlockHandle()> m_engineTable;
  mutable bool m_usedEngine = false;
};

// The status byte in a statuses() map: GRAB when the file has no record.
std::uint8_t statusOf(const std::unordered_map<std::uint32_t, std::uint8_t>& statuses, std::uint32_t fileNumber);

}  // namespace corvan::web
