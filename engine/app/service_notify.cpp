// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/service_notify.h"

#ifdef CORVAN_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace corvan::engine::app {

// Sends the service state to systemd as newline-separated assignments, so a newline inside status
// would begin another assignment.
void notifyReady(const std::string& status) {
#ifdef CORVAN_HAVE_SYSTEMD
  sd_notify(0, ("READY=1\nSTATUS=" + status).c_str());
#else
  (void)status;
#endif
}

void notifyStopping() {
#ifdef CORVAN_HAVE_SYSTEMD
  // Kept across calls: only the first one sends.
  static bool sent = false;
  if (sent) return;
  sent = true;
  sd_notify(0, "STOPPING=1\nSTATUS=Ending the session");
#endif
}

}  // namespace corvan::engine::app
