// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/directory.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include <corvan/shared/atomic_file.h>
#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/messages.h>

#include "broadcast/file_reception.h"
#include "broadcast/fill_policy_link.h"
#include "broadcast/hole_files.h"
#include "broadcast/modern_reception.h"
#include "broadcast/program_bus.h"
#include "broadcast/request_table.h"
#include "config/equations.h"
#include "config/protocol_dialect.h"
#include "core/engine.h"

namespace corvan::engine {

namespace {

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

FillPolicyLink& fillPolicy(Engine& engine) {
  static FillPolicyLink none;
  return engine.broadcast.fillPolicy ? *engine.broadcast.fillPolicy : none;
}

std::string storeName(std::uint32_t number) { return format("TAVO%04u.PFH", number); }

// Entries a session remembers as stored; past this the memory starts afresh
// (a repeat then costs one more copy in the store, never unbounded memory).
constexpr std::size_t kMaxRememberedEntries = 65536;

void showHoleCount(Engine& engine) {
  const std::size_t n = engine.broadcast.directory.holes.size();
  engine.sink.status(StatusPane::Directory, n == 1 ? std::string("DIR Old") : format("DIR %d holes", static_cast<int>(n)));
}

// The number of the highest "TAVO*.PFH" (case ignored), 0 when none.
std::uint32_t highestStoreNumber() {
  std::uint32_t best = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() < 8) continue;
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.compare(0, 4, "TAVO") != 0 || upper.compare(upper.size() - 4, 4, ".PFH") != 0) continue;
    const auto n = static_cast<std::uint32_t>(std::strtoul(upper.c_str() + 4, nullptr, 10));
    best = std::max(best, n);
  }
  return best;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

std::string upperCopy(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// One red line when the store cannot be written (not one a frame); the
// next one only after a write has succeeded again.
void reportStoreFailure(Engine& engine, const char* doing, int error) {
  DirectoryState& d = engine.broadcast.directory;
  if (d.storeFailing) return;
  d.storeFailing = true;
  std::error_code ec;
  engine.log(kRed, format("Disk error %s %s in %s: %s", doing, storeName(d.storeNumber).c_str(),
                          std::filesystem::current_path(ec).c_str(), std::strerror(error)));
}

// The store is written unbuffered, one entry a write: a failed write leaves
// nothing behind in a buffer to reach the file later.
UniqueFile openStore(std::uint32_t number, const char* mode) {
  UniqueFile f(std::fopen(satelliteFile(storeName(number)).c_str(), mode));
  if (f) std::setvbuf(f.get(), nullptr, _IONBF, 0);
  return f;
}

std::uint64_t entryKey(std::uint32_t fileNumber, std::span<const std::uint8_t> header) {
  std::uint32_t sum = 2166136261u;  // FNV-1a
  for (const std::uint8_t b : header) sum = (sum ^ b) * 16777619u;
  return (static_cast<std::uint64_t>(fileNumber) << 32) | sum;
}

// Appends one whole entry, or nothing: a write that fails half way is cut
// back, so the store never holds half an entry. False when the entry is not
// on disk; its span then stays a hole and the entry is heard again later.
bool appendToStore(Engine& engine, std::span<const std::uint8_t> header) {
  DirectoryState& d = engine.broadcast.directory;
  if (!d.store) {
    d.store = openStore(d.storeNumber, "ab+");
    if (!d.store) {
      reportStoreFailure(engine, "opening", errno);
      return false;
    }
    std::fseek(d.store.get(), 0, SEEK_END);
    const long size = std::ftell(d.store.get());
    d.storeSize = size > 0 ? static_cast<std::uint32_t>(size) : 0;
  }
  std::FILE* f = d.store.get();
  if (std::fwrite(header.data(), 1, header.size(), f) != header.size() || std::fflush(f) != 0) {
    const int error = errno;
    std::clearerr(f);
    if (::ftruncate(::fileno(f), static_cast<off_t>(d.storeSize)) != 0) d.store.reset();
    reportStoreFailure(engine, "writing", error);
    return false;
  }
  d.storeFailing = false;
  d.storeSize += static_cast<std::uint32_t>(header.size());
  d.storeTotal += static_cast<std::uint32_t>(header.size());
  if (d.storeSize <= kStoreRollOver) return true;
  flushDirectoryStore(engine);
  d.store.reset();
  ++d.storeNumber;
  d.store = openStore(d.storeNumber, "wb");
  d.storeSize = 0;
  if (!d.store) reportStoreFailure(engine, "opening", errno);  // tried again at the next entry
  return true;
}

// Narrows hole i by the entry's span [tOld, tEnd).
void updateHole(Engine& engine, std::size_t i, std::uint32_t tOld, std::uint32_t tEnd) {
  DirectoryState& d = engine.broadcast.directory;
  Hole& h = d.holes[i];
  if (tOld <= h.start && h.end <= tEnd) {
    d.holes.erase(i);
    if (d.holes.size() == 1 && d.newestSeen)
      markDirectoryUpToDate(engine);
    else
      showHoleCount(engine);
  } else if (h.start >= tOld) {
    h.start = tEnd;
  } else if (h.end <= tEnd) {
    h.end = tOld;
  } else if (d.holes.size() >= kMaxDirectoryHoles) {
    // The saved list counts its holes in 16 bits, and a hostile stream of
    // scattered spans must not grow the list without bound: the hole stays
    // whole and the entry is heard again later.
    if (!d.holeCapLogged) {
      d.holeCapLogged = true;
      engine.log(kRed, format("Directory has %d holes: entries inside a hole are not marked",
                              static_cast<int>(kMaxDirectoryHoles)));
    }
  } else {
    const Hole back{tEnd, h.end};
    h.end = tOld;
    d.holes.insertAfter(i, back);
    showHoleCount(engine);
  }
}

}  // namespace

