// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/store_record.h>

#include <corvan/shared/pfh.h>

#include <algorithm>
#include <iterator>

namespace corvan::shared {

namespace id = pfh_id;

namespace {

// A text item as the C string it was: up to its first zero byte.
std::string itemText(std::span<const std::uint8_t> v, std::size_t maxChars = 255) {
  std::size_t n = 0;
  while (n < v.size() && n < maxChars && v[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(v.data()), n);
}

// The part of a user file name after its last backslash, up to 13 characters.
std::string userFileName(std::span<const std::uint8_t> v) {
  const std::string whole = itemText(v);
  const auto slash = whole.rfind('\\');
  const std::string tail = slash == std::string::npos ? whole : whole.substr(slash + 1);
  return tail.substr(0, kFileNameChars);
}

}  // namespace

RecordStatus readStoreRecord(std::span<const std::uint8_t> data, std::size_t& pos, StoreRecord& record) {
  if (pos + 2 > data.size()) {
    pos = data.size();
    return RecordStatus::EndOfFile;
  }
  if (data[pos] != kPfhMagic0 || data[pos + 1] != kPfhMagic1) {
    const std::uint8_t magic[] = {kPfhMagic0, kPfhMagic1};
    const auto next = std::search(data.begin() + static_cast<std::ptrdiff_t>(pos) + 1, data.end(),
                                  std::begin(magic), std::end(magic));
    pos = static_cast<std::size_t>(next - data.begin());
    return RecordStatus::Damaged;
  }
  pos += 2;
  record = StoreRecord{};
  DirectoryEntry& e = record.entry;
  for (;;) {
    // The end of the file while an id or a length is read ends the header;
    // the entry keeps what it has.
    if (pos + 3 > data.size()) {
      pos = data.size();
      break;
    }
    const std::uint16_t itemId = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
    const std::size_t length = data[pos + 2];
    pos += 3;
    if (itemId == 0 && length == 0) break;
    if (pos + length > data.size()) {
      pos = data.size();
      return RecordStatus::EndOfFile;
    }
    const auto v = data.subspan(pos, length);
    pos += length;
    switch (itemId) {
      case id::kFileNumber: e.fileNumber = pfhNumber(v); break;
      case id::kFileSize: e.fileSize = pfhNumber(v); break;
      case id::kUploadTime: e.uploadTime = pfhNumber(v); break;
      case id::kExpireTime: e.expireTime = pfhNumber(v); break;
      case id::kFileName: record.name = itemText(v, 8); break;
      case id::kFileExt: record.ext = itemText(v, 3); break;
      case id::kFileType: e.fileType = v.empty() ? 0 : v[0]; break;
      case id::kCompressionType: e.compression = v.empty() ? 0 : v[0]; break;
      case id::kSource: e.source = itemText(v); break;
      case id::kDestination: e.destination = itemText(v); break;
      case id::kTitle: e.title = itemText(v); break;
      case id::kKeywords: e.keywords = itemText(v); break;
      case id::kUploader: e.uploader = itemText(v, kUploaderChars); break;
      case id::kUserFileName: e.fileName = userFileName(v); break;
      default: break;
    }
  }
  return RecordStatus::Entry;
}

void finishEntry(StoreRecord& record) {
  DirectoryEntry& e = record.entry;
  if (e.fileName.empty()) {
    e.fileName = record.name;
    // An absent extension adds nothing; three blanks are the DOS "none".
    if (!record.ext.empty() && record.ext != "   ") e.fileName += "." + record.ext;
  }
  e.fileName = upperCase(e.fileName);
  if (e.destination) e.destination = upperCase(*e.destination);
  if (e.source) e.source = upperCase(*e.source);
}

}  // namespace corvan::shared
