// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/upload_file.h"

#include <array>
#include <cerrno>
#include <unistd.h>

#include <corvan/shared/atomic_file.h>
#include <corvan/shared/pfh.h>

namespace corvan::composer {

namespace {

using E = PfhEncoding;
namespace id = shared::pfh_id;

// Builds an upload file by walking a fixed table of header item templates and filling in what the
// composer supplies. uploadItems takes the templates in order, fetches a text for those flagged as
// supplied, and lets buildPfhItem turn it into an item or drop it. buildUploadFile passes the
// items and the body to the shared writer, and addHeader puts file checks around that and reports
// which stage failed. The order of the table is the order of the header, and the entry with id 0
// ends the walk.
constexpr std::array<PfhTemplate, 29> kTemplates{{
    {id::kFileNumber, E::Int4, 0, 4},
    {id::kFileName, E::Text, kPfhBlankFill, 8},
    {id::kFileExt, E::Text, kPfhBlankFill, 3},
    {id::kFileSize, E::Int4, 0, 4},
    {id::kCreateTime, E::Time, kPfhSupplied, 4},
    {id::kModifiedTime, E::Time, 0, 4},
    {id::kSeuFlag, E::Byte, 0, 1},
    {id::kFileType, E::Byte, kPfhSupplied, 1},
    {id::kBodyChecksum, E::Int2, 0, 2},
    {id::kHeaderChecksum, E::Int2, 0, 2},
    {id::kBodyOffset, E::Int2, 0, 2},
    {id::kSource, E::Text, kPfhSupplied | kPfhWriteEmpty, 0},
    {id::kUploader, E::Text, kPfhBlankFill, 6},
    {id::kUploadTime, E::Time, 0, 4},
    {id::kDownloadCount, E::Byte, 0, 1},
    {id::kDestination, E::Text, kPfhSupplied | kPfhWriteEmpty, 0},
    {id::kDownloader, E::Text, kPfhBlankFill, 6},
    {id::kDownloadTime, E::Time, 0, 4},
    {id::kExpireTime, E::Time, kPfhSupplied, 4},
    {id::kPriority, E::Byte, 0, 1},
    {id::kCompressionType, E::Byte, kPfhSupplied, 1},
    {id::kBbsMessageType, E::Text, 0, 0},
    {id::kBulletinId, E::Text, 0, 0},
    {id::kTitle, E::Text, kPfhSupplied, 0},
    {id::kKeywords, E::Text, kPfhSupplied, 0},
    {id::kFileDescription, E::Text, 0, 0},
    {id::kCompressionDescription, E::Text, 0, 0},
    {id::kUserFileName, E::Text, kPfhSupplied, 0},
    {0, E::Text, 0, 0},
}};

// The leading decimal digits of the text, as strtoul reads them (wrapping
// into 32 bits is never reached by the composer's values).
std::uint32_t decimal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::uint32_t v = 0;
  // Stops at the first character that is not a digit, so "12x" gives 12, while "-1" gives 0
  // because the sign already ends the loop.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + static_cast<unsigned>(text[i] - '0');
  return v;
}

std::uint8_t numberWidth(E e) {
  switch (e) {
    case E::Int1: return 1;
    case E::Int2: return 2;
    case E::Time:
    case E::Int4: return 4;
    case E::Byte: return 1;
    case E::Text: return 0;
  }
  return 0;
}

// A template flagged kPfhSupplied needs a case here; without one it gets nullopt and is treated as
// having no value. Numbers travel as decimal text so that buildPfhItem can take one value type for
// all encodings.
std::optional<std::string> supplied(const PfhTemplate& t, const UploadValues& v) {
  switch (t.id) {
    case id::kCreateTime: return std::to_string(v.createTime);
    case id::kExpireTime: return std::to_string(v.expireTime);
    case id::kFileType: return std::to_string(v.fileType);
    case id::kCompressionType: return std::to_string(v.compressionType);
    case id::kSource: return v.source;
    case id::kDestination: return v.destination;
    case id::kTitle: return v.title;
    case id::kKeywords: return v.keywords;
    case id::kUserFileName: return v.userFileName;
    default: return std::nullopt;
  }
}

}  // namespace

std::span<const PfhTemplate> pfhTemplates() { return kTemplates; }

std::optional<shared::PfhItem> buildPfhItem(const PfhTemplate& t, const std::optional<std::string>& value) {
  if (t.id == 0) return std::nullopt;
  if (!value) {
    if (t.length == 0) return std::nullopt;
    shared::PfhItem item;
    item.id = t.id;
    // A fixed-length item is written even without a value, as filler of its full length: kFileName
    // becomes eight blanks, kFileSize four zero bytes.
    item.value.assign(t.length, (t.flags & kPfhBlankFill) ? std::uint8_t(' ') : std::uint8_t(0));
    return item;
  }
  if (t.encoding == E::Text) {
    std::string text = *value;
    if (t.length != 0 && t.length < text.size()) text.resize(t.length);
    // The length byte holds at most 255.
    if (text.size() > 255) text.resize(255);
    // Empty keywords therefore leave no item in the header, while an empty destination is still
    // written because its template carries kPfhWriteEmpty.
    if (text.empty() && !(t.flags & kPfhWriteEmpty)) return std::nullopt;
    return shared::PfhItem::text(t.id, text);
  }
  // The width comes from the encoding, not from the template's length, which counts only for text
  // and for filler.
  return shared::PfhItem::number(t.id, decimal(*value), numberWidth(t.encoding));
}

std::vector<shared::PfhItem> uploadItems(const UploadValues& values) {
  std::vector<shared::PfhItem> items;
  for (const PfhTemplate& t : pfhTemplates()) {
    if (t.id == 0) break;
    std::optional<std::string> value;
    if (t.flags & kPfhSupplied) value = supplied(t, values);
    if (auto item = buildPfhItem(t, value)) items.push_back(std::move(*item));
  }
  return items;
}

std::optional<std::vector<std::uint8_t>> buildUploadFile(const UploadValues& values,
                                                          std::span<const std::uint8_t> body) {
  return shared::writePfhFile(uploadItems(values), body);
}

AddHeaderResult addHeader(const std::filesystem::path& bodyFile, const std::filesystem::path& uploadFile,
                          const UploadValues& values) {
  std::error_code ec;
  // On POSIX a directory can be opened for reading like a file, so it is turned away first. With
  // ec passed, a failing check returns false instead of throwing.
  if (std::filesystem::is_directory(bodyFile, ec)) return AddHeaderResult::NoInput;
  auto body = shared::readWholeFile(bodyFile);
  if (!body) return AddHeaderResult::NoInput;
  std::filesystem::path dir = uploadFile.parent_path();
  // A bare file name has no parent path and means the current directory.
  if (dir.empty()) dir = ".";
  // The directory must be writable because the temporary file is created and renamed there; a
  // directory already bearing the target's name could not be replaced by a file.
  if (!std::filesystem::is_directory(dir, ec) || ::access(dir.c_str(), W_OK) != 0 ||
      std::filesystem::is_directory(uploadFile, ec))
    return AddHeaderResult::NoOutput;
  auto file = buildUploadFile(values, *body);
  if (!file) return AddHeaderResult::WriteError;
  if (!shared::writeFileAtomically(uploadFile, *file)) return AddHeaderResult::WriteError;
  return AddHeaderResult::Ok;
}

}  // namespace corvan::composer
