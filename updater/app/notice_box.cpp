// SPDX-License-Identifier: GPL-3.0-or-later
#include "notice_box.h"

#include <corvan/platform/ui.h>

namespace corvan::updater {

void showNoticeBox(QWidget* owner, const Notice& notice) {
  const unsigned icon =
      notice.icon == NoticeIcon::Information ? platform::MB_ICONINFORMATION : platform::MB_ICONEXCLAMATION;
  platform::messageBox(notice.caption, notice.text, platform::MB_OK, icon, owner);
}

}  // namespace corvan::updater
