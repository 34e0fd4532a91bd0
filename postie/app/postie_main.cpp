// SPDX-License-Identifier: GPL-3.0-or-later
#include "postie_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <system_error>

#include <corvan/platform/bus.h>
#include <corvan/platform/launch.h>
#include <corvan/platform/paths.h>
#include <corvan/shared/atomic_file.h>
#include <corvan/shared/message_path.h>
#include <corvan/shared/messages.h>

#include <corvan/postie/postie.h>

namespace corvan::postie {

namespace fs = std::filesystem;

namespace {

// The filed download leaves the folder the engine's "*.DL" names.
void putAway(const fs::path& download) {
  std::error_code ec;
  const fs::path dir = download.parent_path() / shared::kPostedFolder;
  fs::create_directories(dir, ec);
  fs::rename(download, dir / download.filename(), ec);
}

// The running browser of this satellite marks the entry MSG at once.
void tellBrowser(const std::string& satellite, std::uint32_t fileNumber) {
  const auto browser = platform::findWindow("Cabinet", "Cabinet [" + satellite + "]");
  if (!browser) return;
  platform::BusMessage m;
  m.msg = shared::messages::kMessageFiled;
  m.lParam = static_cast<std::int32_t>(fileNumber);
  platform::postMessage(*browser, m);
}

// One line of what was done with a download: on the standard output, and
// appended to POSTIE.LOG in the satellite folder, where the operator finds
// why a file was filed under another name when the engine started the run.
// The engine's output (and the journal) carries the standard output of the
// run it started, so each line there says whose it is.
void report(const fs::path& folder, const char* format, ...) {
  char line[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  std::fprintf(stdout, "postie: %s", line);
  const int fd = ::open((folder / "POSTIE.LOG").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc {};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &utc);
  const std::string text = std::string(stamp) + line;
  [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace

int run(int argc, char** argv) {
  // The engine passes "S~name F~file" as one argument; typed ones are joined.
  const auto args = parseArguments(platform::joinArguments(argc, argv));
  if (!args) {
    std::fprintf(stderr, "usage: postie S~<satellite> F~<download or pattern>\n");
    return 2;
  }
  const platform::Profile ini = platform::corvanIni();
  const auto number = satelliteNumber(ini, args->satellite);
  if (!number) {
    std::fprintf(stderr, "postie: no satellite named \"%s\"\n", args->satellite.c_str());
    return 1;
  }
  const std::string name = ini.getString("Satellite " + std::to_string(*number), "Name", "", 11);
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  int failures = 0;
  for (const fs::path& download : downloadsNamed(here, args->files)) {
    const auto bytes = shared::readWholeFile(download);
    if (!bytes) {
      ++failures;
      continue;
    }
    const Filed f = fileDownload(*bytes, ini, *number, here);
    switch (f.outcome) {
      case Outcome::Filed:
      case Outcome::AlreadyThere:
        report(here, "%s: %s %s%s%s\n", download.filename().c_str(),
                    f.outcome == Outcome::Filed ? "filed as" : "already filed as", f.messageFile.c_str(),
                    f.reason.empty() ? "" : ", because ", f.reason.c_str());
        putAway(download);
        if (f.messageByNumber) tellBrowser(name, f.fileNumber);
        break;
      case Outcome::NoPlace:
        report(here, "%s: kept (no message folder for this file)\n", download.filename().c_str());
        break;
      case Outcome::NotAHeader:
        report(here, "%s: kept (no file header)\n", download.filename().c_str());
        break;
      case Outcome::WriteFailed:
        report(here, "%s: kept (could not write %s)\n", download.filename().c_str(), f.messageFile.c_str());
        ++failures;
        break;
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace corvan::postie
