// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/file_reception.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <corvan/platform/paths.h>
#include <corvan/shared/atomic_file.h>
#include <corvan/shared/pfh.h>

#include "broadcast/checkpoint.h"
#include "broadcast/fill_policy_link.h"
#include "broadcast/hole_files.h"
#include "broadcast/modern_reception.h"
#include "broadcast/outside_programs.h"
#include "broadcast/request_table.h"
#include "config/protocol_dialect.h"
#include "config/sound.h"
#include "core/engine.h"

namespace corvan::engine {

namespace rs = shared::request_status;

namespace {

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

unsigned long ul(std::uint32_t v) { return static_cast<unsigned long>(v); }

FillPolicyLink& fillPolicy(Engine& engine) {
  static FillPolicyLink none;
  return engine.broadcast.fillPolicy ? *engine.broadcast.fillPolicy : none;
}

ReceptionSlot& slotAt(Engine& engine, int i) { return engine.broadcast.files.downloads[static_cast<std::size_t>(i)]; }

void freeSlot(Engine& engine, int i) {
  // The File Information dialog lets go of a slot that is freed.
  if (engine.broadcast.files.dialogSlot == i) engine.broadcast.files.dialogSlot = -1;
  ReceptionSlot& s = slotAt(engine, i);
  s.act.reset();
  s = ReceptionSlot{};
  engine.sink.slotPane(i, "");
}

std::uint16_t percentOf(const ReceptionSlot& s) {
  if (s.fileSize == 0) return s.percent;
  const std::uint64_t p = static_cast<std::uint64_t>(s.bytesReceived) * 100 / s.fileSize;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(p, 100));
}

void showPane(Engine& engine, int i) { engine.sink.slotPane(i, slotPaneText(slotAt(engine, i))); }

// The file's status code in the table; none without a record (or a table).
std::uint8_t requestCode(Engine& engine, std::uint32_t fileNumber) {
  const auto record = lookupRequest(engine, fileNumber);
  return record ? record->status & rs::kCodeMask : rs::kNone;
}

// Whether a file of that status code may be taken. A record without a status
// (a gateway file whose parts for us were pre-loaded) counts as no record: GRAB.
bool statusAllowsTaking(const Engine& engine, std::uint8_t code) {
  if (code == rs::kNone) return engine.settings.grabAll;
  if (code <= rs::kDownloaded) return false;
  if (code == rs::kGrab) return engine.settings.grabAll;
  return true;
}

void evictSlot(Engine& engine, int i);

// Seconds before a full disk that let a write through is said again.
constexpr std::uint32_t kDiskFailureRepeatSeconds = 600;

// One red line when downloads cannot be written (a full or failing disk),
// not one a frame; the next only after a write has succeeded again and
// kDiskFailureRepeatSeconds have passed. What is `doing` the file: "writing"
// its data, "saving" its hole list.
void reportDownloadFailure(Engine& engine, const char* doing, std::uint32_t fileNumber, int error) {
  FileReceptionState& f = engine.broadcast.files;
  const bool saidLately = f.diskFailureSaidAt != 0 && engine.now() - f.diskFailureSaidAt < kDiskFailureRepeatSeconds;
  const bool say = !f.diskFailing && !saidLately;
  f.diskFailing = true;
  if (!say) return;
  f.diskFailureSaidAt = engine.now();
  std::error_code ec;
  engine.log(kRed, format("Disk error %s file %lX in %s: %s", doing, ul(fileNumber),
                          std::filesystem::current_path(ec).c_str(), std::strerror(error)));
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, std::uint32_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// "%lX.DL", else "%lX.DL1" (and on, never over an existing download). The
// link refuses a taken name, so nothing is ever overwritten. nullopt when
// the rename failed; `allTaken` then tells a name clash from a disk error.
std::optional<std::string> renameToDownload(std::uint32_t fileNumber, bool& allTaken) {
  allTaken = false;
  const auto act = satelliteFile(downloadFileName(fileNumber, "ACT"));
  const std::string base = downloadFileName(fileNumber, "DL");
  for (int n = 0; n < 10; ++n) {
    const std::string name = n == 0 ? base : base + std::to_string(n);
    if (platform::findNoCase(".", name)) continue;
    if (::link(act.c_str(), name.c_str()) == 0) {
      ::unlink(act.c_str());
      return name;
    }
    if (errno == EEXIST) continue;
    // A file system without links: the name was free a moment ago.
    if (std::rename(act.c_str(), name.c_str()) == 0) return name;
    return std::nullopt;
  }
  allTaken = true;
  return std::nullopt;
}

// Whether a finished download of the file is on disk ("%lX.DL", any case).
bool downloadOnDisk(std::uint32_t fileNumber) {
  return platform::findNoCase(".", downloadFileName(fileNumber, "DL")).has_value();
}

// Whether the table asks for each file it holds (a status other than none
// and GRAB), by file number, sorted; of a number held twice the first record
// decides, as for lookupRequestRecord. Read in one pass, so that counting
// the files on disk costs one walk of the table, not one for each file.
std::vector<std::pair<std::uint32_t, bool>> askedFiles(Engine& engine) {
  std::vector<std::pair<std::uint32_t, bool>> asked;
  withRequestTable(engine, [&](std::span<std::uint8_t> table) {
    const std::size_t n = shared::requestRecordCount(table);
    asked.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const shared::RequestRecord r = shared::readRequestRecord(table, i);
      const std::uint8_t code = r.status & rs::kCodeMask;
      if (r.fileNumber != 0) asked.emplace_back(r.fileNumber, code != rs::kNone && code != rs::kGrab);
    }
  });
  const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(asked.begin(), asked.end(), byNumber);
  asked.erase(std::unique(asked.begin(), asked.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              asked.end());
  return asked;
}

// Downloads of files nobody asked for (no record, or GRAB) that wait on
// disk: their .ACT files, counted up to the cap.
bool unaskedPartialsAtCap(Engine& engine) {
  const int cap = engine.settings.maxPartialFiles;
  if (cap <= 0) return false;
  const auto asked = askedFiles(engine);
  const auto isAsked = [&](std::uint32_t number) {
    const auto it = std::lower_bound(asked.begin(), asked.end(), number,
                                     [](const auto& entry, std::uint32_t n) { return entry.first < n; });
    return it != asked.end() && it->first == number && it->second;
  };
  int count = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() < 5 || name.size() > 12) continue;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext != ".ACT") continue;
    std::uint32_t number = 0;
    const auto [ptr, err] = std::from_chars(name.data(), name.data() + name.size() - 4, number, 16);
    if (err != std::errc{} || ptr != name.data() + name.size() - 4) continue;
    if (!isAsked(number) && ++count >= cap) return true;
  }
  return false;
}

