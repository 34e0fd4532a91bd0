// SPDX-License-Identifier: GPL-3.0-or-later
// What reception asks of the fill policy and the uploader (the requests
// module implements it): the automatic cycle when the directory is complete,
// an immediate request for a wanted new entry, the fill target when its file
// completes, and the two program messages that steer requests and uploads.
// The defaults do nothing, so reception runs before that module exists.
#pragma once

#include <cstdint>

namespace corvan::engine {

struct Engine;

class FillPolicyLink {
 public:
  virtual ~FillPolicyLink() = default;
  // A file is being filled (the fill target is not 0).
  virtual bool hasFillTarget(Engine&) { return false; }
  // OnAutoIdle: the automatic request cycle, run when the directory has just
  // become up to date and no file is being filled.
  virtual void OnAutoIdle(Engine&) {}
  virtual void clearDirectoryLock(Engine&) {}
  // OnNewDirectoryEntry: a new entry was listed with its status letter.
  virtual void OnNewDirectoryEntry(Engine&, std::uint32_t fileNumber, char letter) {}
  // A download completed: when it is the fill target, the target becomes 0
  // and the directory lock is cleared.
  virtual void onFileDownloaded(Engine&, std::uint32_t fileNumber) {}
  // The broadcast moved on to another file (its first frame was heard).
  virtual void onFileHeard(Engine&, std::uint32_t fileNumber) {}
  // WM_USER+1012: the request byte budget (already at least 2048) is stored
  // and the force flag set; the end-of-queue action is already in the settings.
  virtual void requestNow(Engine&, std::uint32_t maxRequestBytes) {}
  // WM_USER+1010: an upload file was queued; the upload attempt counter becomes 1.
  virtual void uploadQueued(Engine&) {}
};

}  // namespace corvan::engine
