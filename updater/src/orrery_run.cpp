// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/updater/orrery_run.h>

#include <corvan/platform/paths.h>

namespace corvan::updater {

OrreryRunResult runOrrery(const OrreryCommand& command, const OrrerySettings& settings, OrreryHost& host) {
  OrreryRunResult result;
  if (command.layout != KepsLayout::Verbose) return result;
  result.ran = true;

  const std::filesystem::path kepsFile =
      command.kepsFile.empty() ? std::filesystem::path() : platform::fromStoredPath(command.kepsFile);
  result.update = updateStoreFromVerbose(kepsFile, settings.storeFile, settings.append);
  if (!result.update.kepsFileOpened) {
    host.showNotice({"File unable to be opened", command.kepsFile, NoticeIcon::Exclamation});
    return result;
  }
  if (result.update.storeUnreadable) {
    host.showNotice({"Keps store unable to be read", settings.storeFile.string(), NoticeIcon::Exclamation});
    return result;
  }
  // A store that could not be written is said so, not reported as updated:
  // the operator would otherwise believe the elements current, and the
  // tracking program has nothing new to read.
  if (!result.update.storeWritten) {
    host.showNotice({"Keps store unable to be written", settings.storeFile.string(), NoticeIcon::Exclamation});
    return result;
  }
  // Nothing newer (a file of older sets, or of no sets at all): saying
  // "updated" would be false, and the tracking program has nothing to re-read.
  if (result.update.storeUnchanged) {
    host.showNotice({"No newer keps in " + kepsFileDisplayName(command.kepsFile), kOrreryClass, NoticeIcon::Information});
    return result;
  }
  host.tellHelmsman();
  host.showNotice({"Your keps file has been updated from the file " + kepsFileDisplayName(command.kepsFile) + ".",
                   kOrreryClass, NoticeIcon::Information});
  return result;
}

}  // namespace corvan::updater
