// The command `tavo --replay FILE [SATELLITE]` (see replay.h): log lines on
// standard output as `--headless` prints them, a summary at the end.
#pragma once

#include <string>

namespace corvan::engine::app {

// The exit code: 0 when the capture was replayed and the session ended.
int runReplay(const std::string& capture, const std::string& satellite);

}  // namespace corvan::engine::app
