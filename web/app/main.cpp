// SPDX-License-Identifier: GPL-3.0-or-later
// corvan-web, the station's web view: corvan-web [--listen ADDRESS] [--port N] | --set-password.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <corvan/platform/program_info.h>

#include "app/web_app.h"

namespace {

// Parses the command line of corvan-web and hands over to the function that does the work. Help
// and version requests are answered first and a lone --set-password goes to setPassword; otherwise
// --listen and --port are gathered into RunOptions for runWebView. Bad usage ends with status 2
// before either is called.
const corvan::platform::ProgramHelp kHelp{"corvan-web",
    "Usage: corvan-web [--listen ADDRESS] [--port N]\n"
    "       corvan-web --set-password\n"
    "The station's web view: what the station heard, does and will do, for a\n"
    "browser on this machine (http://127.0.0.1:8073/), or, with TLS and a login,\n"
    "on another one. It reads the satellite folders of CORVAN.INI, follows the\n"
    "running engine's log live, and marks files wanted through the same request\n"
    "table as the browser.\n"
    "\n"
    "  --listen ADDRESS  the address to listen on, over [Web] Listen (127.0.0.1)\n"
    "  --port N          the port, over [Web] Port (8073); 0 takes any free port\n"
    "  --set-password    read a password from standard input and keep its salted\n"
    "                    hash in [Web] Password File (corvan-web.pw in the\n"
    "                    configuration folder), for the login away from loopback\n"
    "\n"
    "Away from the loopback address it starts only with [Web] Certificate File\n"
    "and Key File (TLS) and a password file.\n"
    "\n"
    "Files: CORVAN.INI ([Web], the satellites), the satellite folders, the\n"
    "engine's live feed TAVO-LIVE.TXT in the runtime folder, the page files in\n"
    "share/corvan/web.\n"
    "\n"
    "Exit status: 0 ended by a signal, or the password was set; 1 it cannot\n"
    "listen, or a file is missing; 2 the settings are not safe, or usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  corvan::web::app::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Accepted only as the sole argument; beside others it falls through to the unknown-argument
    // error.
    if (a == "--set-password" && argc == 2) return corvan::web::app::setPassword();
    // The value is taken by advancing i. An option at the very end has no value and is reported as
    // unknown too.
    if (a == "--listen" && i + 1 < argc) {
      options.listen = argv[++i];
    } else if (a == "--port" && i + 1 < argc) {
      const std::string_view v = argv[++i];
      int port = -1;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
      // The whole text must be a number: "80x" stops before its end, "-1" converts but is out of
      // range, and an empty value does not convert. 0 passes, and runWebView later uses the port
      // that listen returns.
      if (ec != std::errc() || end != v.data() + v.size() || port < 0 || port > 65535) {
        std::fprintf(stderr, "corvan-web: not a port: %s\n", argv[i]);
        return 2;
      }
      options.port = port;
    } else {
      std::fprintf(stderr, "corvan-web: unknown argument %s (see corvan-web --help)\n", argv[i]);
      return 2;
    }
  }
  return corvan::web::app::runWebView(argc, argv, options);
}
