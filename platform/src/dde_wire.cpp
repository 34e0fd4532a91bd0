// SPDX-License-Identifier: GPL-3.0-or-later
#include "dde_wire.h"

namespace corvan::platform::dde::wire {
namespace {

// Converts data-exchange frames to bytes and back. encode writes the type and that type's fields
// into a body, then puts the length in front; take checks the length at the front of a receive
// buffer, parses the body through Reader and removes the frame. The field order in the two
// switches must stay the same, since the bytes carry no field names.
void put16(std::vector<std::uint8_t>& o, std::size_t v) {
  o.push_back(static_cast<std::uint8_t>(v));
  o.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& o, std::size_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putString(std::vector<std::uint8_t>& o, const std::string& s) {
  // The length field has 16 bits, so a longer string is cut to 65535 bytes; otherwise the count
  // would wrap and the rest be read as the next field.
  std::size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
  put16(o, n);
  o.insert(o.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}
void putData(std::vector<std::uint8_t>& o, const std::vector<std::uint8_t>& d) {
  put32(o, d.size());
  o.insert(o.end(), d.begin(), d.end());
}

// Bounds-checked reader over one body.
class Reader {
 public:
  // Keeps m_pos <= m_n, so m_n - m_pos is the count of bytes left and cannot wrap. Lengths are
  // compared with that count rather than added to the position. The bytes are borrowed and must
  // outlive the reader.
  Reader(const std::uint8_t* p, std::size_t n) : m_p(p), m_n(n) {}
  bool u8(std::uint8_t& v) {
    if (m_n - m_pos < 1) return false;
    v = m_p[m_pos++];
    return true;
  }
  bool str(std::string& s) {
    if (m_n - m_pos < 2) return false;
    std::size_t len = m_p[m_pos] | (static_cast<std::size_t>(m_p[m_pos + 1]) << 8);
    m_pos += 2;
    // A failure here leaves the position past the length field, so a reader is not usable for a
    // retry; take drops the whole parse.
    if (m_n - m_pos < len) return false;
    s.assign(reinterpret_cast<const char*>(m_p + m_pos), len);
    m_pos += len;
    return true;
  }
  bool data(std::vector<std::uint8_t>& d) {
    if (m_n - m_pos < 4) return false;
    std::size_t len = 0;
    for (int i = 0; i < 4; ++i) len |= static_cast<std::size_t>(m_p[m_pos + i]) << (8 * i);
    m_pos += 4;
    if (m_n - m_pos < len) return false;
    d.assign(m_p + m_pos, m_p + m_pos + len);
    m_pos += len;
    return true;
  }
  bool atEnd() const { return m_pos == m_n; }

 private:
  const std::uint8_t* m_p;
  std::size_t m_n;
  std::size_t m_pos = 0;
};

}  // namespace

std::vector<std::uint8_t> encode(const Frame& f) {
  std::vector<std::uint8_t> body;
  body.push_back(static_cast<std::uint8_t>(f.type));
  switch (f.type) {
    case Type::Connect:
      putString(body, f.name);
      break;
    case Type::AdviseStart:
    case Type::AdviseStop:
    case Type::Request:
      putString(body, f.name);
      putString(body, f.format);
      break;
    case Type::Poke:
    case Type::Advise:
      putString(body, f.name);
      putString(body, f.format);
      putData(body, f.data);
      break;
    case Type::Reply:
      // Bit 0 is ok and bit 1 is hasData, so a successful reply with data sends 3. The data length
      // follows even when there is no data, as 0.
      body.push_back(static_cast<std::uint8_t>((f.ok ? 1 : 0) | (f.hasData ? 2 : 0)));
      putData(body, f.data);
      break;
    case Type::Disconnect:
    case Type::Terminate:
      break;
  }
  std::vector<std::uint8_t> out;
  put32(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Take take(std::vector<std::uint8_t>& buffer, Frame& out) {
  if (buffer.size() < 4) return Take::NeedMore;
  std::size_t len = 0;
  for (int i = 0; i < 4; ++i) len |= static_cast<std::size_t>(buffer[i]) << (8 * i);
  if (len < 1 || len > kMaxBody) return Take::Malformed;
  if (buffer.size() - 4 < len) return Take::NeedMore;
  Reader r(buffer.data() + 4, len);
  Frame f;
  std::uint8_t type = 0;
  // Cannot fail, as len is at least 1.
  r.u8(type);
  bool ok = true;
  switch (type) {
    case static_cast<std::uint8_t>(Type::Connect):
      ok = r.str(f.name);
      break;
    case static_cast<std::uint8_t>(Type::AdviseStart):
    case static_cast<std::uint8_t>(Type::AdviseStop):
    case static_cast<std::uint8_t>(Type::Request):
      ok = r.str(f.name) && r.str(f.format);
      break;
    case static_cast<std::uint8_t>(Type::Poke):
    case static_cast<std::uint8_t>(Type::Advise):
      ok = r.str(f.name) && r.str(f.format) && r.data(f.data);
      break;
    case static_cast<std::uint8_t>(Type::Reply): {
      std::uint8_t flags = 0;
      ok = r.u8(flags) && r.data(f.data) && flags <= 3;
      f.ok = flags & 1;
      f.hasData = flags & 2;
      break;
    }
    case static_cast<std::uint8_t>(Type::Disconnect):
    case static_cast<std::uint8_t>(Type::Terminate):
      break;
    default:
      return Take::Malformed;
  }
  // Leftover bytes are as wrong as missing ones: a Connect with topic "AB" has a body of exactly 1
  // + 2 + 2 = 5 bytes.
  if (!ok || !r.atEnd()) return Take::Malformed;
  f.type = static_cast<Type>(type);
  // Reached only after a full parse, so on any other result the caller's buffer and out are
  // unchanged.
  buffer.erase(buffer.begin(), buffer.begin() + 4 + static_cast<std::ptrdiff_t>(len));
  out = std::move(f);
  return Take::Frame;
}

}  // namespace corvan::platform::dde::wire
