// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/web_service.h"

#include <algorithm>
#include <charconv>
#include <variant>

#include <corvan/platform/paths.h>
#include <corvan/shared/air_name.h>
#include <corvan/shared/directory_store.h>
#include <corvan/shared/request_table.h>

#include "core/directory_page.h"
#include "core/files_page.h"
#include "core/json.h"
#include "core/safe_path.h"

namespace corvan::web {

namespace fs = std::filesystem;

namespace {

// Answers a request in a fixed sequence: the Host check, the session lookup, route, and last the
// headers added to every response. route serves assets and the login before it asks for a session,
// holds the remaining POST requests to a CSRF token, and hands the other paths to their handlers.
// Those gather their data anew for each request, apart from the directory, which m_directory keeps
// between requests. Tickets and the directory change without a lock here, so calls into one
// service must not overlap.
constexpr const char* kSessionCookie = "corvan_session";
constexpr std::int64_t kTicketLifetime = 30;
constexpr std::int64_t kDefaultHistoryDays = 28;

// The pages: one document, the script draws the part the path names.
constexpr std::string_view kPages[] = {"/", "/now", "/directory", "/messages", "/history", "/passes"};

std::string_view contentTypeOf(std::string_view name) {
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  if (name.ends_with(".svg")) return "image/svg+xml";
  if (name.ends_with(".png")) return "image/png";
  // This fallback doubles as the sign of an unknown extension: plainAssetName refuses a name that
  // ends up here.
  return "application/octet-stream";
}

// An asset's name: lower-case letters, digits, '-' and '_', one '.' and a
// known extension; nothing that could name another folder.
bool plainAssetName(std::string_view name) {
  // Exactly one dot, and not in front: "page.html" passes, ".css" and "a.min.js" do not. A slash
  // fails the character test below.
  const auto dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || name.find('.', dot + 1) != std::string_view::npos) return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')) return false;
  return contentTypeOf(name) != "application/octet-stream";
}

// The whole value must be a decimal number that fits: "7" gives 7, while "7x", an empty value or
// one that overflows gives the fallback.
std::int64_t numberParam(const Params& p, const std::string& name, std::int64_t fallback) {
  const auto it = p.find(name);
  if (it == p.end()) return fallback;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
  return ec == std::errc() && end == it->second.data() + it->second.size() ? v : fallback;
}

HttpResponse svgResponse(std::string svg) {
  HttpResponse r;
  r.contentType = "image/svg+xml";
  r.body = std::move(svg);
  r.add("Cache-Control", "no-store");
  return r;
}

// Status 303 makes the browser fetch the target with GET, even when the request answered was a
// POST such as the login form.
HttpResponse redirect(std::string to) {
  HttpResponse r;
  r.status = 303;
  r.contentType = "text/plain";
  r.add("Location", std::move(to));
  return r;
}

}  // namespace

WebService::WebService(const platform::Profile& ini, const WebSettings& settings, ServiceOptions options,
                       StationHooks hooks)
    : m_config(StationConfig::read(ini)), m_options(std::move(options)), m_hooks(std::move(hooks)) {
  // m_satellite points into m_config.satellites, so that vector must stay unchanged for as long as
  // the service lives. It is null when no satellite is configured.
  m_satellite = m_config.satellite(settings.satellite);
  if (m_satellite) m_marks = std::make_unique<RequestMarks>(m_satellite->folder, m_hooks.engineTable);
  m_localCsrf = randomToken();
}

// The whole header is compared, without regard to case, so a port in it counts: "localhost:8080"
// does not match an entry "localhost".
bool WebService::hostAllowed(const HttpRequest& r) const {
  if (m_options.allowedHosts.empty()) return true;
  const std::string host = shared::upperCase(r.header("host"));
  return std::any_of(m_options.allowedHosts.begin(), m_options.allowedHosts.end(),
                     [&](const std::string& h) { return shared::upperCase(h) == host; });
}

bool WebService::csrfHolds(const HttpRequest& r, const Session* session) const {
  const std::string sent = r.header("x-csrf-token");
  const std::string& want = session ? session->csrf : m_localCsrf;
  // Empty tokens are refused on both sides; otherwise a token that could not be made would match a
  // request that sends none.
  if (sent.empty() || want.empty() || !sameText(sent, want)) return false;
  // A browser names the page that sent a change: it must be this site.
  const std::string origin = r.header("origin");
  if (!origin.empty()) {
    const auto scheme = origin.find("://");
    if (scheme == std::string::npos || shared::upperCase(origin.substr(scheme + 3)) != shared::upperCase(r.header("host")))
      return false;
  }
  return true;
}

