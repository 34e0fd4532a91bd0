// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/ftl0.h>

#include <algorithm>
#include <cstdio>

#include <corvan/shared/pfh.h>

#include <corvan/satsim/modern_dialect.h>

#include "bytes.h"

namespace corvan::satsim {

namespace ftl0 {
// Runs the server side of FTL0 uploads for a station. receive cuts the incoming bytes into packets
// and handle directs each one by type. uploadCommand opens or resumes an entry in m_ctx.partials,
// data packets fill it, and dataEnd checks it and hands it to the store. m_current links these
// steps and is zero while no transfer is open.
std::vector<std::uint8_t> packet(std::uint8_t type, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  const std::size_t n = data.size();
  out.push_back(static_cast<std::uint8_t>(n & 0xFF));
  // The length has 11 bits, the top three sharing a byte with the type. For 300 bytes the first
  // byte is 0x2C and the second is 0x20 plus the type. Data must stay below 2048 bytes.
  out.push_back(static_cast<std::uint8_t>((type & 0x1F) | (((n >> 8) & 0x07) << 5)));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}
}  // namespace ftl0

namespace {
std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}
}  // namespace

void Ftl0Server::start() {
  std::vector<std::uint8_t> data;
  putLe32(data, m_ctx.unixNow());
  data.push_back(0x00);  // flags
  // The modern login data replaces the bytes built above; it is not added to them.
  if (m_ctx.modern) data = modern::loginData(m_ctx.unixNow());
  m_send(ftl0::packet(ftl0::kLoginResp, data));
  m_ctx.log("FTL0: " + m_uploader + " logged in");
}

void Ftl0Server::receive(std::span<const std::uint8_t> bytes) {
  // Packets need not line up with the received chunks. An incomplete one stays in m_stream until
  // the rest arrives.
  m_stream.insert(m_stream.end(), bytes.begin(), bytes.end());
  std::size_t pos = 0;
  while (m_stream.size() - pos >= 2) {
    const std::size_t length = m_stream[pos] | (static_cast<std::size_t>(m_stream[pos + 1] >> 5) << 8);
    const std::uint8_t type = m_stream[pos + 1] & 0x1F;
    if (m_stream.size() - pos < 2 + length) break;
    // The span points into m_stream, so handling a packet must not change that buffer. Used bytes
    // are therefore erased after the loop.
    handle(type, std::span(m_stream).subspan(pos + 2, length));
    pos += 2 + length;
  }
  m_stream.erase(m_stream.begin(), m_stream.begin() + static_cast<std::ptrdiff_t>(pos));
}

void Ftl0Server::handle(std::uint8_t type, std::span<const std::uint8_t> data) {
  switch (type) {
    case ftl0::kUploadCmd:
      uploadCommand(data);
      return;
    case ftl0::kData: {
      auto it = m_ctx.partials.find(m_current);
      if (m_current == 0 || it == m_ctx.partials.end()) {
        m_ctx.log("FTL0: " + m_uploader + " sent data outside an upload");
        return;
      }
      PartialUpload& p = it->second;
      // Data never grows past the announced length. With 90 of 100 bytes held, a packet of 20 adds
      // 10 and sets overflow, which dataEnd later answers with a nak.
      const std::size_t room = p.length - p.data.size();
      if (data.size() > room) p.overflow = true;
      p.data.insert(p.data.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(room, data.size())));
      return;
    }
    case ftl0::kDataEnd:
      dataEnd();
      return;
    default:
      m_ctx.log("FTL0: " + m_uploader + " sent packet type " + std::to_string(type) + ", ignored");
  }
}

// Answers an upload command that cannot be followed, whereas nak turns down a transfer at its end.
void Ftl0Server::refuse(std::uint8_t code) {
  const std::uint8_t data[1] = {code};
  m_send(ftl0::packet(ftl0::kUlErrorResp, data));
  m_ctx.log("FTL0: upload refused, code " + std::to_string(code));
}

void Ftl0Server::nak(std::uint8_t code, bool dropPartial) {
  const std::uint8_t data[1] = {code};
  m_send(ftl0::packet(ftl0::kUlNakResp, data));
  m_ctx.log("FTL0: file " + hex(m_current) + " not accepted, code " + std::to_string(code));
  // The erase needs m_current, so that is cleared last. It also ends the life of the entry dataEnd
  // refers to, which is why dataEnd returns right after each nak.
  if (dropPartial) m_ctx.partials.erase(m_current);
  m_current = 0;
}

