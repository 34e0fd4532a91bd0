// SPDX-License-Identifier: GPL-3.0-or-later
// What one start of the updater does, apart from its window: the work that
// runs while the window is created, with the notices and the message to the
// tracking program handed to a host (the window, or a test).
#pragma once

#include <corvan/updater/command_line.h>
#include <corvan/updater/keps_update.h>
#include <corvan/updater/settings.h>

#include <cstdint>
#include <string>

namespace corvan::updater {

// Message to the tracking program (class "Helmsman"): the keps store has
// changed. wParam 0, lParam 0, posted.
inline constexpr std::uint32_t kKepsUpdatedMessage = 2037;  // WM_USER + 1013
inline constexpr const char* kHelmsmanClass = "Helmsman";
inline constexpr const char* kOrreryClass = "Orrery";

enum class NoticeIcon { Information, Exclamation };

struct Notice {
  std::string text;
  std::string caption;
  NoticeIcon icon = NoticeIcon::Information;
};

class OrreryHost {
 public:
  virtual ~OrreryHost() = default;
  // Posts kKepsUpdatedMessage to the tracking program when it runs.
  virtual void tellHelmsman() = 0;
  // Shows a notice and returns when the operator has closed it.
  virtual void showNotice(const Notice& notice) = 0;
};

struct OrreryRunResult {
  bool ran = false;  // false: layout "N", nothing done
  UpdateResult update;
};

// Layout "A": merges the keps file into the store, then tells the tracking
// program and shows "Your keps file has been updated from the file %s."; when
// no set was added or replaced it shows "No newer keps in %s" instead and
// tells nobody; when
// the keps file cannot be opened, shows "File unable to be opened" with the
// path as its caption and touches nothing; a store that is there but cannot
// be read gives "Keps store unable to be read" (store path as caption) and is
// left as it is; when the store cannot be written,
// shows "Keps store unable to be written" with the store's path as its caption
// and does not tell the tracking program. Layout "N": does nothing.
OrreryRunResult runOrrery(const OrreryCommand& command, const OrrerySettings& settings, OrreryHost& host);

}  // namespace corvan::updater
