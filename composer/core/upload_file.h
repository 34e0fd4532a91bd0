// SPDX-License-Identifier: GPL-3.0-or-later
// The upload file: a PACSAT File Header built from the composer's item
// templates, then the body, as the satellite expects every uploaded file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <corvan/shared/pfh_writer.h>

namespace corvan::composer {

// How a template's value becomes bytes.
enum class PfhEncoding : std::uint8_t {
  Text = 0,     // the text's bytes, cut to the fixed length when that is non-zero and smaller
  Int1 = 1,     // unsigned integers of 1, 2 or 4 bytes, from decimal text, little-endian
  Int2 = 2,
  Time = 3,     // four-byte time, seconds since 1970, from decimal text
  Int4 = 4,
  Byte = 6,     // one byte, from decimal text
};

// Template flags.
inline constexpr std::uint8_t kPfhWriteEmpty = 2;   // write the item even when its value is empty
inline constexpr std::uint8_t kPfhSupplied = 4;     // the composer supplies a value
inline constexpr std::uint8_t kPfhBlankFill = 8;    // without a value: blanks instead of zero bytes

struct PfhTemplate {
  std::uint16_t id = 0;
  PfhEncoding encoding = PfhEncoding::Text;
  std::uint8_t flags = 0;
  std::uint8_t length = 0;  // fixed length in bytes, 0 for variable
};

// The templates in writing order (items 1..11, 16..25, then the optional
// ones); ends with id 0.
std::span<const PfhTemplate> pfhTemplates();

// The values the composer supplies for one upload.
struct UploadValues {
  std::uint32_t createTime = 0;   // now
  std::uint32_t expireTime = 0;   // now + expiry days * 86400
  int fileType = 0;
  int compressionType = 0;
  std::string source;             // own callsign, item 16
  std::string destination;        // To, item 20
  std::string title;              // item 34
  std::string keywords;           // item 35
  std::string userFileName;       // item 38: the body's file name without its folder
};

// The item built from one template: nullopt when the template writes nothing
// (no value and no fixed length, or an empty value without kPfhWriteEmpty).
// `value` is the supplied text (decimal for numbers) or nullopt when none.
std::optional<shared::PfhItem> buildPfhItem(const PfhTemplate& t, const std::optional<std::string>& value);

// Every item of the header for these values, in template order.
std::vector<shared::PfhItem> uploadItems(const UploadValues& values);

// The whole upload file (header with patched size, checksums and body
// offset, then the body); nullopt when the header cannot be built.
std::optional<std::vector<std::uint8_t>> buildUploadFile(const UploadValues& values,
                                                          std::span<const std::uint8_t> body);

enum class AddHeaderResult {
  Ok,
  NoInput,      // the body file cannot be opened
  NoOutput,     // the upload file cannot be created
  WriteError,   // the header could not be built or the file not written
};

// Reads the body file, builds the upload file and writes it in one step (a
// temporary file renamed into place, so the engine never sees half a file and
// a failed write leaves no upload file behind).
AddHeaderResult addHeader(const std::filesystem::path& bodyFile, const std::filesystem::path& uploadFile,
                          const UploadValues& values);

}  // namespace corvan::composer