void openDirectory(Engine& engine) {
  DirectoryState& d = engine.broadcast.directory;
  d.store.reset();
  d.holes.clear();
  d.assemblyFile = 0;
  d.assembled = 0;
  d.newestSeen = false;
  d.holeCapLogged = false;

  d.storeFailing = false;
  d.storedEntries.clear();
  d.storeNumber = highestStoreNumber();
  d.store = openStore(d.storeNumber, "ab+");
  if (!d.store) {
    const int error = errno;
    std::error_code ec;
    engine.log(kRed, format("Unable to open the directory store %s in %s: %s", storeName(d.storeNumber).c_str(),
                            std::filesystem::current_path(ec).c_str(), std::strerror(error)));
    engine.broadcast.stateUnsaved = true;  // nothing of this pass's directory can be kept
    return;
  }
  std::fseek(d.store.get(), 0, SEEK_END);
  const long size = std::ftell(d.store.get());
  d.storeSize = size > 0 ? static_cast<std::uint32_t>(size) : 0;

  if (auto bytes = shared::readWholeFile(satelliteFile("TAVO.DHL"))) {
    // An untrusted list is put in order first; the last hole always runs to the end.
    std::vector<Hole> holes = normaliseHoles(decodeDirectoryHoles(*bytes).holes);
    if (!holes.empty()) {
      holes.back().end = kOpenEnd;
      d.holes.assign(std::move(holes));
      showHoleCount(engine);
      return;
    }
  }
  d.holes.assign({{engine.now() - kDefaultHoleAge, kOpenEnd}});
  showHoleCount(engine);
}

