// SPDX-License-Identifier: GPL-3.0-or-later
// The telemetry data-exchange service: service "Orbiter", topic "Receive",
// item "TLM", data in format "AX25KISS". Telemetry decoders on the station
// take the satellite's telemetry frames from it and may poke a line of text
// into the message log. The server itself comes from the program (the
// platform's data-exchange module); tests hand in a fake.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <corvan/platform/dde.h>

namespace corvan::engine {

struct Engine;

inline constexpr std::string_view kDdeService = "Orbiter";
inline constexpr std::string_view kDdeTopic = "Receive";
inline constexpr std::string_view kDdeItem = "TLM";
inline constexpr std::string_view kDdeFormat = "AX25KISS";

// The last telemetry frame in KISS form: C0, 00, the frame from its first
// address byte to its last information byte with C0 sent as DB DC and DB as
// DB DD, then C0. No CRC.
struct TelemetrySlot {
  static constexpr std::size_t kSize = 350;
  static constexpr std::size_t kLimit = 347;  // encoded bytes before the closing C0
  std::array<std::uint8_t, kSize> bytes{};
  std::size_t length = 0;  // 0 = no frame yet

  std::span<const std::uint8_t> data() const { return {bytes.data(), length}; }
};

// Encodes frame into slot. A frame whose encoding would pass 347 bytes
// leaves the slot as it was (the last whole frame stays) and gives false.
bool encodeTelemetry(std::span<const std::uint8_t> frame, TelemetrySlot& slot);

// What the service needs of a server: the platform's Server in the program.
class DdeServerPort {
 public:
  virtual ~DdeServerPort() = default;
  virtual bool isRegistered() const = 0;
  // DdePostAdvise: how many conversations were sent data.
  virtual int postAdvise(std::string_view topic, std::string_view item) = 0;
  virtual bool disconnect(std::uint32_t conversation) = 0;
};
// Registers a service name with its transaction callback; nullptr when the
// service cannot be offered at all.
using DdeServerFactory = std::function<std::unique_ptr<DdeServerPort>(
    std::string service, std::function<platform::dde::Result(const platform::dde::Request&)> callback)>;

class DdeTelemetryService {
 public:
  explicit DdeTelemetryService(DdeServerFactory factory) : m_factory(std::move(factory)) {}

  // StartDdeService: registers "Orbiter"; when it cannot be offered logs
  // "DDE Initialisation failure." in red and the engine works on without it.
  void StartDdeService(Engine& engine);
  // StopDdeService: ends the open conversation and unregisters.
  void StopDdeService();
  // PublishTelemetry: while a conversation is open, the frame goes into the
  // slot and the advise loops are told.
  void PublishTelemetry(std::span<const std::uint8_t> frame);

  // DDECALLBACK: one transaction of a client.
  platform::dde::Result DDECALLBACK(const platform::dde::Request& request);

  bool running() const { return m_server != nullptr; }
  std::uint32_t conversation() const { return m_conversation; }
  const TelemetrySlot& slot() const { return m_slot; }

 private:
  DdeServerFactory m_factory;
  std::unique_ptr<DdeServerPort> m_server;
  Engine* m_engine = nullptr;
  std::uint32_t m_conversation = 0;  // the last confirmed one; 0 = none
  TelemetrySlot m_slot;
};

}  // namespace corvan::engine