// Whether a finished file fails a checksum its header carries.
bool checksumFails(const std::filesystem::path& file) {
  const auto bytes = shared::readWholeFile(file);
  if (!bytes) return false;
  const shared::PfhFileCheck c = shared::checkPfhFile(*bytes);
  return c.isPfh && ((c.hasHeaderChecksum && !c.headerChecksumOk) || (c.hasBodyChecksum && !c.bodyChecksumOk));
}

std::string checksumText(const std::string& fileName, Colour& colour) {
  const auto bytes = shared::readWholeFile(fileName);
  if (!bytes) return " (unreadable)";
  const shared::PfhFileCheck c = shared::checkPfhFile(*bytes);
  if (!c.isPfh) return " (no file header)";
  if (!c.hasHeaderChecksum && !c.hasBodyChecksum) return " (no checksums)";
  const bool ok = (!c.hasHeaderChecksum || c.headerChecksumOk) && (!c.hasBodyChecksum || c.bodyChecksumOk);
  if (ok) return " (checksums OK)";
  colour = kRed;
  return " (CHECKSUM ERROR)";
}

void finishFile(Engine& engine, int i) {
  ReceptionSlot& s = slotAt(engine, i);
  const std::uint32_t fileNumber = s.fileNumber;
  const std::uint32_t size = s.fileSize;
  if (s.act) {
    // Pieces that came before the header said the size may lie beyond it.
    [[maybe_unused]] const bool cut = size > 0 && ::ftruncate(s.act.get(), static_cast<off_t>(size)) == 0;
    shared::syncToDisk(s.act.get());
  }
  s.act.reset();
  const auto actPath = satelliteFile(downloadFileName(fileNumber, "ACT"));
  // A file that fails its own checksum is fetched once more before it is
  // kept: a piece may have been damaged on its way (or forged).
  const bool bad = checksumFails(actPath);
  if (bad && engine.broadcast.files.checksumRetried.insert(fileNumber).second) {
    std::error_code ec;
    std::filesystem::remove(actPath, ec);
    std::filesystem::remove(satelliteFile(downloadFileName(fileNumber, "HOL")), ec);
    engine.log(kRed, format("File %lX failed its checksum: it is fetched again", ul(fileNumber)));
    freeSlot(engine, i);
    return;
  }
  // Failed a second time: kept for the operator and reported, but not
  // counted as downloaded.
  PlayEventSound(engine, kSoundNewDownload);
  SetRequestStatus(engine, fileNumber, bad ? rs::kError : rs::kDownloaded);
  // On record before the rename: a crash in between leaves a finished .ACT
  // marked DOWNLOADED, which the next session completes
  // (finishInterruptedDownloads), rather than a .DL whose status still asks
  // for the file, which the next session would fetch again.
  if (engine.broadcast.checkpointOnCompletion) saveRequestTable(engine);

  bool allTaken = false;
  const auto dl = renameToDownload(fileNumber, allTaken);
  std::error_code ec;
  std::filesystem::remove(satelliteFile(downloadFileName(fileNumber, "HOL")), ec);
  if (dl) {
    Colour colour = kBlack;
    const std::string check = checksumText(*dl, colour);
    engine.log(colour, format("File %lX downloaded", ul(fileNumber)) + check);
  } else if (allTaken) {
    engine.log(kRed, format("File %lX is complete, but %lX.DL to %lX.DL9 are all taken: it stays %lX.ACT",
                            ul(fileNumber), ul(fileNumber), ul(fileNumber), ul(fileNumber)));
  } else {
    engine.log(kRed, format("Disk error writing file %lX", ul(fileNumber)));
  }
  fillPolicy(engine).onFileDownloaded(engine, fileNumber);
  freeSlot(engine, i);
  // A finished file is on record at once, so a crash never asks for it again.
  if (engine.broadcast.checkpointOnCompletion) checkpointReception(engine);
  if (dl && engine.settings.runPostie &&
      size <= static_cast<std::uint32_t>(std::max(engine.settings.processThreshold, 0)))
    engine.host.startProgram(postieCommandLine(engine.core.satelliteName, *dl), StartShow::Minimized);
}

