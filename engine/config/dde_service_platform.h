// SPDX-License-Identifier: GPL-3.0-or-later
// The telemetry service's server in the program: the platform's local
// data-exchange module (needs corvan_platform_qt and a Qt event loop).
#pragma once

#include <memory>
#include <string>

#include <corvan/platform/dde.h>

#include "config/dde_service.h"

namespace corvan::engine {

class PlatformDdeServer final : public DdeServerPort {
 public:
  PlatformDdeServer(std::string service, platform::dde::Server::Callback callback)
      : m_server(std::move(service), std::move(callback)) {}
  bool isRegistered() const override { return m_server.isRegistered(); }
  int postAdvise(std::string_view topic, std::string_view item) override { return m_server.postAdvise(topic, item); }
  bool disconnect(std::uint32_t conversation) override { return m_server.disconnect(conversation); }

 private:
  platform::dde::Server m_server;
};

inline DdeServerFactory platformDdeServerFactory() {
  return [](std::string service, platform::dde::Server::Callback callback) -> std::unique_ptr<DdeServerPort> {
    return std::make_unique<PlatformDdeServer>(std::move(service), std::move(callback));
  };
}

}  // namespace corvan::engine
