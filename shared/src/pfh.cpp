// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/pfh.h>

namespace corvan::shared {

// Reads and checks PFH headers: two magic bytes, then items of a little-endian 16-bit id, a length
// byte and the value, closed by an item with id and length both 0. One scanner walks the items and
// hands each value to a visitor as a view into the input. Both the field reader and the file check
// run on that scanner with visitors that keep the first occurrence of an id, and both use their
// findings only when the scan reached the closing item.
bool isPfh(std::span<const std::uint8_t> data) {
  return data.size() >= 2 && data[0] == kPfhMagic0 && data[1] == kPfhMagic1;
}

// Little-endian, from at most the first four bytes: 34 12 gives 0x1234, an empty value gives 0,
// and bytes after the fourth are ignored.
std::uint32_t pfhNumber(std::span<const std::uint8_t> value) {
  std::uint32_t v = 0;
  std::size_t n = value.size() < 4 ? value.size() : 4;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(value[i]) << (8 * i);
  return v;
}

// The sum wraps modulo 65536, so 0xFFFF plus a byte of 2 gives 1.
std::uint16_t pfhByteSum(std::span<const std::uint8_t> bytes) {
  std::uint16_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint16_t>(sum + b);
  return sum;
}

PfhScanResult scanPfhItems(std::span<const std::uint8_t> data, const PfhVisitor& visitor) {
  PfhScanResult r;
  if (!isPfh(data)) return r;
  std::size_t pos = 2;
  while (true) {
    // pos never exceeds data.size(), so the unsigned subtraction cannot wrap. Fewer than three
    // bytes cannot hold even the closing item.
    if (data.size() - pos < 3) {
      r.status = PfhScanStatus::Unfinished;
      r.end = pos;
      return r;
    }
    std::uint16_t id = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
    std::uint8_t length = data[pos + 2];
    pos += 3;
    // Both must be 0 to close the header; an id of 0 with a non-zero length goes on as an ordinary
    // item.
    if (id == 0 && length == 0) {
      r.status = PfhScanStatus::Complete;
      r.end = pos;
      return r;
    }
    if (length > data.size() - pos) {
      r.status = PfhScanStatus::Damaged;
      // pos already stands behind the id and length, so this steps back to where the damaged item
      // begins.
      r.end = pos - 3;
      return r;
    }
    ++r.items;
    // The item is counted before the visitor is asked, so the one that stops the scan is included
    // in r.items.
    bool goOn = !visitor || visitor(id, data.subspan(pos, length));
    pos += length;
    if (!goOn) {
      r.status = PfhScanStatus::Stopped;
      r.end = pos;
      return r;
    }
  }
}

namespace {
std::string textOf(std::span<const std::uint8_t> value) { return std::string(value.begin(), value.end()); }

void setNumber(std::optional<std::uint32_t>& field, std::span<const std::uint8_t> value) {
  // Later items with the same id are ignored, so the first occurrence decides.
  if (!field) field = pfhNumber(value);
}
void setText(std::optional<std::string>& field, std::span<const std::uint8_t> value) {
  if (!field) field = textOf(value);
}
}  // namespace

// Cuts the raw index into ten-byte records: six bytes of callsign, padding included, and a
// four-byte little-endian offset. An incomplete record at the end is dropped, so 25 bytes give two
// records.
std::vector<GatewayRecord> PfhFields::gatewayRecords() const {
  std::vector<GatewayRecord> records;
  if (!gatewayIndex) return records;
  const auto& raw = *gatewayIndex;
  for (std::size_t pos = 0; pos + 10 <= raw.size(); pos += 10) {
    GatewayRecord rec;
    rec.callsign.assign(raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + 6));
    rec.offset = pfhNumber(std::span(raw).subspan(pos + 6, 4));
    records.push_back(std::move(rec));
  }
  return records;
}

