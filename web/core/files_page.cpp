// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files_page.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include <corvan/shared/air_name.h>
#include <corvan/shared/directory_store.h>
#include <corvan/shared/message_text.h>

#include "core/json.h"

namespace corvan::web {

namespace fs = std::filesystem;

// Lists files on disk and turns the lists into JSON for the page. receivedFiles and uploadQueue
// scan folders afresh at each call and hand plain records to filesJson, which adds titles by
// looking file numbers up in the directory. A folder that can't be opened yields no entries rather
// than an error, and a file that vanishes during a scan is skipped. messageJson and the download
// name helpers work on what the caller passes and touch no disk.
std::vector<ReceivedFile> receivedFiles(const std::vector<fs::path>& folders, std::size_t limit) {
  std::vector<ReceivedFile> out;
  for (const auto& folder : folders) {
    std::error_code ec;
    // The error_code overloads report a failure in ec; a failed step ends this folder's scan,
    // keeps what was found and goes on to the next folder.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      struct stat st {};
      // lstat: a link is not a received file, wherever it points.
      if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      ReceivedFile f;
      // filename() of a path with a trailing slash is empty, so folders have to come without one
      // for the folder name to appear here.
      f.path = folder.filename().string() + "/" + it->path().filename().string();
      f.size = static_cast<std::uint64_t>(st.st_size);
      f.modified = st.st_mtim.tv_sec;
      f.fileNumber = shared::hexFileNumber(it->path().stem().string()).value_or(0);
      out.push_back(std::move(f));
    }
  }
  // Equal times fall back to the path, which keeps the order the same from call to call. Sorting
  // comes before the cut so that limit drops the oldest files.
  std::sort(out.begin(), out.end(), [](const ReceivedFile& a, const ReceivedFile& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.path < b.path;
  });
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string_view uploadStateWord(UploadState s) {
  switch (s) {
    case UploadState::Waiting: return "waiting";
    case UploadState::Begun: return "begun";
    case UploadState::Accepted: return "accepted";
    case UploadState::Refused: return "refused";
  }
  return "waiting";
}

std::vector<QueuedUpload> uploadQueue(const fs::path& folder) {
  static constexpr std::array<std::pair<std::string_view, UploadState>, 4> kKinds = {{
      {".OUT", UploadState::Waiting},
      {".PUL", UploadState::Begun},
      {".UL", UploadState::Accepted},
      {".ULX", UploadState::Refused},
  }};
  std::vector<QueuedUpload> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string ext = shared::upperCase(it->path().extension().string());
    // extension() is the part from the last dot, so A.OUT.UL counts as .UL and is accepted.
    const auto kind = std::find_if(kKinds.begin(), kKinds.end(), [&](const auto& k) { return k.first == ext; });
    if (kind == kKinds.end()) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({it->path().filename().string(), kind->second, static_cast<std::uint64_t>(st.st_size),
                   st.st_mtim.tv_sec});
  }
  std::sort(out.begin(), out.end(), [](const QueuedUpload& a, const QueuedUpload& b) { return a.name < b.name; });
  return out;
}

std::string filesJson(const std::vector<ReceivedFile>& files, const std::vector<QueuedUpload>& uploads,
                      const shared::DirectoryList& directory) {
  JsonWriter w;
  w.beginObject().key("files").beginArray();
  for (const auto& f : files) {
    // Number 0 stands for no number: such a file gets an empty number and a null title. A number
    // the directory doesn't list is still written, with a null title.
    const shared::DirectoryEntry* e = f.fileNumber ? directory.find(f.fileNumber) : nullptr;
    w.beginObject();
    w.key("path").text(f.path);
    w.key("size").number(static_cast<std::int64_t>(f.size));
    w.key("modified").number(f.modified);
    w.key("number").text(f.fileNumber ? shared::hexNumber(f.fileNumber) : std::string());
    if (e) w.key("title").maybe(e->title); else w.key("title").null();
    w.endObject();
  }
  w.endArray().key("uploads").beginArray();
  for (const auto& u : uploads) {
    w.beginObject();
    w.key("name").text(u.name);
    w.key("state").text(uploadStateWord(u.state));
    w.key("size").number(static_cast<std::int64_t>(u.size));
    w.key("modified").number(u.modified);
    w.endObject();
  }
  w.endArray().endObject();
  return w.take();
}

std::string messageJson(std::string_view path, const std::vector<std::uint8_t>& bytes, const std::string* title) {
  JsonWriter w;
  w.beginObject().key("path").text(path);
  if (title) w.key("title").text(*title); else w.key("title").null();
  // Decoded as a whole, as the display program decodes it, then re-encoded.
  w.key("text").text(shared::utf8Text(shared::decodeMessageText(bytes)));
  w.endObject();
  return w.take();
}

std::string downloadName(std::string_view fileName) {
  std::string out;
  for (const char c : fileName.substr(0, 100)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    out += plain ? c : '_';
  }
  // The underscore is put in front, not in place of the dot: .rc becomes _.rc, and 100 kept bytes
  // can grow to 101.
  if (out.empty() || out.front() == '.') out.insert(out.begin(), '_');
  return out;
}

std::string contentDisposition(std::string_view fileName) {
  // The name needs no escaping inside the quotes, since downloadName has turned quotes,
  // backslashes and line breaks into underscores.
  return "attachment; filename=\"" + downloadName(fileName) + "\"";
}

}  // namespace corvan::web
