// SPDX-License-Identifier: GPL-3.0-or-later
// The one message the updater sends to the tracking program.
#pragma once

namespace corvan::updater {

// Posts 2037 (wParam 0, lParam 0) to the window of class "Helmsman" when one
// runs; nothing otherwise. True when it was delivered.
bool postKepsUpdatedToHelmsman();

}  // namespace corvan::updater