bool WebService::redeemTicket(std::string_view ticket) {
  const std::int64_t t = clock();
  // Expired tickets are swept out before the lookup, so being found means being in time. A ticket
  // made at 1000 is stored with 1030 and still holds at 1030, but not at 1031. The sweep also
  // bounds the map, as tickets that nobody redeems are dropped here.
  std::erase_if(m_tickets, [t](const auto& e) { return e.second < t; });
  const auto it = m_tickets.find(std::string(ticket));
  if (it == m_tickets.end()) return false;
  // Erased on first use, so a second socket needs a ticket of its own.
  m_tickets.erase(it);
  return true;
}

HttpResponse WebService::handle(const HttpRequest& request) {
  HttpResponse response;
  if (!hostAllowed(request)) {
    response = errorResponse(421, "this station answers to its own address only");
  } else {
    const Session* session = nullptr;
    // Without a login the session stays null, and route and csrfHolds then use m_localCsrf in its
    // place.
    if (m_options.loginRequired)
      session = m_sessions.find(cookieValue(request.header("cookie"), kSessionCookie), clock());
    response = route(request, session);
  }
  addSafetyHeaders(response);
  return response;
}

// The order of the tests carries the access rules: what stands above the session test is reachable
// without logging in, and what stands below the POST block answers GET and HEAD only. A new path
// has to be placed with that in mind.
HttpResponse WebService::route(const HttpRequest& r, const Session* session) {
  const std::string& p = r.path;
  const bool get = r.method == "GET" || r.method == "HEAD";
  // 8 is the length of "/assets/". The login page needs its style and script before a session
  // exists, so assets come ahead of the session test.
  if (get && p.starts_with("/assets/")) return asset(std::string_view(p).substr(8), false);
  if (p == "/login") {
    if (r.method == "POST") return login(r);
    return m_options.loginRequired ? asset("login.html", true) : redirect("/now");
  }
  if (m_options.loginRequired && !session) {
    // A page sends the visitor to the login; other paths get a 401, which a script can tell from
    // data.
    if (get && std::find(std::begin(kPages), std::end(kPages), p) != std::end(kPages)) return redirect("/login");
    return errorResponse(401, "log in first");
  }
  if (get && std::find(std::begin(kPages), std::end(kPages), p) != std::end(kPages)) {
    return p == "/" ? redirect("/now") : asset("page.html", true);
  }
  if (r.method == "POST") {
    // Tested once for the POST paths below, so a new change added inside this block is covered
    // too.
    if (!csrfHolds(r, session)) return errorResponse(403, "the request carries no valid CSRF token");
    if (p == "/api/mark") return mark(r);
    if (p == "/logout") {
      m_sessions.close(cookieValue(r.header("cookie"), kSessionCookie));
      HttpResponse out = redirect("/login");
      // Max-Age=0 makes the browser drop the cookie. Name and Path must be the same as in login,
      // or the browser would take it for a different cookie and keep the old one.
      out.add("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict" +
                                (m_options.secureCookie ? "; Secure" : ""));
      return out;
    }
    return errorResponse(404, "no such change");
  }
  if (!get) return errorResponse(405, "not a method of this station");
  if (p == "/api/session") {
    JsonWriter w;
    // Hands the page the same token that csrfHolds will compare with, so a script must ask here
    // before it can send a change.
    w.beginObject().key("csrf").text(session ? session->csrf : m_localCsrf);
    w.key("login").boolean(m_options.loginRequired);
    w.key("callsign").text(m_config.callsign);
    w.key("satellite").text(m_satellite ? m_satellite->config.name : std::string());
    w.endObject();
    return jsonResponse(w.take());
  }
  if (p == "/api/ticket") {
    const std::string ticket = randomToken(16);
    if (ticket.empty()) return errorResponse(500, "no random bytes");
    m_tickets[ticket] = clock() + kTicketLifetime;
    JsonWriter w;
    w.beginObject().key("ticket").text(ticket).endObject();
    return jsonResponse(w.take());
  }
  // The handlers for the directory, files, messages and history use m_satellite without a test of
  // their own and depend on this line.
  if (!m_satellite) return errorResponse(404, "no satellite is configured");
  if (p == "/api/now") return now();
  if (p == "/api/directory") return directory(r);
  if (p == "/api/files") return files();
  if (p == "/api/message") return message(r);
  if (p == "/download") return download(r);
  if (p == "/api/history") return history(r, std::nullopt);
  // One handler serves the three history paths; the second argument picks a chart, and nullopt
  // asks for the JSON.
  if (p == "/chart/bytes.svg") return history(r, HistoryValue::Bytes);
  if (p == "/chart/files.svg") return history(r, HistoryValue::Files);
  if (p == "/api/passes") return passes();
  if (p == "/chart/polar.svg") return polar();
  return errorResponse(404, "no such page");
}

