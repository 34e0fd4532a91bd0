// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the filing of a received file: the input is a download as the mail
// processor reads it (a header of the uploader's choosing, then the body).
// Its entry goes through the rule for names from the air and the message
// path, then is filed into a scratch satellite folder. Whatever the header
// says, the place is one of the station's message folders, the name is one
// plain component the filing may give this file number, and nothing lands
// outside the folder.
#include <corvan/shared/air_name.h>
#include <corvan/shared/message_filing.h>
#include <corvan/shared/message_path.h>
#include <corvan/shared/store_record.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "scratch_home.h"
#include "shared/fuzz_check.h"

namespace {

namespace fs = std::filesystem;
using namespace corvan::shared;

const fs::path& satelliteFolder() {
  static corvan::fuzz::ScratchHome home("filing-fuzz");
  static const fs::path sat = home.root() / "sat";
  return sat;
}

MessageFolders folders(const fs::path& sat) {
  MessageFolders f;
  f.message = sat / "MSG";
  f.myMessage = sat / "MYMSG";
  f.bbs = sat / "BBS";
  f.keps = sat / "KEPS";
  f.image = sat / "IMAGE";
  f.binary = sat / "BIN";
  return f;
}

bool isOneOf(const fs::path& folder, const MessageFolders& f) {
  for (const fs::path* p : {&f.message, &f.myMessage, &f.bbs, &f.keps, &f.image, &f.binary})
    if (folder == *p) return true;
  return false;
}

void checkPlace(const MessagePlace& place, const DirectoryEntry& entry, const MessageFolders& f) {
  FUZZ_CHECK(isOneOf(place.folder, f));
  FUZZ_CHECK(!place.name.empty() && place.name.find('/') == std::string::npos && place.name != "." &&
             place.name != "..");
  // (Number 0 is no file's: "0.MSG" is nobody's name to recognise.)
  FUZZ_CHECK(entry.fileNumber == 0 || isFiledName(place.name, entry.fileNumber));
  FUZZ_CHECK(place.path().parent_path() == place.folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> download(data, size);
  std::size_t pos = 0;
  StoreRecord record;
  if (readStoreRecord(download, pos, record) != RecordStatus::Entry) return 0;
  finishEntry(record);
  const DirectoryEntry& entry = record.entry;

  // The rule on its own, on each name the header gives.
  for (const std::string& name : {entry.fileName, record.name + "." + record.ext, entry.title.value_or("")}) {
    const LandingName landing = landingName(entry.fileNumber, name);
    FUZZ_CHECK(checkAirName(landing.name, entry.fileNumber) == AirNameVerdict::Plain || landing.renamed());
    FUZZ_CHECK(landing.name.find('/') == std::string::npos && landing.name.find('\0') == std::string::npos);
    FUZZ_CHECK(!isSuiteName(derivedName(entry.fileNumber, name)));
    (void)airNameReason(landing.verdict, name);
    (void)bbsFileName(name);
  }

  const fs::path& sat = satelliteFolder();
  std::error_code ec;
  fs::remove_all(sat, ec);
  fs::create_directories(sat / kPostedFolder, ec);
  const MessageFolders f = folders(sat);
  for (const bool processBbs : {false, true}) {
    for (const char* call : {"N0CALL", "G4ABC"}) {
      const auto place = messagePlace(entry, f, call, processBbs);
      if (!place) continue;
      checkPlace(*place, entry, f);
      FUZZ_CHECK(messagePath(entry, f, call, processBbs) == place->path());
      for (const auto& candidate : place->candidates()) FUZZ_CHECK(isOneOf(candidate.parent_path(), f));
      const auto body = downloadBody(download);
      if (!body) continue;
      // Filed twice: the second finds its own file, or takes another name.
      for (int round = 0; round < 2; ++round) {
        const FiledMessage filed = fileMessage(*place, entry, *body);
        if (filed.outcome == FiledMessage::Outcome::Failed) continue;
        FUZZ_CHECK(isOneOf(filed.file.parent_path(), f));
        FUZZ_CHECK(findMessageFile(*place).has_value());
      }
    }
  }
  // Everything written is inside the satellite folder.
  for (auto it = fs::recursive_directory_iterator(sat, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), sat, ec);
    FUZZ_CHECK(!rel.empty() && *rel.begin() != "..");
    FUZZ_CHECK(!it->is_symlink());
  }
  (void)findDownload(entry.fileNumber, sat);
  return 0;
}