// Learns the size from the header bytes when this frame continues the scan.
// True when that completed the file.
bool scanHeader(ReceptionSlot& s, std::uint32_t offset, std::span<const std::uint8_t> bytes) {
  if (!s.scan.running() || offset != s.scan.nextOffset) return false;
  const auto size = shared::feedFileSizeScan(s.scan, offset, bytes);
  if (!size) return false;
  s.fileSize = *size;
  s.sizeKnown = true;
  s.holes.truncate(*size);
  return s.holes.empty();
}

// Whether marking [start, end) held would cut one hole in two.
bool splitsAHole(const HoleList& holes, std::uint32_t start, std::uint64_t end) {
  const std::size_t i = holes.firstOverlap(start, end);
  return i != HoleList::npos && holes[i].start < start && end < holes[i].end;
}

// Applies one frame to slot i. True when the file is complete.
bool applyFrame(Engine& engine, int i, std::uint8_t flags, std::uint32_t offset, std::span<const std::uint8_t> data,
                std::size_t length) {
  ReceptionSlot& s = slotAt(engine, i);
  if (!s.act || s.holes.empty()) {
    saveSlot(engine, i);
    return false;
  }
  s.lastHeard = engine.now();
  if (offset >= kMaxFileOffset) return false;
  std::size_t L = length;
  if (s.holes.firstOverlap(offset, static_cast<std::uint64_t>(offset) + L) == HoleList::npos) return false;
  engine.broadcast.files.fileDataTotal += static_cast<std::uint32_t>(L);
  std::span<const std::uint8_t> bytes = data.subspan(9, L);
  if (flags & 0x01) {
    // The length field counts in eighths; data it claims beyond the frame is refused.
    if (data.size() < 13) return false;
    L = static_cast<std::size_t>(data[9] | data[10] << 8) >> 3;
    if (11 + L > data.size() - 2) return false;
    bytes = data.subspan(11, L);
  }
  if (!(flags & 0x02)) return false;
  // Nothing beyond the size the file's header declared (or beyond the
  // largest file) is kept: such bytes belong to no file.
  const std::uint32_t limit = s.sizeKnown && s.fileSize > 0 ? s.fileSize : kMaxFileOffset;
  if (offset >= limit) return false;
  if (static_cast<std::uint64_t>(offset) + L > limit) {
    L = limit - offset;
    bytes = bytes.first(L);
  }
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + L;

  if (s.holes.size() >= kMaxSlotHoles && splitsAHole(s.holes, offset, end)) {
    if (!s.holeCapLogged) {
      s.holeCapLogged = true;
      engine.log(kRed, format("File %lX has more than %d holes: pieces inside a hole are dropped", ul(s.fileNumber),
                              static_cast<int>(kMaxSlotHoles)));
    }
    return false;
  }
  if (!writeAll(s.act.get(), bytes.data(), bytes.size(), offset)) {
    reportDownloadFailure(engine, "writing", s.fileNumber, errno);
    return false;  // the holes stay: nothing is claimed that did not reach the disk
  }
  engine.broadcast.files.diskFailing = false;
  s.bytesReceived += static_cast<std::uint32_t>(L);

  const std::size_t holesBefore = s.holes.size();
  const std::uint16_t percentBefore = s.percent;
  if (flags & 0x20) {
    s.fileSize = static_cast<std::uint32_t>(end);
    s.holes.truncate(static_cast<std::uint32_t>(end));
  }
  s.holes.markHeld(offset, end);
  if (s.holes.empty()) return true;
  if (scanHeader(s, offset, bytes)) return true;
  s.percent = percentOf(s);
  if (s.holes.size() != holesBefore || s.percent != percentBefore) showPane(engine, i);
  return false;
}

}  // namespace

