// SPDX-License-Identifier: GPL-3.0-or-later
// The web view's logic: every URL it answers, from the station's files, the
// request table and what the engine's feed said, with the login, the CSRF
// tokens and the checks on names from URLs. The HTTP server hands each
// request in and sends the answer out; nothing here needs it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <corvan/platform/memory.h>
#include <corvan/platform/profile.h>

#include "core/history.h"
#include "core/http.h"
#include "core/live_state.h"
#include "core/login.h"
#include "core/passes.h"
#include "core/request_marks.h"
#include "core/station.h"
#include "core/web_settings.h"

namespace corvan::web {

// What the web view learns from beyond the files, supplied by the program
// (the bus, the controller) or by a test.
struct StationHooks {
  std::function<platform::BlockHandle()> engineTable;   // the engine's request table, 0 without
  std::function<bool()> engineRunning;
  std::function<std::string()> passList;                // the controller's pass table, "" without
  std::function<std::vector<LookSample>(const PassRow&)> passTrack;  // look angles over a pass
  std::function<std::int64_t()> now;                    // unix seconds
};

struct ServiceOptions {
  std::filesystem::path assets;  // the folder of the page files
  bool loginRequired = false;
  std::string passwordHash;      // the password file's text (loginRequired)
  bool secureCookie = true;      // a TLS connection carries the session
  // The Host header values accepted (loopback: the names of this machine
  // only, against pages of another site reaching it by a name of theirs);
  // empty: any.
  std::vector<std::string> allowedHosts;
};

class WebService {
 public:
  WebService(const platform::Profile& ini, const WebSettings& settings, ServiceOptions options, StationHooks hooks);

  HttpResponse handle(const HttpRequest& request);

  // The feed: new bytes of the engine's feed file, and a new file.
  std::vector<shared::FeedRecord> feed(std::string_view bytes) { return m_live.take(bytes); }
  void feedRestarted() { m_live.reset(); }
  const LiveState& live() const { return m_live; }

  // A WebSocket carries no CSRF header: a page asks for a one-time ticket
  // (over its session) and opens the socket with it.
  bool redeemTicket(std::string_view ticket);

  // The Host header values accepted from now on (see ServiceOptions).
  void setAllowedHosts(std::vector<std::string> hosts) { m_options.allowedHosts = std::move(hosts); }

  const StationSatellite* satellite() const { return m_satellite; }
  const StationConfig& config() const { return m_config; }

 private:
  HttpResponse route(const HttpRequest& request, const Session* session);
  HttpResponse asset(std::string_view name, bool page);
  HttpResponse login(const HttpRequest& request);
  HttpResponse mark(const HttpRequest& request);
  HttpResponse now();
  HttpResponse directory(const HttpRequest& request);
  HttpResponse files();
  HttpResponse message(const HttpRequest& request);
  HttpResponse download(const HttpRequest& request);
  // The file a "path" parameter names inside the offered folders, read
  // into bytes; else the answer that refuses it.
  std::variant<std::filesystem::path, HttpResponse> offeredFile(const HttpRequest& request, std::size_t maxBytes,
                                                                std::vector<std::uint8_t>& bytes);
  HttpResponse history(const HttpRequest& request, std::optional<HistoryValue> chart);
  HttpResponse passes();
  HttpResponse polar();
  bool hostAllowed(const HttpRequest& request) const;
  bool csrfHolds(const HttpRequest& request, const Session* session) const;
  std::int64_t clock() const { return m_hooks.now ? m_hooks.now() : 0; }
  std::vector<PassRow> passRows();
  void refreshDirectory();

  StationConfig m_config;
  const StationSatellite* m_satellite = nullptr;
  ServiceOptions m_options;
  StationHooks m_hooks;
  StationDirectory m_directory;
  std::unique_ptr<RequestMarks> m_marks;
  LiveState m_live;
  Sessions m_sessions;
  LoginThrottle m_throttle;
  std::string m_localCsrf;  // without a login: one token for the process
  std::map<std::string, std::int64_t> m_tickets;
  std::int64_t m_lastRefresh = -1;
};

}  // namespace corvan::web