HttpResponse WebService::asset(std::string_view name, bool page) {
  // The name is tested before it is joined to the folder, because joining an absolute path would
  // replace the folder altogether.
  if (!plainAssetName(name)) return errorResponse(404, "no such file");
  const auto bytes = shared::readWholeFile(m_options.assets / std::string(name), 4u << 20);
  if (!bytes) return errorResponse(404, "no such file");
  HttpResponse r;
  r.contentType = std::string(contentTypeOf(name));
  r.body.assign(bytes->begin(), bytes->end());
  // Pages are fetched anew each time; other assets may be reused by the browser for 300 seconds.
  r.add("Cache-Control", page ? "no-store" : "max-age=300");
  return r;
}

HttpResponse WebService::login(const HttpRequest& r) {
  if (!m_options.loginRequired) return redirect("/now");
  // The login page's form goes back to the page with a word on what failed;
  // a program asking gets the status.
  const bool form = r.header("accept").find("text/html") != std::string::npos;
  const std::int64_t t = clock();
  // The throttle is asked before the password is checked, so while it refuses, even the right
  // password is not looked at.
  if (!m_throttle.allowed(t))
    return form ? redirect("/login?wait") : errorResponse(429, "too many failed logins: wait a while");
  const Params fields = parseForm(r.body);
  const auto it = fields.find("password");
  if (it == fields.end() || !verifyPassword(it->second, m_options.passwordHash)) {
    // A form without a password field counts as a failed attempt just like a wrong password.
    m_throttle.failed(t);
    return form ? redirect("/login?failed") : errorResponse(403, "wrong password");
  }
  m_throttle.succeeded();
  // The session is opened with the same time that the throttle was asked with. An empty token
  // means that none could be made, and no cookie is sent.
  const std::string token = m_sessions.open(t);
  if (token.empty()) return errorResponse(500, "no random bytes");
  HttpResponse out = redirect("/now");
  // Max-Age takes the session's own lifetime, so browser and server work with the same span.
  // HttpOnly keeps the token from scripts, and Secure is added only when the options ask for it.
  out.add("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; Max-Age=" +
                            std::to_string(Sessions::kLifetime) + "; HttpOnly; SameSite=Strict" +
                            (m_options.secureCookie ? "; Secure" : ""));
  return out;
}

HttpResponse WebService::mark(const HttpRequest& r) {
  const Params form = parseForm(r.body);
  const auto file = form.find("file");
  const auto status = form.find("status");
  if (file == form.end() || status == form.end()) return errorResponse(400, "file and status are needed");
  const auto number = shared::hexFileNumber(file->second);
  const auto code = markCode(status->second);
  // Both values must parse before the table is touched; a bad one leaves it unchanged.
  if (!number || !code) return errorResponse(400, "not a file number or not a status");
  const auto result = m_marks->mark(*number, *code, static_cast<std::uint32_t>(clock()));
  if (result != MarkResult::Marked) return errorResponse(503, "the request table cannot be written");
  JsonWriter w;
  w.beginObject().key("file").text(shared::hexNumber(*number)).key("status").text(status->second);
  // usedEngine tells where the table was found last, so it is read right after the mark, before
  // another use of m_marks can change it.
  w.key("engine").boolean(m_marks->usedEngine()).endObject();
  return jsonResponse(w.take());
}