std::string slotPaneText(const ReceptionSlot& s) {
  return format("%8lX %3d %3d %6ld", ul(s.fileNumber), static_cast<int>(s.holes.size()), static_cast<int>(s.percent),
                static_cast<long>(s.fileSize));
}

std::optional<int> findSlot(const Engine& engine, std::uint32_t fileNumber) {
  if (fileNumber == 0) return std::nullopt;
  const auto& all = engine.broadcast.files.downloads;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].fileNumber == fileNumber) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<int> openSlot(Engine& engine, std::uint32_t fileNumber) {
  if (fileNumber == 0) return std::nullopt;
  const std::uint8_t code = requestCode(engine, fileNumber);
  if (!statusAllowsTaking(engine, code)) return std::nullopt;
  const bool unasked = code == rs::kNone || code == rs::kGrab;
  // Complete on disk already and not asked for again (its record lost to a
  // full table, say): never fetched again, and the table learns it. A file
  // marked wanted anew is fetched, and lands beside the old one.
  if (unasked && downloadOnDisk(fileNumber)) {
    SetRequestStatus(engine, fileNumber, rs::kDownloaded);
    return std::nullopt;
  }
  const std::string actName = downloadFileName(fileNumber, "ACT");
  const auto foundAct = platform::findNoCase(".", actName);
  const std::filesystem::path actPath = foundAct ? *foundAct : std::filesystem::path(".") / actName;
  if (!foundAct) {
    if (unasked && unaskedPartialsAtCap(engine)) {
      if (!engine.broadcast.files.partialCapLogged) {
        engine.broadcast.files.partialCapLogged = true;
        engine.log(kRed, format("%d partial files nobody asked for wait on disk: no more are started",
                                engine.settings.maxPartialFiles));
      }
      return std::nullopt;
    }
  }
  auto& all = engine.broadcast.files.downloads;
  int chosen = -1;
  for (std::size_t i = 0; i < all.size() && chosen < 0; ++i)
    if (all[i].fileNumber == 0) chosen = static_cast<int>(i);
  if (chosen < 0) {
    chosen = 0;
    for (std::size_t i = 1; i < all.size(); ++i)
      if (all[i].lastHeard < all[static_cast<std::size_t>(chosen)].lastHeard) chosen = static_cast<int>(i);
    evictSlot(engine, chosen);
  }

  int fd = ::open(actPath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = ::open(actPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    freeSlot(engine, chosen);
    reportDownloadFailure(engine, "writing", fileNumber, error);
    return std::nullopt;
  }
  struct stat st {};
  const std::uint64_t actSize = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;

  ReceptionSlot& s = slotAt(engine, chosen);
  s = ReceptionSlot{};
  s.act.reset(fd);
  s.fileNumber = fileNumber;
  s.lastHeard = engine.now();

  std::optional<FileHoleRecord> saved;
  if (auto holPath = platform::findNoCase(".", downloadFileName(fileNumber, "HOL")))
    if (auto bytes = shared::readWholeFile(*holPath)) {
      saved = decodeFileHoles(*bytes);
      if (saved && saved->truncated) engine.log(kRed, format("Error reading %lX.HOL", ul(fileNumber)));
    }
  std::vector<Hole> holes;
  if (saved) holes = normaliseHoles(std::move(saved->holes));
  if (!holes.empty()) {
    s.fileSize = saved->fileSize;
    s.sizeKnown = saved->sizeKnown;
    s.holes.assign(std::move(holes));
    // Bytes past the end of the .ACT (lost or cut short) cannot be held,
    // whatever the list says.
    // A list cut short lost its tail, and a file of unknown size must end in
    // an open hole: whatever the list does not cover there is missing.
    if (saved->truncated || s.fileSize == 0)
      s.holes.addMissing(s.holes.back().end, s.fileSize != 0 ? s.fileSize : kOpenEnd);
    if (actSize < kOpenEnd)
      s.holes.addMissing(static_cast<std::uint32_t>(actSize), std::max(s.fileSize, s.holes.back().end));
    s.bytesReceived = s.holes.heldBytes(s.fileSize);
    if (s.sizeKnown) s.scan.phase = shared::SizeScanPhase::SizeKnown;
    s.percent = percentOf(s);
  } else {
    // No usable list: start the file afresh.
    s.holes.assign({{0, kOpenEnd}});
  }
  showPane(engine, chosen);
  return chosen;
}

namespace {
bool storeHoles(const ReceptionSlot& s) {
  std::vector<Hole> holes = s.holes.holes();
  limitHoleCount(holes, kMaxFileHoles);
  const auto path = satelliteFile(downloadFileName(s.fileNumber, "HOL"));
  return shared::writeFileAtomically(path, encodeFileHoles(s.sizeKnown, s.fileSize, holes));
}

// Closes the slot's download and writes its hole list; false when the list
// could not be written (errno says why).
bool closeDownload(Engine& engine, ReceptionSlot& s) {
  if (s.fileNumber == 0) return true;
  // The data reaches the disk before the list that claims it.
  if (s.act) shared::syncToDisk(s.act.get());
  s.act.reset();
  if (s.holes.empty()) return true;
  if (!storeHoles(s)) return false;
  engine.log(kBlack, format("Saving file %lX", ul(s.fileNumber)));
  return true;
}

// A slot given up for a newer file mid-pass: as saveSlot, but a failure on
// a full disk is said once, with the others.
void evictSlot(Engine& engine, int i) {
  ReceptionSlot& s = slotAt(engine, i);
  if (!closeDownload(engine, s)) {
    reportDownloadFailure(engine, "saving", s.fileNumber, errno);
    engine.broadcast.stateUnsaved = true;
  }
  freeSlot(engine, i);
}
}  // namespace

void saveSlot(Engine& engine, int i) {
  ReceptionSlot& s = slotAt(engine, i);
  if (!closeDownload(engine, s)) {
    engine.log(kRed, format("Error saving file %lX", ul(s.fileNumber)));
    engine.broadcast.stateUnsaved = true;
  }
  freeSlot(engine, i);
}

bool writeSlotHoles(Engine& engine, int i) {
  const ReceptionSlot& s = slotAt(engine, i);
  if (s.fileNumber == 0 || s.holes.empty()) return true;
  if (s.act) shared::syncToDisk(s.act.get());
  return storeHoles(s);
}

void saveAllSlots(Engine& engine) {
  for (int i = 0; i < static_cast<int>(kSlotCount); ++i)
    if (slotAt(engine, i).fileNumber != 0) saveSlot(engine, i);
  // Pieces heard while the disk refused them are fetched again, but this
  // session ends short of them.
  if (engine.broadcast.files.diskFailing) engine.broadcast.stateUnsaved = true;
}

void resetSlots(Engine& engine) {
  FileReceptionState& f = engine.broadcast.files;
  for (int i = 0; i < static_cast<int>(kSlotCount); ++i)
    if (f.downloads[static_cast<std::size_t>(i)].fileNumber != 0) freeSlot(engine, i);
  f.heardIndex = 0;
  f.lastFileHeard = 0;
  f.diskFailing = false;
  f.diskFailureSaidAt = 0;
  f.partialCapLogged = false;
}

void onFileFrame(Engine& engine, std::span<const std::uint8_t> data, std::uint16_t length) {
  FileReceptionState& f = engine.broadcast.files;
  f.fileBytes += length;
  engine.sink.status(StatusPane::FileBytes, format("F:%lu", ul(f.fileBytes)));
  if (length < 10) return;
  const std::size_t L = length - 10u;
  if (data.size() < 9 + L) return;

  const bool modern = isModernProtocol(engine);
  const std::uint8_t flags = modern ? modernFileFlags(data[0]) : data[0];
  const std::uint32_t fileNumber = get32(data, 1);
  const std::uint8_t fileType = data[5];
  const std::uint32_t offset =
      static_cast<std::uint32_t>(data[6]) | static_cast<std::uint32_t>(data[7]) << 8 | static_cast<std::uint32_t>(data[8]) << 16;

  if (fileNumber != f.lastFileHeard) {
    if (engine.pool.via.empty())
      engine.log(kBlack, format("File %lX heard", ul(fileNumber)));
    else
      engine.log(kBlack, format("File %lX heard via %s", ul(fileNumber), engine.pool.via.c_str()));
    f.lastFileHeard = fileNumber;
    f.heardRing[f.heardIndex] = fileNumber;
    f.heardIndex = (f.heardIndex + 1) % kHeardRingSize;
    fillPolicy(engine).onFileHeard(engine, fileNumber);
  }

  auto slot = findSlot(engine, fileNumber);
  if (!slot) {
    // The modern servers' file-type byte means nothing: nothing to block by.
    if (engine.settings.blockBbsFiles && !modern && (fileType == 1 || fileType == 2 || fileType == 18)) return;
    slot = openSlot(engine, fileNumber);
    if (!slot) return;
  }
  if (applyFrame(engine, *slot, flags, offset, data, L)) finishFile(engine, *slot);
}

int finishInterruptedDownloads(Engine& engine) {
  std::vector<std::pair<std::uint32_t, std::string>> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = e.path().filename().string();
    const auto dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8 || name.size() != dot + 4) continue;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension != "ACT") continue;
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dot, number, 16);
    const bool hex = error == std::errc() && end == name.data() + dot;
    if (hex && number != 0) found.emplace_back(number, name);
  }
  int finished = 0;
  for (const auto& [number, name] : found) {
    const auto record = lookupRequest(engine, number);
    if (!record || (record->status & 0x0F) != rs::kDownloaded) continue;
    // Only a file that proves itself whole: its header's size and checksums.
    const auto bytes = shared::readWholeFile(name);
    if (!bytes) continue;
    const shared::PfhFileCheck c = shared::checkPfhFile(*bytes);
    const bool whole = c.isPfh && c.fileSizeOk && (c.hasHeaderChecksum || c.hasBodyChecksum) &&
                       (!c.hasHeaderChecksum || c.headerChecksumOk) && (!c.hasBodyChecksum || c.bodyChecksumOk);
    if (!whole) continue;
    bool allTaken = false;
    const auto dl = renameToDownload(number, allTaken);
    if (!dl) continue;
    std::filesystem::remove(satelliteFile(downloadFileName(number, "HOL")), ec);
    Colour colour = kBlack;
    const std::string check = checksumText(*dl, colour);
    engine.log(colour, format("File %lX downloaded", ul(number)) + check);
    ++finished;
  }
  return finished;
}

}  // namespace corvan::engine