// All or nothing: fields gathered before the scan broke off are discarded unless the closing item
// was found. Values are copied into the result, which therefore does not depend on data staying
// alive.
std::optional<PfhFields> readPfhFields(std::span<const std::uint8_t> data) {
  PfhFields f;
  auto result = scanPfhItems(data, [&f](std::uint16_t id, std::span<const std::uint8_t> v) {
    using namespace pfh_id;
    switch (id) {
      case kFileNumber: setNumber(f.fileNumber, v); break;
      case kFileName: setText(f.fileName, v); break;
      case kFileExt: setText(f.fileExt, v); break;
      case kFileSize: setNumber(f.fileSize, v); break;
      case kCreateTime: setNumber(f.createTime, v); break;
      case kModifiedTime: setNumber(f.modifiedTime, v); break;
      case kFileType: setNumber(f.fileType, v); break;
      case kBodyChecksum: setNumber(f.bodyChecksum, v); break;
      case kHeaderChecksum: setNumber(f.headerChecksum, v); break;
      case kBodyOffset: setNumber(f.bodyOffset, v); break;
      case kSource: setText(f.source, v); break;
      case kUploader: setText(f.uploader, v); break;
      case kUploadTime: setNumber(f.uploadTime, v); break;
      case kDownloadCount: setNumber(f.downloadCount, v); break;
      case kDestination: setText(f.destination, v); break;
      case kExpireTime: setNumber(f.expireTime, v); break;
      case kPriority: setNumber(f.priority, v); break;
      case kCompressionType: setNumber(f.compressionType, v); break;
      case kTitle: setText(f.title, v); break;
      case kKeywords: setText(f.keywords, v); break;
      case kFileDescription: setText(f.fileDescription, v); break;
      case kUserFileName: setText(f.userFileName, v); break;
      case kGatewayIndex:
        if (!f.gatewayIndex) f.gatewayIndex = std::vector<std::uint8_t>(v.begin(), v.end());
        break;
      default: break;
    }
    return true;
  });
  if (result.status != PfhScanStatus::Complete) return std::nullopt;
  f.headerEnd = result.end;
  return f;
}

PfhFileCheck checkPfhFile(std::span<const std::uint8_t> file) {
  PfhFileCheck c;
  std::optional<std::size_t> headerChecksumPos;
  std::optional<std::uint32_t> storedHeaderSum, storedBodySum, bodyOffset, fileSize;
  auto result = scanPfhItems(file, [&](std::uint16_t id, std::span<const std::uint8_t> v) {
    // v is a view into file, so the pointer difference is the position of the value within the
    // file.
    std::size_t pos = static_cast<std::size_t>(v.data() - file.data());
    if (id == pfh_id::kHeaderChecksum && !storedHeaderSum) {
      storedHeaderSum = pfhNumber(v);
      headerChecksumPos = pos;
      // Only the two bytes of a proper 16-bit item are zeroed for the sum.
      if (v.size() != 2) headerChecksumPos.reset();
    } else if (id == pfh_id::kBodyChecksum && !storedBodySum) {
      storedBodySum = pfhNumber(v);
    } else if (id == pfh_id::kBodyOffset && !bodyOffset) {
      bodyOffset = pfhNumber(v);
    } else if (id == pfh_id::kFileSize && !fileSize) {
      fileSize = pfhNumber(v);
    }
    return true;
  });
  if (result.status != PfhScanStatus::Complete) return c;
  c.isPfh = true;

  std::size_t headerLength = result.end;
  // A stored offset counts only if it lies between the end of the items and the end of the file.
  // Otherwise the header is taken to end right after the closing item, and the sums below use that
  // split.
  if (bodyOffset && *bodyOffset >= result.end && *bodyOffset <= file.size()) {
    c.bodyOffsetOk = true;
    headerLength = *bodyOffset;
  }
  c.fileSizeOk = fileSize && *fileSize == file.size();

  std::uint16_t sum = pfhByteSum(file.first(headerLength));
  if (headerChecksumPos) {
    // The stored checksum counts as zero in its own sum. Taking its two bytes off again does the
    // same: a total of 0x0500 with stored bytes 0x20 and 0x10 leaves 0x04D0. The cast keeps the
    // result modulo 65536.
    sum = static_cast<std::uint16_t>(sum - file[*headerChecksumPos] - file[*headerChecksumPos + 1]);
  }
  c.headerSum = sum;
  c.bodySum = pfhByteSum(file.subspan(headerLength));
  c.hasHeaderChecksum = storedHeaderSum.has_value();
  // headerChecksumPos is empty when the item was not two bytes long, so such a checksum is
  // reported as present but not as matching.
  c.headerChecksumOk = storedHeaderSum && headerChecksumPos && *storedHeaderSum == c.headerSum;
  c.hasBodyChecksum = storedBodySum.has_value();
  c.bodyChecksumOk = storedBodySum && *storedBodySum == c.bodySum;
  return c;
}

}  // namespace corvan::shared