HttpResponse WebService::now() {
  const bool engine = m_hooks.engineRunning && m_hooks.engineRunning();
  const auto statuses = m_marks->statuses();
  // Refreshed before the list is used below, so that the titles of the requests come from the
  // current directory.
  refreshDirectory();
  JsonWriter w;
  w.beginObject();
  w.key("live").raw(liveJson(m_live, engine));
  w.key("satellite").text(m_satellite->config.name);
  // This pass: what the engine's run finished since its feed began.
  const auto times = downloadTimes(m_satellite->folder);
  const std::int64_t since = m_live.started();
  // A start of 0 means that no run is known, and the count is then 0; comparing with 0 would count
  // every download in the list.
  w.key("filesThisPass").number(since == 0 ? 0 : std::count_if(times.begin(), times.end(), [&](std::int64_t t) {
    return t >= since;
  }));
  const auto rows = passRows();
  // A pass of the satellite the feed names is preferred, or of the configured one while the feed
  // names none. When that finds nothing, the second call takes a pass of whichever satellite.
  const PassRow* pass = currentOrNextPass(rows, static_cast<double>(clock()),
                                          m_live.satellite().empty() ? m_satellite->config.name : m_live.satellite());
  if (!pass) pass = currentOrNextPass(rows, static_cast<double>(clock()));
  w.key("pass");
  if (pass) {
    w.beginObject().key("satellite").text(pass->satellite).key("aos").number(static_cast<std::int64_t>(pass->aos));
    w.key("los").number(static_cast<std::int64_t>(pass->los));
    w.key("maxElevation").real(pass->maxElevation, 1).endObject();
  } else {
    w.null();
  }
  w.key("requests").beginArray();
  for (const auto& [number, status] : statuses) {
    // The status byte carries flag bits beside its code, so it is masked before the code is
    // compared or turned into a word.
    if (!shared::isWantedStatus(status & shared::request_status::kCodeMask)) continue;
    // A requested file may be missing from the directory; it is still listed, with a null title.
    const auto* e = m_directory.list().find(number);
    w.beginObject().key("number").text(shared::hexNumber(number));
    w.key("status").text(shared::statusWord(status & shared::request_status::kCodeMask));
    if (e) w.key("title").maybe(e->title); else w.key("title").null();
    w.endObject();
  }
  w.endArray();
  w.key("uploads").number(static_cast<std::int64_t>(uploadQueue(m_satellite->folder).size()));
  w.endObject();
  return jsonResponse(w.take());
}

void WebService::refreshDirectory() {
  // Looking at the folders takes a stat per file: once a second is enough
  // for a page, however many requests it makes.
  if (m_directory.loads() > 0 && clock() == m_lastRefresh) return;
  m_directory.refresh(*m_satellite, m_config);
  // The clock is read again after the load, so the second is counted from its end, however long it
  // took.
  m_lastRefresh = clock();
}

HttpResponse WebService::directory(const HttpRequest& r) {
  // Must come before list() and views() are read, since a refresh replaces both.
  refreshDirectory();
  const auto statuses = m_marks->statuses();
  return jsonResponse(directoryJson(m_directory.list(), statuses, m_directory.views(), directoryQuery(r.query),
                                    m_config.callsign));
}

HttpResponse WebService::files() {
  refreshDirectory();
  return jsonResponse(filesJson(receivedFiles(offeredFolders(*m_satellite)), uploadQueue(m_satellite->folder),
                                m_directory.list()));
}

std::variant<fs::path, HttpResponse> WebService::offeredFile(const HttpRequest& r, std::size_t maxBytes,
                                                             std::vector<std::uint8_t>& bytes) {
  const auto it = r.query.find("path");
  if (it == r.query.end()) return errorResponse(400, "which file?");
  // The satellite folder is the base for roots given as relative paths, and the name from the URL
  // has to start with the last component of an offered folder.
  const auto found = resolveInside(m_satellite->folder, offeredFolders(*m_satellite), it->second);
  if (found.verdict == PathVerdict::NotRelative || found.verdict == PathVerdict::DotDot ||
      found.verdict == PathVerdict::Outside)
    return errorResponse(403, "not a file of this station's folders");
  // A file is read only on Inside. Missing falls through with no bytes and shares the 404 with a
  // read that fails, while a name refused for its form or place has already got the 403.
  auto read = found.verdict == PathVerdict::Inside ? shared::readWholeFile(found.file, maxBytes) : std::nullopt;
  if (!read) return errorResponse(404, "no such file");
  bytes = std::move(*read);
  // Returns the resolved path, which can differ from the requested name when a link was followed.
  return found.file;
}

