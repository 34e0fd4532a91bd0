// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/ax25_address.h>

#include <algorithm>

namespace corvan::shared {

// Converts between callsign text and the seven-byte AX.25 address form, and builds or reads the
// address pair that opens a frame. Six bytes hold the characters shifted left by one bit; the
// seventh holds the SSID in bits 1 to 4 and flags in the bits around it. Comparison ignores those
// flags, buildAddressField sets them and classifyAddressField reads them. readAddress copies seven
// bytes as they stand without checking that they form a callsign, and refuses shorter input.
std::optional<Ax25Address> readAddress(std::span<const std::uint8_t> data) {
  if (data.size() < 7) return std::nullopt;
  Ax25Address a;
  std::copy_n(data.begin(), 7, a.bytes.begin());
  return a;
}

// "qst-1" becomes A2 A6 A8 40 40 40 62: the letters are upper-cased and shifted, and the last byte
// is (1 << 1) | 0x60.
std::optional<Ax25Address> encodeAddress(std::string_view text) {
  std::string_view call = text;
  unsigned ssid = 0;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    call = text.substr(0, dash);
    std::string_view digits = text.substr(dash + 1);
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      ssid = ssid * 10 + static_cast<unsigned>(c - '0');
    }
    if (ssid > 15) return std::nullopt;
  }
  if (call.empty() || call.size() > 6) return std::nullopt;
  Ax25Address a;
  // 0x40 is a space shifted left by one; this padding is where addressText stops.
  a.bytes.fill(0x40);
  for (std::size_t i = 0; i < call.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(call[i]);
    // The shift would push bit 7 out of the byte, and a space inside the call would end it early
    // in addressText.
    if (c <= 0x20 || c >= 0x7F) return std::nullopt;
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    a.bytes[i] = static_cast<std::uint8_t>(c << 1);
  }
  a.bytes[6] = static_cast<std::uint8_t>((ssid << 1) | 0x60);
  return a;
}

// On failure out keeps its old value.
int encodeAddress(std::string_view text, Ax25Address& out) {
  auto a = encodeAddress(text);
  if (!a) return -1;
  out = *a;
  return 0;
}

std::string addressText(const Ax25Address& address) {
  std::string text;
  for (int i = 0; i < 6; ++i) {
    char c = static_cast<char>(address.bytes[i] >> 1);
    if (c == ' ') break;
    text.push_back(c);
  }
  // SSID 0 gets no suffix, so "QST-0" reads back as "QST".
  if (address.bytes[6] & 0x1E) text += "-" + std::to_string(address.ssid());
  return text;
}

bool sameCall(const Ax25Address& a, const Ax25Address& b) {
  return std::equal(a.bytes.begin(), a.bytes.begin() + 6, b.bytes.begin());
}

bool addressEqual(const Ax25Address& a, const Ax25Address& b) {
  return sameCall(a, b) && (a.bytes[6] & 0x1E) == (b.bytes[6] & 0x1E);
}

std::array<std::uint8_t, 14> buildAddressField(const Ax25Address& destination, const Ax25Address& source,
                                               CommandResponse marking) {
  std::array<std::uint8_t, 14> field{};
  std::copy(destination.bytes.begin(), destination.bytes.end(), field.begin());
  std::copy(source.bytes.begin(), source.bytes.end(), field.begin() + 7);
  // Received addresses may carry old flags, so both are cleared first. Bit 0 marks the last
  // address of the field: off for the destination, on for the source.
  field[6] = static_cast<std::uint8_t>(field[6] & ~0x01 & ~0x80);
  field[13] = static_cast<std::uint8_t>((field[13] | 0x01) & ~0x80);
  if (marking == CommandResponse::Command) field[6] |= 0x80;
  if (marking == CommandResponse::Response) field[13] |= 0x80;
  return field;
}

CommandResponse classifyAddressField(const Ax25Address& destination, const Ax25Address& source) {
  bool dst = destination.bytes[6] & 0x80;
  bool src = source.bytes[6] & 0x80;
  // Two set bits count as Neither, just like two clear ones.
  if (dst == src) return CommandResponse::Neither;
  return src ? CommandResponse::Response : CommandResponse::Command;
}

namespace fixed_address {
namespace {
// The result is dereferenced unchecked, so the text must be one that encodeAddress accepts: at
// most six characters before any dash.
Ax25Address make(std::string_view text) { return *encodeAddress(text); }
}  // namespace
Ax25Address qst1() { return make("QST-1"); }
Ax25Address pblist() { return make("PBLIST"); }
Ax25Address pbfull() { return make("PBFULL"); }
Ax25Address pbshut() { return make("PBSHUT"); }
Ax25Address pbwait() { return make("PBWAIT"); }
Ax25Address status() { return make("STATUS"); }
Ax25Address bstat() { return make("BSTAT"); }
Ax25Address bbstat() { return make("BBSTAT"); }
Ax25Address tlm() { return make("TLM"); }
Ax25Address kepset() { return make("KEPSET"); }
}  // namespace fixed_address

}  // namespace corvan::shared
