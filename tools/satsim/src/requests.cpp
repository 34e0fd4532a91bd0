// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/requests.h>

#include <algorithm>

#include "bytes.h"

namespace corvan::satsim {

// Decodes the payloads of file and directory requests, and turns the holes of a file request into
// byte ranges that can be sent. Each parser reads fixed-width fields in order and returns either a
// request or Malformed, which carries a refusal reason once the kind of request is known. Holes
// are not checked against the file here, as the parser has no file size; requestedRanges() does
// that later.
ParsedRequest parseFileRequest(std::span<const std::uint8_t> info) {
  ByteReader r(info);
  auto flags = r.le(1);
  auto number = r.le(4);
  auto block = r.le(2);
  if (!flags || !number || !block) return Malformed{};
  FileRequest req;
  req.fileNumber = *number;
  req.blockSize = static_cast<std::uint16_t>(*block);
  if (*flags == 0x10) {
    req.wholeFile = true;
    return req;
  }
  if (*flags != 0x12) return Malformed{};
  req.wholeFile = false;
  if (r.remaining() == 0 || r.remaining() % 5 != 0 || r.remaining() / 5 > kMaxRequestHoles)
    return Malformed{RequestRefusal::CannotBroadcast};
  // The length check above makes these dereferences valid: whole entries of five bytes remain.
  while (r.remaining() >= 5) {
    const std::uint32_t low = *r.le(2);
    const std::uint32_t high = *r.le(1);
    const std::uint32_t length = *r.le(2);
    // A 24-bit offset in two parts: low 0x0010 and high 0x02 give 0x020010.
    const std::uint32_t offset = low | (high << 16);
    if (length == 0) continue;
    req.holes.push_back({offset, offset + length});
  }
  // A list of nothing but zero-length holes is refused like an empty one.
  if (req.holes.empty()) return Malformed{RequestRefusal::CannotBroadcast};
  return req;
}

ParsedRequest parseDirectoryRequest(std::span<const std::uint8_t> info) {
  ByteReader r(info);
  auto flags = r.le(1);
  if (!flags) return Malformed{};
  if (*flags == 0x11) {
    auto number = r.le(4);
    if (!number) return Malformed{};
    return ReceiptAck{*number};
  }
  if (*flags != 0x10) return Malformed{};
  auto block = r.le(2);
  if (!block) return Malformed{RequestRefusal::BadDirectory};
  DirectoryRequest req;
  req.blockSize = static_cast<std::uint16_t>(*block);
  if (r.remaining() == 0 || r.remaining() % 8 != 0 || r.remaining() / 8 > kMaxRequestHoles)
    return Malformed{RequestRefusal::BadDirectory};
  while (r.remaining() >= 8) {
    const std::uint32_t start = *r.le(4);
    const std::uint32_t end = *r.le(4);
    if (start > end) return Malformed{RequestRefusal::BadDirectorySpan};
    req.spans.push_back({start, end});
  }
  return req;
}

std::vector<ByteRange> requestedRanges(const FileRequest& request, std::uint32_t size) {
  std::vector<ByteRange> out;
  if (request.wholeFile) {
    if (size > 0) out.push_back({0, size});
    return out;
  }
  for (auto h : request.holes) {
    // A hole reaching past the end is cut there; one starting at or after it becomes empty and is
    // dropped.
    h.end = std::min(h.end, size);
    if (h.start < h.end) out.push_back(h);
  }
  std::sort(out.begin(), out.end(), [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
  // Overlapping holes would send the same bytes twice.
  std::vector<ByteRange> merged;
  for (const auto& h : out) {
    // Touching ranges join too: {0,100} and {100,150} become {0,150}. The max keeps the longer end
    // when a hole lies inside its predecessor.
    if (!merged.empty() && h.start <= merged.back().end) merged.back().end = std::max(merged.back().end, h.end);
    else merged.push_back(h);
  }
  return merged;
}

}  // namespace corvan::satsim
