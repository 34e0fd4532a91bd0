// SPDX-License-Identifier: GPL-3.0-or-later
// Children of this test process, running or ended and never reaped.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace corvan::testing {

// The count of this process's children, from /proc/<pid>/stat; with
// zombiesOnly those in state Z.
inline int childProcesses(bool zombiesOnly = false) {
  int count = 0;
  std::error_code ec;
  for (const auto& d : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = d.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(d.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    // "pid (comm) state ppid ...": comm may hold blanks, so read after ")".
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == ::getpid() && (!zombiesOnly || state == 'Z')) ++count;
  }
  return count;
}

// Runs `spin` (the event loop) until no child is left, running or unreaped,
// or the time is up. A child that ended stays a child until it is reaped.
inline bool noChildrenWithin(std::chrono::milliseconds limit, const std::function<void()>& spin) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (true) {
    spin();
    if (childProcesses() == 0) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace corvan::testing