HttpResponse WebService::message(const HttpRequest& r) {
  std::vector<std::uint8_t> bytes;
  auto file = offeredFile(r, 1u << 20, bytes);
  // The variant holds either the path or a finished refusal, which is passed on as it is.
  if (auto* refused = std::get_if<HttpResponse>(&file)) return std::move(*refused);
  const fs::path& path = std::get<fs::path>(file);
  // The file number comes from the name without its extension: "1A2.MSG" gives "1A2", hexadecimal
  // for 418. A name that is no number simply has no title.
  const auto number = shared::hexFileNumber(path.stem().string());
  const shared::DirectoryEntry* e = number ? m_directory.list().find(*number) : nullptr;
  // at() cannot throw here, because offeredFile has already answered 400 for a request without
  // "path". The title pointer leads into the directory's entry and must not be kept beyond a
  // reload.
  return jsonResponse(messageJson(r.query.at("path"), bytes, e && e->title ? &*e->title : nullptr));
}

HttpResponse WebService::download(const HttpRequest& r) {
  std::vector<std::uint8_t> bytes;
  auto file = offeredFile(r, 64u << 20, bytes);
  if (auto* refused = std::get_if<HttpResponse>(&file)) return std::move(*refused);
  HttpResponse out;
  // Never shown in the page, never run: bytes to save.
  out.contentType = "application/octet-stream";
  out.body.assign(bytes.begin(), bytes.end());
  // Names the file that was really read, after links, rather than the text from the URL.
  out.add("Content-Disposition", contentDisposition(std::get<fs::path>(file).filename().string()));
  out.add("Cache-Control", "no-store");
  return out;
}

HttpResponse WebService::history(const HttpRequest& r, std::optional<HistoryValue> chart) {
  // Held to 1 to 366 days: days=0 gives 1, days=1000 gives 366, and an unreadable value gives 28.
  const std::int64_t days = std::clamp<std::int64_t>(numberParam(r.query, "days", kDefaultHistoryDays), 1, 366);
  std::vector<PassRecord> records;
  // A missing or unreadable log leaves the records empty, and the answer is then an empty history,
  // not an error.
  if (const auto log = platform::findNoCase(m_satellite->folder, "TAVO.LOG")) {
    if (const auto bytes = shared::readWholeFile(*log, 16u << 20))
      records = parsePassLog(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  }
  // Cut to the span first, so that downloads are counted only for passes that will be shown. The
  // default 28 days reach back 2419200 seconds.
  records = recordsSince(records, clock() - days * 86400);
  countFiles(records, downloadTimes(m_satellite->folder));
  if (!chart) return jsonResponse(historyJson(records));
  return svgResponse(historySvg(records, *chart, *chart == HistoryValue::Bytes ? "Bytes per pass" : "Files per pass"));
}

std::vector<PassRow> WebService::passRows() {
  // Without the hook there are no rows, and the callers treat that as no pass at all.
  if (!m_hooks.passList) return {};
  return parsePassList(m_hooks.passList());
}

HttpResponse WebService::passes() { return jsonResponse(passesJson(passRows(), static_cast<double>(clock()))); }

HttpResponse WebService::polar() {
  const auto rows = passRows();
  const double t = static_cast<double>(clock());
  const PassRow* pass = currentOrNextPass(rows, t);
  std::vector<LookSample> track;
  std::optional<LookSample> here;
  // The pass under way, else the next: where it will go is worth seeing
  // before it comes.
  if (pass && m_hooks.passTrack) {
    // The marker stays unset until the pass has begun. Then the nearest sample wins: with samples
    // at 100, 110 and 120 and the clock at 114, the distances are 14, 4 and 6, so 110 is taken. On
    // a tie the earlier sample in the track stays.
    track = m_hooks.passTrack(*pass);
    // Where it is now, during the pass: the sample nearest to the clock.
    if (pass->aos <= t)
      for (const auto& s : track)
        if (!here || std::abs(s.time - t) < std::abs(here->time - t)) here = s;
  }
  // Without a pass the chart is still drawn, with an empty track and the title "No pass", so the
  // page gets an image in either case.
  return svgResponse(polarSvg(track, here, pass ? pass->satellite : std::string("No pass")));
}

}  // namespace corvan::web
