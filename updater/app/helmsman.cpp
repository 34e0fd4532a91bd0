// SPDX-License-Identifier: GPL-3.0-or-later
#include "helmsman.h"

#include <corvan/platform/bus.h>
#include <corvan/updater/orrery_run.h>

namespace corvan::updater {

bool postKepsUpdatedToHelmsman() {
  const auto helmsman = platform::findWindow(kHelmsmanClass);
  if (!helmsman) return false;
  platform::BusMessage message;
  message.msg = kKepsUpdatedMessage;
  return platform::postMessage(*helmsman, message);
}

}  // namespace corvan::updater
