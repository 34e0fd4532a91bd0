// SPDX-License-Identifier: GPL-3.0-or-later
// One driver instance for all programs of a user: the first process that
// opens a driver hosts it (loads it and serves the others on a UNIX socket
// in the runtime folder); the others forward their calls to it. The socket
// is named after the driver's path and the config folder, so programs with
// different settings never share. Only peers of the same uid are served.
#pragma once

#include <filesystem>
#include <string>

namespace corvan::skybus {

// runtimeDir()/skybus-<hash of key>.sock (.lock for the election); empty
// when there is no runtime folder or the name would not fit a socket address.
std::filesystem::path shareSocketPath(const std::string& key);

// A connected socket to the host of that path, -1 when none answers or the
// host is another user.
int connectHost(const std::filesystem::path& socket);

// A listening socket at that path (a stale file removed first), -1 on failure.
int listenHost(const std::filesystem::path& socket);

// Accepts a peer of the same uid, -1 otherwise.
int acceptPeer(int listenFd);

// Whole records with a time-out; false on EOF, error or time-out.
bool readFull(int fd, void* data, std::size_t size, int timeoutMs);
bool writeFull(int fd, const void* data, std::size_t size);

// An exclusive lock held while a process decides whether to host (flock on
// the .lock file); -1 when it cannot be taken.
int lockElection(const std::filesystem::path& socket);
void unlockElection(int fd);

}  // namespace corvan::skybus
