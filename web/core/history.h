// SPDX-License-Identifier: GPL-3.0-or-later
// The station's history: the pass records the engine appends to TAVO.LOG,
// with the files finished in each pass, as a table and as two bar charts
// (bytes and files per pass) drawn as SVG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::web {

struct PassRecord {
  std::int64_t start = 0, end = 0;  // unix seconds (the log's local times read back)
  std::uint32_t bytes = 0;
  int bps = 0, efficiency = 0;
  std::vector<std::string> uploads;  // the lines under "Uploads Made"
  int files = 0;                     // downloads finished between start and end
  bool operator==(const PassRecord&) const = default;
};

// The records of TAVO.LOG's text in file order. A record cut short (no
// "Session closed" line) ends where the next one starts, with end = start.
std::vector<PassRecord> parsePassLog(std::string_view text);

// Finish times (unix seconds) of the downloads of a satellite folder:
// "%lX.DL" and "%lX.DL1" there and in its POSTED folder.
std::vector<std::int64_t> downloadTimes(const std::filesystem::path& satelliteFolder);

// Sets files of each record to the downloads that finished inside it (a
// minute's grace after its end, for the last file's filing).
void countFiles(std::vector<PassRecord>& records, const std::vector<std::int64_t>& downloadTimes);

// The records that started at or after since.
std::vector<PassRecord> recordsSince(const std::vector<PassRecord>& records, std::int64_t since);

// {"passes":[{start, end, bytes, bps, efficiency, files, uploads:[...]}]}
std::string historyJson(const std::vector<PassRecord>& records);

// A bar chart of one value per pass, oldest at the left; the scale is set by
// the largest value. title names it for screen readers.
enum class HistoryValue { Bytes, Files };
std::string historySvg(const std::vector<PassRecord>& records, HistoryValue value, std::string_view title);

}  // namespace corvan::web