void Ftl0Server::uploadCommand(std::span<const std::uint8_t> data) {
  ByteReader r(data);
  auto number = r.le(4);
  auto length = r.le(4);
  // Fewer than 8 bytes are refused before m_current is cleared, so a transfer in progress survives
  // a malformed command.
  if (!number || !length) {
    refuse(ftl0::kErrIllFormed);
    return;
  }
  m_current = 0;  // a new command abandons the transfer in progress (kept as a partial)
  std::uint32_t offset = 0;
  // Number zero asks for a new file; any other number resumes a partial one.
  if (*number == 0) {
    if (*length == 0) {
      refuse(ftl0::kErrBadContinue);
      return;
    }
    if (*length > m_ctx.maxUpload) {
      refuse(ftl0::kErrNoRoom);
      return;
    }
    const std::uint32_t n = m_ctx.store.reserveNumber();
    m_ctx.partials[n] = PartialUpload{m_uploader, *length, {}, false};
    m_current = n;
    m_ctx.log("FTL0: " + m_uploader + " uploads " + std::to_string(*length) + " bytes as file " + hex(n));
  } else {
    auto it = m_ctx.partials.find(*number);
    // A partial belongs to the station that began it. Another station gets the same answer as for
    // a number without a partial.
    if (it == m_ctx.partials.end() || it->second.uploader != m_uploader) {
      const bool complete = m_ctx.store.find(*number) && !m_ctx.completeUnknown;
      refuse(complete ? ftl0::kErrFileComplete : ftl0::kErrNoSuchFile);
      return;
    }
    if (it->second.length != *length) {
      refuse(ftl0::kErrBadContinue);
      return;
    }
    m_current = *number;
    // The station resumes after the bytes already held: with 400 of 1000 stored, it is told to go
    // on from 400.
    offset = static_cast<std::uint32_t>(it->second.data.size());
    m_ctx.log("FTL0: " + m_uploader + " continues file " + hex(m_current) + " from " + std::to_string(offset));
  }
  std::vector<std::uint8_t> go;
  putLe32(go, m_current);
  putLe32(go, offset);
  m_send(ftl0::packet(ftl0::kUlGoResp, go));
}

void Ftl0Server::dataEnd() {
  auto it = m_ctx.partials.find(m_current);
  if (m_current == 0 || it == m_ctx.partials.end()) {
    m_ctx.log("FTL0: " + m_uploader + " ended data outside an upload");
    return;
  }
  PartialUpload& p = it->second;
  // The checks run from the transfer to its content: too much data, too little, header, checksums.
  // Too little is the one case that keeps the partial.
  if (p.overflow) {
    nak(ftl0::kErrBadContinue, true);
    return;
  }
  if (p.data.size() != p.length) {
    nak(ftl0::kErrBadContinue, false);  // kept: the station may continue it
    return;
  }
  const auto check = shared::checkPfhFile(p.data);
  const auto fields = shared::readPfhFields(p.data);
  // A size item must tell the truth; a header without one is taken as it is.
  if (!check.isPfh || !fields || !check.bodyOffsetOk || (fields->fileSize && !check.fileSizeOk)) {
    nak(ftl0::kErrBadHeader, true);
    return;
  }
  if (check.hasHeaderChecksum && !check.headerChecksumOk) {
    nak(ftl0::kErrHeaderCheck, true);
    return;
  }
  if (check.hasBodyChecksum && !check.bodyChecksumOk) {
    nak(ftl0::kErrBodyCheck, true);
    return;
  }
  StoreError error = StoreError::None;
  // A modern server files the upload under the number its header carries.
  const std::uint32_t number = m_ctx.modern ? fields->fileNumber.value_or(0) : m_current;
  if (!m_ctx.store.addAs(number, p.data, m_ctx.unixNow(), m_uploader, &error)) {
    m_ctx.log(std::string("FTL0: stored file refused: ") + storeErrorText(error));
    nak(ftl0::kErrBadHeader, true);
    return;
  }
  // The acknowledgement follows the store's acceptance, so a station is not told of success for a
  // file that was refused.
  m_send(ftl0::packet(ftl0::kUlAckResp));
  m_ctx.log("FTL0: file " + hex(m_current) + " (" + std::to_string(p.length) + " bytes) from " + m_uploader +
            " accepted");
  ++m_accepted;
  // `p` refers into this entry, so the erase waits until the log line has used its length.
  m_ctx.partials.erase(it);
  m_current = 0;
}

}  // namespace corvan::satsim