void onDirectoryFrame(Engine& engine, std::span<const std::uint8_t> data, std::uint16_t length) {
  DirectoryState& d = engine.broadcast.directory;
  if (length < 18) return;
  const std::size_t L = length - 18u;
  if (data.size() < 17 + L) return;
  const std::uint8_t flags = data[0];
  if ((flags & 0x03) != 0) return;

  d.dirBytes += static_cast<std::uint32_t>(L);
  engine.sink.status(StatusPane::DirBytes, format("D:%lu", static_cast<unsigned long>(d.dirBytes)));

  const std::uint32_t fileNumber = get32(data, 1);
  const std::uint32_t offset = get32(data, 5);
  const std::uint32_t tOld = get32(data, 9);
  const std::uint32_t tNew = get32(data, 13);
  const auto fragment = data.subspan(17, L);

  if (fileNumber == d.assemblyFile) {
    if (offset != d.assembled) return;
    if (d.assembled + L > DirectoryState::kAssemblySize) {
      engine.log(kRed, "*** Dir Length error. Advise HELPDESK ***");
      return;
    }
  } else {
    if (offset != 0) return;
    if (L > DirectoryState::kAssemblySize) {
      engine.log(kRed, "*** Dir Length error. Advise HELPDESK ***");
      return;
    }
    d.assemblyFile = fileNumber;
    d.assembled = 0;
  }
  std::copy(fragment.begin(), fragment.end(), d.assembly.begin() + d.assembled);
  d.assembled += static_cast<std::uint32_t>(L);

  const bool modern = isModernProtocol(engine);
  const std::span<const std::uint8_t> header(d.assembly.data(), d.assembled);
  if (flags == 0 && !(modern && modernHeaderComplete(header))) return;
  d.assemblyFile = 0;

  if ((flags & 0x40) || (modern && modernHeaderIsNewest(header, tNew))) {
    d.newestSeen = true;
    if (d.holes.size() == 1) markDirectoryUpToDate(engine);
  }

  // A span running backwards, or to the very end of time, can only come from
  // a damaged frame; it would break the list's ordering or its last hole.
  if (tOld > tNew || tNew >= kOpenEnd - 1) return;
  const std::uint32_t tEnd = tNew + 1;
  if (d.holes.firstOverlap(tOld, tEnd) == HoleList::npos) return;

  // Only a valid file header goes into the store: the browser reads the
  // store entry by entry, and a bad one would hide every entry behind it.
  const bool valid = header.size() >= 2 && shared::isPfh(header) && shared::dirEntryFromPfh(header).has_value();
  if (valid) {
    const std::uint64_t key = entryKey(fileNumber, header);
    if (!d.storedEntries.contains(key)) {
      if (!appendToStore(engine, header)) return;
      if (d.storedEntries.size() >= kMaxRememberedEntries) d.storedEntries.clear();
      d.storedEntries.insert(key);
      processNewEntry(engine, header);
    }
  }
  // The entry's handling may have run the fill policy; find the hole afresh.
  const std::size_t i = d.holes.firstOverlap(tOld, tEnd);
  if (i != HoleList::npos) updateHole(engine, i, tOld, tEnd);
}

void processNewEntry(Engine& engine, std::span<const std::uint8_t> header) {
  namespace rs = shared::request_status;
  if (header.size() < 2 || !shared::isPfh(header)) return;
  shared::DirEntryExtras extras;
  const auto entry = shared::dirEntryFromPfh(header, &extras);
  if (!entry) return;

  const std::string own = upperCopy(engine.settings.callsign);
  std::uint8_t status = rs::kGrab;
  Colour colour = kBlack;
  if (contains(entry->destination, "GATEWAY") && entry->fileType == 18) {
    status = gatewayPreload(engine, entry->fileNumber, extras.gateway, entry->fileSize, extras.bodyOffset)
                 ? rs::kNone
                 : rs::kNever;
  } else if (contains(entry->destination, own)) {
    status = rs::kMine;
    colour = kRed;
  } else {
    bool matched = false;
    for (EquationName n : {EquationName::Priority, EquationName::Auto, EquationName::Auto1, EquationName::Auto2,
                           EquationName::Auto3, EquationName::Never}) {
      if (EvaluateEquation(engine, n, *entry)) {
        status = equationStatus(n);
        colour = n == EquationName::Never ? kBlack : kGreen;
        matched = true;
        break;
      }
    }
    if (!matched) status = rs::kGrab;
  }
  if (contains(entry->source, own)) {
    colour = kRed;
    if (engine.settings.dlMine) status = rs::kNever;
  }

  const std::uint8_t held = SetRequestStatus(engine, entry->fileNumber, status);
  const char letter = shared::engineStatusLetter(held);
  if (held >= 5 && held <= 9) colour = kGreen;
  if (held == rs::kMine) colour = kRed;

  if (browserExists(engine)) {
    const auto block = shared::encodeDirEntryBlock(*entry);
    engine.broadcast.bus->post(kBrowserClass, browserTitle(engine), shared::messages::kNewDirEntry, 0, 0, block);
  }

  engine.log(colour, format("%8lX %c T:%-10.10s F:%-10.10s %.40s", static_cast<unsigned long>(entry->fileNumber),
                            letter, entry->destination.c_str(), entry->source.c_str(), entry->title.c_str()));
  fillPolicy(engine).OnNewDirectoryEntry(engine, entry->fileNumber, letter);
}

void markDirectoryUpToDate(Engine& engine) {
  DirectoryState& d = engine.broadcast.directory;
  engine.sink.status(StatusPane::Directory, "DIR <Up to Date>");
  d.upToDateTime = engine.now();
  saveDirectoryHoles(engine);  // flushes the store first
  FillPolicyLink& policy = fillPolicy(engine);
  if (!policy.hasFillTarget(engine)) {
    policy.OnAutoIdle(engine);
    policy.clearDirectoryLock(engine);
  }
}

