// SPDX-License-Identifier: GPL-3.0-or-later
#include "requests/upload_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <corvan/shared/atomic_file.h>
#include <corvan/shared/pfh.h>

#include "broadcast/directory.h"
#include "config/protocol_dialect.h"
#include "core/engine.h"
#include "requests/fill_policy.h"
#include "requests/modern_requests.h"
#include "requests/upload_queue.h"

namespace corvan::engine {

namespace {

// The %lX in the messages takes an unsigned long, whatever type std::uint32_t is on the platform.
unsigned long ul(std::uint32_t v) { return static_cast<unsigned long>(v); }

// "TAVO0000.PFH" and on, without regard to case: the store number, or -1.
long storeNumberOf(const std::string& name) {
  // Four letters, four digits and the extension make exactly 12, which keeps the fixed positions
  // below within the name: "TAVO0012.PFH" gives 12. Other names give -1 because 0 is a valid store
  // number.
  if (name.size() != 12) return -1;
  const std::string upper = upperCase(name);
  if (upper.compare(0, 4, "TAVO") != 0 || upper.compare(8, 4, ".PFH") != 0) return -1;
  long n = 0;
  for (std::size_t i = 4; i < 8; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(upper[i]))) return -1;
    n = n * 10 + (upper[i] - '0');
  }
  return n;
}

// A header text names the callsign: it holds it, not followed by a further
// letter or digit (so "G0ABC" is not found in "G0ABCD").
bool names(std::string_view text, std::string_view call) {
  // An empty callsign would be found in any text. `call` must come in upper case, since only the
  // text is converted.
  if (call.empty()) return false;
  const std::string t = upperCase(text);
  // The search goes on past a hit that fails: in "G0ABCD G0ABC" the first is followed by D, the
  // second ends the text and counts.
  for (std::size_t at = t.find(call); at != std::string::npos; at = t.find(call, at + 1)) {
    const std::size_t behind = at + call.size();
    if (behind == t.size() || !std::isalnum(static_cast<unsigned char>(t[behind]))) return true;
  }
  return false;
}

void settleOnBoard(Engine& engine, const std::string& name, std::uint32_t number) {
  if (auto renamed = renameWithExtension(name, ".UL"))
    engine.log(kBlack, format("File %lX is on the satellite: upload complete (%s)", ul(number), renamed->c_str()));
}

void settleNotOnBoard(Engine& engine, const std::string& name, std::uint32_t number) {
  // A modern server keeps the number a header carries: a fresh upload must
  // carry none.
  if (isModernProtocol(engine) && !clearUploadFileNumber(name)) {
    engine.log(kRed, format("Error opening upload file %s", upperCase(name).c_str()));
    // The name stays as it is: renamed to .OUT, the file would be offered with its old number
    // still in the header.
    return;
  }
  if (auto renamed = renameWithExtension(name, ".OUT"))
    engine.log(kBlack, format("File %lX is not on the satellite: %s will be sent again", ul(number), renamed->c_str()));
}

}  // namespace

bool directoryHoldsOwnUpload(const Engine& engine, std::uint32_t number) {
  std::string call = upperCase(engine.settings.callsign);
  // Cut at the dash, so the SSID does not matter: "G0ABC-1" is looked up as "G0ABC".
  if (const auto dash = call.find('-'); dash != std::string::npos) call.resize(dash);
  // Newest store file first: an upload just made is in the last one.
  std::vector<std::pair<long, std::filesystem::path>> stores;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    const long n = storeNumberOf(e.path().filename().string());
    if (n >= 0 && e.is_regular_file(ec)) stores.emplace_back(n, e.path());
  }
  std::sort(stores.begin(), stores.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [n, path] : stores) {
    const auto bytes = shared::readWholeFile(path);
    if (!bytes) continue;
    const std::span<const std::uint8_t> data(*bytes);
    for (std::size_t pos = 0; pos < data.size();) {
      const auto fields = shared::readPfhFields(data.subspan(pos));
      // A header that cannot be read ends the search of this store only; a zero length would leave
      // `pos` in place and loop for ever.
      if (!fields || fields->headerEnd == 0) break;
      pos += fields->headerEnd;
      if (fields->fileNumber != number) continue;
      const std::string& who = fields->uploader ? *fields->uploader : fields->source.value_or("");
      // A matching number under another station's callsign proves nothing, so the search goes on.
      if (names(who, call)) return true;
    }
  }
  return false;
}

void holdForDirectory(Engine& engine, const std::string& fileName, std::uint32_t number) {
  // The check below reads the store files on disk, so the store is flushed first to let it see the
  // latest entries.
  flushDirectoryStore(engine);
  if (directoryHoldsOwnUpload(engine, number)) {
    settleOnBoard(engine, fileName, number);
    return;
  }
  // A second refusal of the same file replaces the entry and its time, so the directory must then
  // be complete later than that.
  engine.requestState.upload.heldForDirectory[fileName] = HeldUpload{number, engine.now()};
  engine.log(kBlack, format("File %lX held until the directory shows whether the satellite has it", ul(number)));
  RequestDirectoryFill(engine);
}

void settleHeldUploads(Engine& engine) {
  auto& held = engine.requestState.upload.heldForDirectory;
  if (held.empty()) return;
  flushDirectoryStore(engine);
  // With a refusal at 1000, a directory complete at 1000 leaves the file held; only a later time
  // settles it as not on board.
  const DirectoryState& d = engine.broadcast.directory;
  for (auto it = held.begin(); it != held.end();) {
    const auto& [name, h] = *it;
    if (directoryHoldsOwnUpload(engine, h.fileNumber)) {
      settleOnBoard(engine, name, h.fileNumber);
    } else if (isDirectoryUpToDate(engine) && d.upToDateTime > h.refusedAt) {
      // Complete since the refusal, so an upload the satellite took would
      // have been heard by now.
      settleNotOnBoard(engine, name, h.fileNumber);
    } else {
      ++it;
      continue;
    }
    // Comes after the settling calls, which still use the name inside the entry; erase() returns
    // the next position.
    it = held.erase(it);
  }
}

// The name must match the one given to holdForDirectory() exactly, letter case included.
bool isHeldForDirectory(const Engine& engine, const std::string& fileName) {
  return engine.requestState.upload.heldForDirectory.count(fileName) != 0;
}

}  // namespace corvan::engine
