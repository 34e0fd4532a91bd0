// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's outside input: its command line, lines of the user list,
// and texts that end up in the upload file's header. Whatever the texts, the
// header built from them must read back with both checksums right.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <corvan/shared/pfh.h>

#include "core/message_text.h"
#include "core/start_args.h"
#include "core/upload_file.h"

using namespace corvan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const composer::StartArgs a = composer::parseStartArgs(text);
  if (a.satellite.size() > composer::kMaxSatelliteName || a.to.size() > composer::kMaxDestination ||
      a.title.size() > composer::kMaxTitle || a.originalMessage.size() > composer::kMaxOriginalPath)
    std::abort();

  // Every line as a user-list line for the callsign of the D~ key.
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (auto name = composer::nameFromLine(text.substr(at, end - at + (end < text.size())), a.to)) {
      if (name->size() > 20 || (!name->empty() && name->back() == ' ')) std::abort();
    }
    at = end + 1;
  }

  composer::UploadValues v;
  v.createTime = size;
  v.expireTime = size + 86400;
  v.fileType = size % 256;
  v.source = a.satellite;
  v.destination = a.to;
  v.title = a.title;
  v.keywords = a.originalMessage;
  v.userFileName = std::string(text.substr(0, std::min<std::size_t>(size, 300)));
  auto file = composer::buildUploadFile(v, {data, size});
  if (!file) std::abort();  // every text fits: long ones are cut to one item's length
  const shared::PfhFileCheck check = shared::checkPfhFile(*file);
  if (!check.isPfh || !check.headerChecksumOk || !check.bodyChecksumOk || !check.fileSizeOk || !check.bodyOffsetOk)
    std::abort();
  return 0;
}
