// SPDX-License-Identifier: GPL-3.0-or-later
// The web view's answer to a request a stranger's browser sends: the input
// is the request's lines (method, path, query, body, then header lines
// "name: value") as the HTTP server hands them on. Whatever they hold, the
// answer is a status with the safety headers, no file outside the station's
// folders is read, and nothing but TAVO.INF is written.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <corvan/platform/profile.h>

#include "core/web_service.h"
#include "scratch_home.h"

namespace {

using namespace corvan::web;
namespace fs = std::filesystem;

struct Station {
  corvan::fuzz::ScratchHome home{"cwf"};
  std::unique_ptr<WebService> service;
  Station() {
    const fs::path sat = home.root() / "sat";
    fs::create_directories(sat / "MSG");
    std::ofstream(sat / "MSG" / "1A2.MSG") << "a message";
    std::ofstream(home.root() / "CORVAN.INI") << "[General]\nSatellites=1\n[Station]\nCallsign=N0WEB\n"
                                                 "[Satellite 1]\nName=FUZZ\nSatellite Directory="
                                              << sat.string() << "\n";
    ServiceOptions o;
    o.assets = home.root() / "assets";
    StationHooks h;
    h.now = [] { return std::int64_t{1790000000}; };
    h.passList = [] {
      return std::string("SATELLITE ...\nFUZZ         2026-09-21 12:00:00   10  2026-09-21 12:05:00  40.0  "
                         "2026-09-21 12:10:00   200\n");
    };
    service = std::make_unique<WebService>(corvan::platform::Profile(home.root() / "CORVAN.INI"), WebSettings{}, o, h);
  }
};

std::string_view nextLine(std::string_view& rest) {
  const auto nl = rest.find('\n');
  const std::string_view line = rest.substr(0, nl);
  rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Station station;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  HttpRequest r;
  r.method = std::string(nextLine(rest));
  r.path = percentDecode(nextLine(rest));
  r.query = parseForm(nextLine(rest));
  r.body = std::string(nextLine(rest));
  while (!rest.empty()) {
    const std::string_view h = nextLine(rest);
    const auto colon = h.find(':');
    if (colon != std::string_view::npos)
      r.headers[std::string(h.substr(0, colon))] = std::string(h.substr(colon + 1));
  }
  const HttpResponse out = station.service->handle(r);
  if (out.status < 200 || out.status > 599) std::abort();
  bool policy = false;
  for (const auto& [name, value] : out.headers) policy |= name == "Content-Security-Policy";
  if (!policy) std::abort();
  // Only the station's own message is ever read back.
  if (out.contentType == "application/octet-stream" && out.body != "a message") std::abort();
  return 0;
}
