// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/dir_entry_block.h>

#include <algorithm>

#include <corvan/shared/pfh.h>

namespace corvan::shared {

namespace {
using namespace dir_entry;

// Builds a directory entry from a PFH file header and converts entries to and from a fixed-size
// block, with texts and little-endian numbers at set offsets. dirEntryFromPfh gathers the header
// items and has composeEntryFileName settle the name; encodeDirEntryBlock and decodeDirEntryBlock
// then use the same offsets in opposite directions. Block texts end at a zero byte, so they are
// cut to leave room for it.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string cut(std::string_view s, std::size_t width) { return std::string(s.substr(0, std::min(s.size(), width))); }

std::string textOf(std::span<const std::uint8_t> v) { return std::string(v.begin(), v.end()); }

// A text from a received block: up to the terminator, never past the field.
std::string fieldText(std::span<const std::uint8_t> block, std::size_t offset, std::size_t width) {
  // The caller must have checked that the block reaches offset + width. A field without a zero is
  // returned at its full width.
  auto field = block.subspan(offset, width);
  auto end = std::find(field.begin(), field.end(), 0);
  return std::string(field.begin(), end);
}

// Writes no terminator itself: it relies on out being zero-filled and leaves at least the last
// byte of the field untouched.
void putText(DirEntryBlockBytes& out, std::size_t offset, std::size_t width, std::string_view text) {
  // Cut at an embedded zero too: the reader stops there anyway.
  std::size_t n = std::min(text.size(), width - 1);
  // Without a zero, find gives npos, the largest value, and n stays as it was.
  n = std::min(n, text.find('\0'));
  std::copy_n(text.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Lowest byte first: 0x12345678 is stored as 78 56 34 12.
void putLe32(DirEntryBlockBytes& out, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getLe32(std::span<const std::uint8_t> b, std::size_t offset) { return pfhNumber(b.subspan(offset, 4)); }
}  // namespace

// The user's file name wins, without its backslash path: "C:\DATA\pic.gif" gives "PIC.GIF". If it
// is absent or ends in a backslash, name and extension are joined instead: "news" and "txt" give
// "NEWS.TXT".
std::string composeEntryFileName(std::optional<std::string_view> userFileName, std::optional<std::string_view> name,
                                 std::optional<std::string_view> ext) {
  std::string result;
  if (userFileName) {
    std::string_view u = *userFileName;
    if (auto slash = u.rfind('\\'); slash != std::string_view::npos) u = u.substr(slash + 1);
    result = cut(u, 13);
  }
  if (result.empty()) {
    if (name) result = cut(*name, 8);
    if (ext) {
      std::string e = cut(*ext, 3);
      // An empty or all-space extension adds no dot. Spaces that pad the name are kept.
      if (e.find_first_not_of(' ') != std::string::npos) result += "." + e;
    }
  }
  return upper(cut(result, 13));
}

// Gives nullopt when the header is not a PFH, the scan breaks off badly, or the file number is
// missing or zero. extras is written only on success.
std::optional<DirEntryBlock> dirEntryFromPfh(std::span<const std::uint8_t> header, DirEntryExtras* extras) {
  if (header.size() < 2 || !isPfh(header)) return std::nullopt;
  DirEntryBlock e;
  DirEntryExtras more;
  std::optional<std::string> name, ext, user;
  bool haveNumber = false;
  // When an item occurs twice the first one counts, as in the other readers.
  bool seen[64] = {};
  // Ids of 64 and above are turned away here, so a new case below with such an id would never run
  // unless seen grows.
  auto first = [&seen](std::uint16_t id) {
    if (id >= 64 || seen[id]) return false;
    seen[id] = true;
    return true;
  };
  auto result = scanPfhItems(header, [&](std::uint16_t id, std::span<const std::uint8_t> v) {
    if (!first(id)) return true;
    switch (id) {
      case pfh_id::kFileNumber: e.fileNumber = pfhNumber(v); haveNumber = true; break;
      case pfh_id::kFileName: name = textOf(v); break;
      case pfh_id::kFileExt: ext = textOf(v); break;
      case pfh_id::kFileSize: e.fileSize = pfhNumber(v); break;
      // Only the low byte of the number is kept: 0x0102 becomes 2.
      case pfh_id::kFileType: e.fileType = static_cast<std::uint8_t>(pfhNumber(v)); break;
      case pfh_id::kSource: e.source = upper(cut(textOf(v), kSourceWidth - 1)); break;
      case pfh_id::kUploader: e.uploader = upper(cut(textOf(v), kUploaderWidth - 1)); break;
      case pfh_id::kUploadTime: e.uploadTime = pfhNumber(v); break;
      case pfh_id::kDestination: e.destination = upper(cut(textOf(v), kDestinationWidth - 1)); break;
      case pfh_id::kExpireTime: e.expireTime = pfhNumber(v); break;
      case pfh_id::kCompressionType: e.compression = static_cast<std::uint8_t>(pfhNumber(v)); break;
      // Title and keywords keep their case, unlike source, uploader and destination.
      case pfh_id::kTitle: e.title = cut(textOf(v), kTitleWidth - 1); break;
      case pfh_id::kKeywords: e.keywords = cut(textOf(v), kKeywordsWidth - 1); break;
      case pfh_id::kUserFileName: user = textOf(v); break;
      case pfh_id::kBodyOffset: more.bodyOffset = pfhNumber(v); break;
      case pfh_id::kGatewayIndex:
        // A longer gateway index is left out while the entry still counts. It was already marked
        // as seen, so a later, shorter one is not used either.
        if (v.size() <= 159) {
          PfhFields f;
          f.gatewayIndex = std::vector<std::uint8_t>(v.begin(), v.end());
          more.gateway = f.gatewayRecords();
        }
        break;
      default: break;
    }
    return true;
  });
  // A header whose last bytes are not a whole terminator still yields the
  // items read; only a length past the end abandons the entry.
  if (result.status != PfhScanStatus::Complete && result.status != PfhScanStatus::Unfinished) return std::nullopt;
  if (!haveNumber || e.fileNumber == 0) return std::nullopt;
  // Texts stop at an embedded zero, as the receiver will read them.
  for (std::string* s : {&e.source, &e.destination, &e.uploader, &e.title, &e.keywords})
    if (auto z = s->find('\0'); z != std::string::npos) s->resize(z);
  // Composed only after the scan, because the three name items may come in any order.
  e.fileName = composeEntryFileName(user, name, ext);
  // The cut comes after joining, so a zero in the name drops the extension too: "AB", zero, "C"
  // with "TXT" ends as "AB".
  if (auto z = e.fileName.find('\0'); z != std::string::npos) e.fileName.resize(z);
  if (extras) *extras = std::move(more);
  return e;
}

// The block starts as zeros, which supplies the terminators and the padding after short texts.
// Texts too long for their field are shortened, so decoding need not return the same entry.
DirEntryBlockBytes encodeDirEntryBlock(const DirEntryBlock& e) {
  DirEntryBlockBytes out{};
  putText(out, kSource, kSourceWidth, e.source);
  putText(out, kDestination, kDestinationWidth, e.destination);
  putText(out, kUploader, kUploaderWidth, e.uploader);
  putText(out, kTitle, kTitleWidth, e.title);
  putText(out, kKeywords, kKeywordsWidth, e.keywords);
  putText(out, kFileName, kFileNameWidth, e.fileName);
  out[kPercent] = e.percent;
  out[kDiskMark] = e.diskMark;
  out[kFileType] = e.fileType;
  out[kCompression] = e.compression;
  putLe32(out, kFileSize, e.fileSize);
  putLe32(out, kFileNumber, e.fileNumber);
  putLe32(out, kUploadTime, e.uploadTime);
  putLe32(out, kExpireTime, e.expireTime);
  return out;
}

// This one size check covers the unchecked offsets used below. Bytes beyond the block size are
// ignored.
std::optional<DirEntryBlock> decodeDirEntryBlock(std::span<const std::uint8_t> b) {
  if (b.size() < kDirEntryBlockSize) return std::nullopt;
  DirEntryBlock e;
  e.source = fieldText(b, kSource, kSourceWidth);
  e.destination = fieldText(b, kDestination, kDestinationWidth);
  // Only the first six characters are taken, even if the field holds more.
  e.uploader = cut(fieldText(b, kUploader, kUploaderWidth), 6);
  e.title = fieldText(b, kTitle, kTitleWidth);
  e.keywords = fieldText(b, kKeywords, kKeywordsWidth);
  e.fileName = fieldText(b, kFileName, kFileNameWidth);
  e.percent = b[kPercent];
  e.diskMark = b[kDiskMark];
  e.fileType = b[kFileType];
  e.compression = b[kCompression];
  e.fileSize = getLe32(b, kFileSize);
  e.fileNumber = getLe32(b, kFileNumber);
  e.uploadTime = getLe32(b, kUploadTime);
  e.expireTime = getLe32(b, kExpireTime);
  return e;
}

}  // namespace corvan::shared
