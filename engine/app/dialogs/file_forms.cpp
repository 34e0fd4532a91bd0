// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/file_forms.h"

#include <filesystem>
#include <system_error>

#include <corvan/shared/request_table.h>

#include "broadcast/hole_files.h"
#include "broadcast/request_table.h"
#include "core/colours.h"
#include "core/engine.h"
#include "requests/fill_policy.h"

namespace corvan::engine::dialogs {

namespace st = shared::request_status;

namespace {

// Turns the request table and the download slots into texts and radio presets for three dialogs,
// and turns the answers back into status changes, fill requests and dropped downloads. Status
// codes are masked with kCodeMask before they are compared, and file number 0 marks an empty
// record or slot. A download slot can change hands while a dialog is open, so applyFileInformation
// checks the slot against the file number again before it acts. The parsers for typed numbers, log
// lines and browser payloads stop or give nullopt on input that does not fit.
unsigned long ul(std::uint32_t v) { return static_cast<unsigned long>(v); }

// The status code of a file; a file without a record counts as GRAB.
std::uint8_t statusOf(Engine& engine, std::uint32_t fileNumber) {
  const auto record = lookupRequest(engine, fileNumber);
  return record ? static_cast<std::uint8_t>(record->status & st::kCodeMask) : st::kGrab;
}

std::string trimRight(std::string_view s) {
  // Strips spaces but not tabs; a text of spaces alone becomes empty.
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

}  // namespace

std::optional<std::uint32_t> hexNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // A bare "0" has no x behind it and stays a digit, giving 0, while "0x" alone is skipped whole
  // and ends as nullopt for want of digits.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  std::uint32_t value = 0;
  int digits = 0;
  // Eight digits fill the 32 bits, so "123456789" gives 0x12345678 instead of shifting the first
  // digit out. The first character that is no hexadecimal digit also ends the number.
  for (; i < text.size() && digits < 8; ++i, ++digits) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // "1F" gives 1 first, then 1 * 16 + 15 = 31.
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  if (digits == 0) return std::nullopt;
  return value;
}

std::string hexText(std::uint32_t fileNumber) { return format("%lX", ul(fileNumber)); }

void FillRequests::requestFile(Engine& engine, std::uint32_t fileNumber) { RequestFileFill(engine, fileNumber); }
void FillRequests::requestDirectory(Engine& engine) { RequestDirectoryFill(engine); }

FillRequests& fillPolicyRequests() {
  // Built on the first call and kept until the program ends, so the reference can serve as a
  // default argument.
  static FillRequests policy;
  return policy;
}

// ---- Fill File ----

std::vector<std::uint32_t> wantedFiles(Engine& engine) {
  std::vector<std::uint32_t> out;
  // The numbers are copied out inside the callback, so the result does not depend on the table
  // span afterwards.
  withRequestTable(engine, [&](std::span<std::uint8_t> table) {
    const std::size_t n = shared::requestRecordCount(table);
    for (std::size_t i = 0; i < n; ++i) {
      const shared::RequestRecord r = shared::readRequestRecord(table, i);
      if (r.fileNumber != 0 && shared::isWantedStatus(r.status & st::kCodeMask)) out.push_back(r.fileNumber);
    }
  });
  return out;
}

FillFileForm fillFileForm(const Engine& engine, const FillFileMemory& memory) {
  FillFileForm f;
  f.fillDirectory = memory.fillDirectory;
  // Without an earlier file the edit starts empty instead of showing "0".
  f.fileNumber = memory.lastFile != 0 ? hexText(memory.lastFile) : std::string();
  f.autoOverride = engine.requestState.fill.directoryLock;
  return f;
}

void applyFillFile(Engine& engine, FillFileMemory& memory, const FillFileForm& form, FillRequests& requests) {
  // Stored before the early returns below, so the lock changes even when the file number is empty
  // or unreadable.
  engine.requestState.fill.directoryLock = form.autoOverride;
  memory.fillDirectory = form.fillDirectory;
  // The directory choice leaves lastFile alone, and the next opening still offers the earlier
  // number.
  if (form.fillDirectory) {
    requests.requestDirectory(engine);
    return;
  }
  // Unreadable text and a typed 0 are treated alike: nothing is sent and the remembered number
  // stays.
  const std::uint32_t n = hexNumber(form.fileNumber).value_or(0);
  if (n == 0) return;
  memory.lastFile = n;
  const auto record = lookupRequest(engine, n);
  // A file already at AUTO3 or above keeps its status, so one at PRIORITY (9) is not lowered to
  // AUTO3 (5) by a fill.
  if (!record || (record->status & st::kCodeMask) < st::kAuto3) {
    // The returned status, not the requested one, decides the log line, because the table may hold
    // on to DOWNLOADED.
    const std::uint8_t held = SetRequestStatus(engine, n, st::kAuto3);
    if (held == st::kDownloaded)
      engine.log(kDarkRed, format("Error. File %lX already downloaded.", ul(n)));
    else
      engine.log(kBlack, format("File %lX set for AUTO", ul(n)));
  }
  requests.requestFile(engine, n);
}

// ---- File Information ----

std::optional<FileInformationView> fileInformationView(Engine& engine, int slot) {
  if (slot < 0 || slot >= static_cast<int>(kSlotCount)) return std::nullopt;
  const ReceptionSlot& s = engine.broadcast.files.downloads[static_cast<std::size_t>(slot)];
  if (s.fileNumber == 0) return std::nullopt;
  FileInformationView v;
  v.fileNumber = s.fileNumber;
  v.fileNumberText = hexText(s.fileNumber);
  v.fileSize = format("%lu", ul(s.fileSize));
  v.percent = format("%d", static_cast<int>(s.percent));
  v.holes = format("%d", static_cast<int>(s.holes.size()));
  // Codes 5 to 8 share the Auto button, and 9 and 10 share Priority. Other codes, such as 0, leave
  // statusButton at 0.
  const std::uint8_t code = statusOf(engine, s.fileNumber);
  if (code == st::kNever) v.statusButton = kInfoNever;
  else if (code == st::kGrab) v.statusButton = kInfoGrab;
  else if (code >= st::kAuto3 && code <= st::kAuto) v.statusButton = kInfoAuto;
  else if (code == st::kPriority || code == st::kMine) v.statusButton = kInfoPriority;
  return v;
}

FileInformationOutcome applyFileInformation(Engine& engine, int slot, std::uint32_t fileNumber, int statusButton,
                                            bool immediateFill, FillRequests& requests) {
  if (slot < 0 || slot >= static_cast<int>(kSlotCount) || fileNumber == 0) return FileInformationOutcome::SlotClosed;
  ReceptionSlot& s = engine.broadcast.files.downloads[static_cast<std::size_t>(slot)];
  // The slot may have been given to another file since the dialog opened; the number check keeps
  // the choice from landing on that file.
  if (s.fileNumber != fileNumber) return FileInformationOutcome::SlotClosed;

  if (immediateFill) requests.requestFile(engine, fileNumber);
  // Read after the immediate request, so the comparisons below see the status as the request left
  // it.
  const std::uint8_t code = statusOf(engine, fileNumber);
  switch (statusButton) {
    case kInfoPriority:
      // MINE shows as Priority in the view, so pressing OK without a change must not turn 10 into
      // 9.
      if (code != st::kPriority && code != st::kMine) SetRequestStatus(engine, fileNumber, st::kPriority);
      break;
    case kInfoAuto:
      // A file at AUTO3 (5) also shows as Auto and keeps its 5; a file at 4 or 9 goes to 8.
      if (code < st::kAuto3 || code > st::kAuto) SetRequestStatus(engine, fileNumber, st::kAuto);
      break;
    case kInfoGrab:
      // A file without a record reads as GRAB here, so choosing Grab for it writes nothing.
      if (code != st::kGrab) SetRequestStatus(engine, fileNumber, st::kGrab);
      break;
    case kInfoNever: {
      SetRequestStatus(engine, fileNumber, st::kNever);
      // The request above may have moved the download to another slot.
      for (ReceptionSlot& other : engine.broadcast.files.downloads) {
        if (other.fileNumber != fileNumber) continue;
        // The pane index is the distance from the start of the array: the third slot gives 2. It
        // can differ from the slot the dialog was opened on.
        const int index = static_cast<int>(&other - engine.broadcast.files.downloads.data());
        other.act.reset();
        other = ReceptionSlot{};
        engine.sink.slotPane(index, "");
      }
      // With an error code, remove does not throw, and a file that does not exist is no error. The
      // slots are emptied first, so none still names the download when its files go.
      std::error_code ec;
      std::filesystem::remove(satelliteFile(downloadFileName(fileNumber, "ACT")), ec);
      std::filesystem::remove(satelliteFile(downloadFileName(fileNumber, "HOL")), ec);
      engine.log(kBlack, format("File %lX deleted", ul(fileNumber)));
      break;
    }
    default:
      break;
  }
  return FileInformationOutcome::Applied;
}

std::vector<std::pair<int, std::string>> decodeFileInformationTexts(const std::vector<std::uint8_t>& payload) {
  std::vector<std::pair<int, std::string>> out;
  std::size_t i = 0;
  while (i + 3 <= payload.size()) {
    // The bytes 0x78 0x00 give 120. The loop condition has made sure that the id and the length
    // byte are present.
    const int id = payload[i] | (payload[i + 1] << 8);
    const std::size_t n = payload[i + 2];
    if (i + 3 + n > payload.size()) break;
    // Entries with other ids are dropped, but their length still counts below, so the next entry
    // is read from the right place.
    if (id == 101 || (id >= 120 && id <= 123))
      out.emplace_back(id, std::string(reinterpret_cast<const char*>(payload.data() + i + 3), n));
    i += 3 + n;
  }
  return out;
}

// ---- Set State ----

std::optional<DirectoryLine> parseDirectoryLine(std::string_view line) {
  // Columns count from 0: number 0 to 7, 'T' at 11, its name 13 to 22, 'F' at 24, its name 26 to
  // 35, title from 37. The size test comes first so that both index reads stay in range. An
  // eleven-character "to" name would put a space at column 24, and the line is refused.
  if (line.size() <= 24 || line[11] != 'T' || line[24] != 'F') return std::nullopt;
  const auto number = hexNumber(line.substr(0, 8));
  if (!number || *number == 0) return std::nullopt;
  DirectoryLine d;
  d.fileNumber = *number;
  auto field = [&](std::size_t from, std::size_t count) {
    // substr throws when its start lies past the end, as column 26 does in a line of 25
    // characters; such a field becomes empty. A count that runs past the end is just cut.
    return from < line.size() ? trimRight(line.substr(from, count)) : std::string();
  };
  d.to = field(13, 10);
  d.from = field(26, 10);
  // The title has no fixed width, so its trailing spaces are kept.
  d.title = line.size() > 37 ? std::string(line.substr(37)) : std::string();
  return d;
}

std::string setStateTitle(std::uint32_t fileNumber) { return format("File %lX", ul(fileNumber)); }

int setStatePreset(Engine& engine, std::uint32_t fileNumber) {
  // AUTO matches exactly here, unlike in fileInformationView: a file at AUTO3 (5) gets no preset.
  switch (statusOf(engine, fileNumber)) {
    case st::kNever: return kStateNever;
    case st::kGrab: return kStateGrab;
    case st::kAuto: return kStateAuto;
    case st::kPriority:
    case st::kMine: return kStatePriority;
    default: return 0;
  }
}

void applySetState(Engine& engine, std::uint32_t fileNumber, int statusButton) {
  // Stays in force when no button is checked, so OK then writes kNone. The write below has no test
  // of the current status, so Priority is also requested for a file at MINE.
  std::uint8_t code = st::kNone;
  switch (statusButton) {
    case kStatePriority: code = st::kPriority; break;
    case kStateAuto: code = st::kAuto; break;
    case kStateGrab: code = st::kGrab; break;
    case kStateNever: code = st::kNever; break;
    default: break;
  }
  SetRequestStatus(engine, fileNumber, code);
}

}  // namespace corvan::engine::dialogs
