// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's notices as the suite's message boxes.
#pragma once

#include <corvan/updater/orrery_run.h>

class QWidget;

namespace corvan::updater {

// An OK box with the notice's caption, text and icon, through the platform's
// message-box host (which prints it where there is no screen).
void showNoticeBox(QWidget* owner, const Notice& notice);

}  // namespace corvan::updater
