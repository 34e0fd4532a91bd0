// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/dde_service.h"

#include <algorithm>
#include <cctype>

#include "core/engine.h"

namespace corvan::engine {

namespace {

// Offers the latest telemetry frame to data-exchange clients and lets them poke lines into the
// log. PublishTelemetry encodes a frame into the single slot and advises; DDECALLBACK then copies
// the slot out when a client asks. Nothing is encoded until StartDdeService has a registered
// server and a client's connection is confirmed. Pokes reach the log through the engine pointer
// kept at the start, so that engine must outlive the running service.
bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Pokes longer than this are cut (the log shows one line).
inline constexpr std::size_t kPokeLimit = 100;

}  // namespace

bool encodeTelemetry(std::span<const std::uint8_t> frame, TelemetrySlot& slot) {
  // The frame is built in a local array, so giving up halfway leaves the caller's slot untouched.
  std::array<std::uint8_t, TelemetrySlot::kSize> out{};
  std::size_t n = 0;
  out[n++] = 0xC0;
  out[n++] = 0x00;
  for (std::uint8_t b : frame) {
    const std::size_t need = (b == 0xC0 || b == 0xDB) ? 2 : 1;
    // n already counts the opening C0 00, so 345 plain bytes just fit (2 + 345 = 347), but only
    // 172 bytes that all need escaping (2 + 344 = 346).
    if (n + need > TelemetrySlot::kLimit) return false;
    if (b == 0xC0) {
      out[n++] = 0xDB;
      out[n++] = 0xDC;
    } else if (b == 0xDB) {
      out[n++] = 0xDB;
      out[n++] = 0xDD;
    } else {
      out[n++] = b;
    }
  }
  out[n++] = 0xC0;
  slot.bytes = out;
  slot.length = n;
  return true;
}

void DdeTelemetryService::StartDdeService(Engine& engine) {
  // Set even when the server already runs, so that pokes go to the engine passed last.
  m_engine = &engine;
  if (m_server) return;
  if (m_factory)
    m_server = m_factory(std::string(kDdeService),
                         [this](const platform::dde::Request& r) { return DDECALLBACK(r); });
  if (!m_server || !m_server->isRegistered()) {
    // Dropping an unregistered server keeps running() false and lets a later start try again.
    m_server.reset();
    engine.log(kRed, "DDE Initialisation failure.");
  }
}

void DdeTelemetryService::StopDdeService() {
  if (!m_server) return;
  if (m_conversation) m_server->disconnect(m_conversation);
  m_conversation = 0;
  m_server.reset();
}

void DdeTelemetryService::PublishTelemetry(std::span<const std::uint8_t> frame) {
  if (!m_server || m_conversation == 0) return;
  if (!encodeTelemetry(frame, m_slot)) return;
  m_server->postAdvise(kDdeTopic, kDdeItem);
}

platform::dde::Result DdeTelemetryService::DDECALLBACK(const platform::dde::Request& r) {
  using platform::dde::Transaction;
  platform::dde::Result result;
  switch (r.type) {
    case Transaction::Connect:
      result.ack = equalNoCase(r.service, kDdeService);
      break;
    case Transaction::ConnectConfirm:
      m_conversation = r.conversation;
      break;
    case Transaction::Disconnect:
      // Only the remembered conversation is forgotten: an older one ending
      // must not stop the publishing for the newer.
      if (r.conversation == m_conversation) m_conversation = 0;
      break;
    case Transaction::AdviseStart:
      result.ack = true;
      break;
    case Transaction::AdviseRequest:
    case Transaction::Request:
      // Before the first encoded frame the result carries no data; afterwards it holds only the
      // used part of the slot.
      if (m_slot.length > 0) result.data.emplace(m_slot.bytes.begin(), m_slot.bytes.begin() + m_slot.length);
      break;
    case Transaction::Poke: {
      if (!equalNoCase(r.topic, kDdeTopic)) break;
      const std::size_t n = std::min(r.data.size(), kPokeLimit);
      std::string text(r.data.begin(), r.data.begin() + static_cast<std::ptrdiff_t>(n));
      // Cut at the first zero byte after the length limit: "abc", a zero and "xyz" log as "abc".
      // Text that ends up empty is neither logged nor acknowledged.
      if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
      if (text.empty()) break;
      if (m_engine) m_engine->log(kRed, text);
      result.ack = true;
      break;
    }
    default:
      break;
  }
  return result;
}

}  // namespace corvan::engine
