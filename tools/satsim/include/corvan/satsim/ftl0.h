// SPDX-License-Identifier: GPL-3.0-or-later
// The FTL0 upload server of one connection. FTL0 packets travel as a byte
// stream inside the connection's I frames: a 2-byte header (length bits 0-7;
// type in bits 0-4 and length bits 8-10 in bits 5-7 of the second byte), then
// `length` data bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/satsim/file_store.h>

namespace corvan::satsim {

namespace ftl0 {
inline constexpr std::uint8_t kData = 0;
inline constexpr std::uint8_t kDataEnd = 1;
inline constexpr std::uint8_t kLoginResp = 2;
inline constexpr std::uint8_t kUploadCmd = 3;
inline constexpr std::uint8_t kUlGoResp = 4;
inline constexpr std::uint8_t kUlErrorResp = 5;
inline constexpr std::uint8_t kUlAckResp = 6;
inline constexpr std::uint8_t kUlNakResp = 7;

// Error codes of UL_ERROR_RESP and UL_NAK_RESP.
inline constexpr std::uint8_t kErrIllFormed = 1;      // command too short
inline constexpr std::uint8_t kErrBadContinue = 2;     // length differs from the one begun
inline constexpr std::uint8_t kErrNoSuchFile = 4;      // no upload under that number
inline constexpr std::uint8_t kErrFileComplete = 12;   // already uploaded
inline constexpr std::uint8_t kErrNoRoom = 13;
inline constexpr std::uint8_t kErrBadHeader = 14;      // not a PFH, or its items do not fit the file
inline constexpr std::uint8_t kErrHeaderCheck = 15;    // header checksum wrong
inline constexpr std::uint8_t kErrBodyCheck = 16;      // body checksum wrong

// A packet: header and data. Data longer than 2047 bytes cannot be framed.
std::vector<std::uint8_t> packet(std::uint8_t type, std::span<const std::uint8_t> data = {});
}  // namespace ftl0

// Uploads begun and not finished, kept across connections so that a station
// can continue from where its link broke.
struct PartialUpload {
  std::string uploader;  // callsign text
  std::uint32_t length = 0;
  std::vector<std::uint8_t> data;
  bool overflow = false;  // more bytes came than announced
};
using PartialUploads = std::map<std::uint32_t, PartialUpload>;

struct Ftl0Context {
  FileStore& store;
  PartialUploads& partials;
  std::function<std::uint32_t()> unixNow;
  std::function<void(std::string_view)> log;
  std::uint32_t maxUpload = 2000000;  // bytes; larger uploads are refused for lack of room
  bool modern = false;                // LOGIN_RESP of 8 bytes; the header's own file number kept
  bool completeUnknown = false;       // a CONTINUE of a file already taken whole is refused with 4, not 12
};

class Ftl0Server {
 public:
  using Send = std::function<void(std::vector<std::uint8_t> packet)>;

  Ftl0Server(Ftl0Context& context, std::string uploader, Send send)
      : m_ctx(context), m_uploader(std::move(uploader)), m_send(std::move(send)) {}

  // The connection is up: LOGIN_RESP with the satellite's time.
  void start();
  // Bytes of one in-sequence I frame.
  void receive(std::span<const std::uint8_t> bytes);

  std::uint32_t accepted() const { return m_accepted; }

 private:
  void handle(std::uint8_t type, std::span<const std::uint8_t> data);
  void uploadCommand(std::span<const std::uint8_t> data);
  void dataEnd();
  void refuse(std::uint8_t code);
  void nak(std::uint8_t code, bool dropPartial);

  Ftl0Context& m_ctx;
  std::string m_uploader;
  Send m_send;
  std::vector<std::uint8_t> m_stream;
  std::uint32_t m_current = 0;  // file number being received, 0 = none
  std::uint32_t m_accepted = 0;
};

}  // namespace corvan::satsim
