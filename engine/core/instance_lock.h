// SPDX-License-Identifier: GPL-3.0-or-later
// One engine per configuration: a lock file in the runtime folder whose
// name comes from the configuration folder, held (flock) for the life of
// the process. Engines of other configurations take other locks and run
// side by side; a crashed engine's lock goes with it.
#pragma once

#include <filesystem>
#include <string>

namespace corvan::engine {

class InstanceLock {
 public:
  enum class Result { Taken, HeldByOther, Unavailable };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock of the configuration `configKey` (platform::configKey)
  // in `runtimeDir`. HeldByOther fills holderPid with the running engine's
  // process id (0 when unknown).
  Result take(const std::filesystem::path& runtimeDir, const std::string& configKey, long& holderPid);

 private:
  int m_fd = -1;
};


}  // namespace corvan::engine
