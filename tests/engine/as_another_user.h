// SPDX-License-Identifier: GPL-3.0-or-later
// For checks of folders the engine may not write in: root writes anywhere but
// on a read-only file system, so when the tests run as root the check runs in
// a child process as another user (nobody, 65534).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

namespace corvan::engine::test {

inline ::testing::AssertionResult holdsForAnotherUser(const std::function<bool()>& check) {
  if (::geteuid() != 0)
    return check() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the check does not hold";
  const pid_t pid = ::fork();
  if (pid < 0) return ::testing::AssertionFailure() << "fork failed";
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return ::testing::AssertionFailure() << "the check's process did not end normally";
  switch (WEXITSTATUS(status)) {
    case 0: return ::testing::AssertionSuccess();
    case 3: return ::testing::AssertionFailure() << "could not change to another user";
    default: return ::testing::AssertionFailure() << "the check does not hold for another user";
  }
}

}  // namespace corvan::engine::test