bool isDirectoryUpToDate(const Engine& engine) {
  const DirectoryState& d = engine.broadcast.directory;
  return d.newestSeen && d.holes.size() == 1;
}

void flushDirectoryStore(Engine& engine) {
  DirectoryState& d = engine.broadcast.directory;
  if (!d.store) return;
  std::fflush(d.store.get());
  shared::syncToDisk(::fileno(d.store.get()));
}

bool saveDirectoryHoles(Engine& engine) {
  DirectoryState& d = engine.broadcast.directory;
  if (d.holes.empty()) return false;
  flushDirectoryStore(engine);
  std::vector<Hole> holes = d.holes.holes();
  limitHoleCount(holes, kMaxDirectoryHoles);
  return shared::writeFileAtomically(satelliteFile("TAVO.DHL"), encodeDirectoryHoles(holes));
}

void closeDirectory(Engine& engine) {
  DirectoryState& d = engine.broadcast.directory;
  if (!d.holes.empty() && !saveDirectoryHoles(engine)) {
    engine.log(kRed, "Error saving TAVO.DHL");
    engine.broadcast.stateUnsaved = true;
  }
  // Entries heard while the store could not be written are heard again
  // next time, but this session ends short of them.
  if (d.storeFailing) engine.broadcast.stateUnsaved = true;
  d.store.reset();
  d.holes.clear();
  d.assemblyFile = 0;
  d.assembled = 0;
  d.newestSeen = false;
}

bool gatewayPreload(Engine& engine, std::uint32_t fileNumber, const std::vector<shared::GatewayRecord>& records,
                    std::uint32_t fileSize, std::uint32_t bodyOffset) {
  if (lookupRequest(engine, fileNumber)) return false;
  // The .ACT is made at the size the header claims: a size no broadcast can
  // reach (pieces start below kMaxFileOffset) would only make a huge file.
  if (fileSize > kMaxFileOffset + 0xFFFF) return false;

  std::vector<std::string> calls;
  {
    const std::string list = upperCopy(engine.settings.gatewayCallsigns);
    std::size_t at = 0;
    while (at < list.size()) {
      const std::size_t end = std::min(list.find(' ', at), list.size());
      if (end > at) calls.push_back(list.substr(at, end - at));
      at = end + 1;
    }
  }
  std::vector<Hole> holes;
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::string call = upperCopy(records[r].callsign.substr(0, 6));
    if (auto sp = call.find(' '); sp != std::string::npos) call.resize(sp);
    if (std::find(calls.begin(), calls.end(), call) == calls.end()) continue;
    const std::uint32_t start = records[r].offset;
    const std::uint32_t end = r + 1 < records.size() ? records[r + 1].offset : fileSize;
    if (end <= start) continue;  // records out of order: nothing sensible to fetch
    if (!holes.empty() && holes.back().end == start)
      holes.back().end = end;
    else
      holes.push_back({start, end});
  }
  holes = normaliseHoles(std::move(holes));
  if (holes.empty()) return false;
  if (holes.front().start > bodyOffset)
    holes.insert(holes.begin(), Hole{0, bodyOffset});
  else
    holes.front().start = 0;
  holes = normaliseHoles(std::move(holes));
  limitHoleCount(holes, kMaxFileHoles);

  // The parts left out are never fetched; a sparse .ACT of the whole size
  // holds them as zeros, so the list claims nothing the file lacks.
  const std::string act = downloadFileName(fileNumber, "ACT");
  if (std::FILE* f = std::fopen(satelliteFile(act).c_str(), "ab")) {
    std::fclose(f);
    std::error_code ec;
    const auto path = satelliteFile(act);
    if (std::filesystem::file_size(path, ec) < fileSize) std::filesystem::resize_file(path, fileSize, ec);
  }
  const auto path = satelliteFile(downloadFileName(fileNumber, "HOL"));
  if (shared::writeFileAtomically(path, encodeFileHoles(false, fileSize, holes)))
    engine.log(kBlack, format("Saving %d holes for GATEWAY file %lX", static_cast<int>(holes.size()),
                              static_cast<unsigned long>(fileNumber)));
  else
    engine.log(kRed, format("Error saving holes for GATEWAY file %lX", static_cast<unsigned long>(fileNumber)));
  return true;
}

}  // namespace corvan::engine
