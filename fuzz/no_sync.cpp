// SPDX-License-Identifier: GPL-3.0-or-later
// Under a fuzzer every input writes files (a session's end saves a dozen, the
// profile target rewrites CORVAN.INI), and each write syncs to disk:
// milliseconds per input that prove nothing about parsing. These definitions
// take the place of the C library's in the fuzz binaries and their corpus
// replays only (the programs' own builds keep the real ones).
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
