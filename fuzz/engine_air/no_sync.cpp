// Under a fuzzer every input ends a session, and each end syncs a dozen
// files to disk: milliseconds per input that prove nothing about parsing.
// These definitions take the place of the C library's in the fuzz binaries
// only (the engine's own build keeps the real ones).
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
