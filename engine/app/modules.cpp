// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/modules.h"

#include <QApplication>

#include "app/upload_status_window.h"

#include "broadcast/platform_bus.h"
#include "broadcast/reception.h"
#include "config/dde_service_platform.h"
#include "config/services.h"
#include "requests/request_module.h"

namespace corvan::engine::app {

namespace {
// Reception, requests and services join here as their modules arrive.
class ProgramModules final : public EngineModules {
 public:
  ServiceHooks* services() override { return &m_services; }
  ReceptionHooks* reception() override { return &m_reception; }
  RequestHooks* requests() override { return &m_requests; }
  void attach(Engine& engine) override {
    wireReception(engine, &m_bus, &m_requests);
    // The Upload Status window where there is a screen (not --headless).
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      m_uploadWindow = std::make_unique<UploadStatusWindow>(engine);
      setUploadStatusView(engine, m_uploadWindow.get());
    }
  }

 private:
  BroadcastReception m_reception;
  RequestModule m_requests;
  std::unique_ptr<UploadStatusWindow> m_uploadWindow;
  PlatformProgramBus m_bus;
  EngineServices m_services{platformDdeServerFactory()};
};
}  // namespace

std::unique_ptr<EngineModules> makeEngineModules() { return std::make_unique<ProgramModules>(); }

}  // namespace corvan::engine::app
