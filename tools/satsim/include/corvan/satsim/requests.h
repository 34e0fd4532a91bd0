// SPDX-License-Identifier: GPL-3.0-or-later
// Broadcast requests as ground stations send them: UI frames to the broadcast
// callsign, PID 0xBB for a file, PID 0xBD for directory spans.
#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace corvan::satsim {

// A byte range of a file, half-open.
struct ByteRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// A span of upload times, both ends included.
struct TimeSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

inline constexpr std::size_t kMaxRequestHoles = 11;

// flags 0x10: the whole file; 0x12: the listed holes (offset 24 bits, length 16 bits).
struct FileRequest {
  std::uint32_t fileNumber = 0;
  std::uint16_t blockSize = 0;
  bool wholeFile = true;
  std::vector<ByteRange> holes;
};

// flags 0x10 with time spans.
struct DirectoryRequest {
  std::uint16_t blockSize = 0;
  std::vector<TimeSpan> spans;
};

// flags 0x11: a station confirms it has a file addressed to it.
struct ReceiptAck {
  std::uint32_t fileNumber = 0;
};

// The answer code of a request that cannot be queued ("NO -%d").
enum class RequestRefusal { None = 0, QueueFull = 1, NoSuchFile = 2, CannotBroadcast = 3, BadDirectory = 4,
                            BadDirectorySpan = 5 };

struct Malformed {
  RequestRefusal refusal = RequestRefusal::None;  // None: not a request at all, no answer
};

using ParsedRequest = std::variant<FileRequest, DirectoryRequest, ReceiptAck, Malformed>;

// PID 0xBB information field.
ParsedRequest parseFileRequest(std::span<const std::uint8_t> info);
// PID 0xBD information field.
ParsedRequest parseDirectoryRequest(std::span<const std::uint8_t> info);

// The byte ranges of a file of `size` bytes that a request asks for: the
// holes cut to the file and sorted, or the whole file.
std::vector<ByteRange> requestedRanges(const FileRequest& request, std::uint32_t size);

}  // namespace corvan::satsim
