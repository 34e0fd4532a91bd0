// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless_host.h"

#include "helmsman.h"
#include "notice_box.h"

namespace corvan::updater {

HeadlessHost::HeadlessHost() : m_endpoint(kOrreryClass, kOrreryClass, [](const platform::BusMessage&) { return 0; }) {}

void HeadlessHost::tellHelmsman() { postKepsUpdatedToHelmsman(); }

void HeadlessHost::showNotice(const Notice& notice) { showNoticeBox(nullptr, notice); }

}  // namespace corvan::updater
