// SPDX-License-Identifier: GPL-3.0-or-later
// The updater without a display: the same run without a window; the
// message-box host prints the notices.
#pragma once

#include <corvan/platform/bus.h>
#include <corvan/updater/orrery_run.h>

namespace corvan::updater {

// Registers the "Orrery" endpoint for the length of the run, as the window
// would, so that a second start finds it.
class HeadlessHost : public OrreryHost {
 public:
  HeadlessHost();

  void tellHelmsman() override;
  void showNotice(const Notice& notice) override;

 private:
  platform::BusEndpoint m_endpoint;
};

}  // namespace corvan::updater
