// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <corvan/platform/profile.h>
#include <corvan/shared/request_table.h>

#include "../browser/store_fixture.h"
#include "core/web_service.h"

namespace corvan::web {
namespace {

namespace fs = std::filesystem;

// Drives the whole web service through handle, with requests built in memory and no network. The
// fixture makes a station folder with a profile and one stored file, and each test starts its own
// service on it, with or without a login. A change must pass the host check, the session where a
// login is required, and the page's token before its values are looked at, so the tests give a
// request these one by one and watch the status change. Time comes from the fixture's clock, which
// a test moves on by hand.
class WebServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = browser::fixture::freshFolder("web-service");
    fs::create_directories(root / "sat");
    browser::fixture::FixtureEntry e;
    e.fileNumber = 0x1A2;
    e.title = "A title";
    // The one file, 0x1A2, is what the mark requests name as 1A2.
    browser::fixture::writeStoreFile(root / "sat", 0, std::vector<browser::fixture::FixtureEntry>{e});
    std::ofstream(root / "CORVAN.INI") << "[General]\nSatellites=1\n[Station]\nCallsign=N0WEB\n"
                                          "[Satellite 1]\nName=PACSIM\nSatellite Directory="
                                       << (root / "sat").string() << "\n";
  }
  void TearDown() override { fs::remove_all(root); }

  std::unique_ptr<WebService> service(bool login) {
    ServiceOptions o;
    // Without the variable the assets are looked for below the working directory, so the tests
    // then have to run from the source folder.
    const char* source = std::getenv("CORVAN_SOURCE_DIR");
    o.assets = fs::path(source ? source : ".") / "web" / "assets";
    o.loginRequired = login;
    o.passwordHash = *hashPassword("a good password", 1000);
    // Must equal the Host header that request() sends, port included, or the requests are turned
    // away before anything else is tested.
    o.allowedHosts = {"127.0.0.1:8073"};
    StationHooks h;
    // The hook reads the fixture's clock at each call, so a test can move time after the service
    // is made. It holds this, so the service must not outlive the fixture.
    h.now = [this] { return clock; };
    return std::make_unique<WebService>(platform::Profile(root / "CORVAN.INI"), WebSettings{}, o, h);
  }

  static HttpRequest request(std::string method, std::string path, std::string body = {}) {
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.body = std::move(body);
    // Header names are stored in lower case here, and so are those the tests add.
    r.headers["host"] = "127.0.0.1:8073";
    return r;
  }
  // The first header of exactly this name, or empty text when there is none.
  static std::string header(const HttpResponse& r, std::string_view name) {
    for (const auto& [n, v] : r.headers)
      if (n == name) return v;
    return {};
  }
  // Finds a string value by its key. The four characters added to the name are its two quotes, the
  // colon and the value's opening quote. Escapes are not undone, which is enough for a token.
  static std::string field(const std::string& json, const std::string& name) {
    const auto at = json.find("\"" + name + "\":\"");
    if (at == std::string::npos) return {};
    const auto start = at + name.size() + 4;
    return json.substr(start, json.find('"', start) - start);
  }

  fs::path root;
  std::int64_t clock = 1000;
};

TEST_F(WebServiceTest, ALoginGuardsEveryPageAndItsCookieIsStrict) {
  auto s = service(true);
  // A page sends the browser on to the login, while an API call gets a plain 401 that a script can
  // act on.
  EXPECT_EQ(s->handle(request("GET", "/directory")).status, 303);
  EXPECT_EQ(s->handle(request("GET", "/api/directory")).status, 401);
  EXPECT_EQ(s->handle(request("GET", "/login")).status, 200);
  EXPECT_EQ(s->handle(request("POST", "/login", "password=wrong")).status, 403);

  // In a form body a plus sign stands for a blank.
  const HttpResponse in = s->handle(request("POST", "/login", "password=a+good+password"));
  ASSERT_EQ(in.status, 303);
  const std::string cookie = header(in, "Set-Cookie");
  for (const char* part : {"HttpOnly", "Secure", "SameSite=Strict", "Path=/"})
    EXPECT_NE(cookie.find(part), std::string::npos) << part;
  // The name and value alone, as a browser sends them back; the attributes stay behind.
  const std::string session = cookie.substr(0, cookie.find(';'));

  HttpRequest asked = request("GET", "/api/session");
  // Another cookie comes first, so the session has to be found by name and not by position.
  asked.headers["cookie"] = "other=1; " + session;
  const HttpResponse answer = s->handle(asked);
  ASSERT_EQ(answer.status, 200);
  const std::string csrf = field(answer.body, "csrf");
  ASSERT_EQ(csrf.size(), 64u);

  HttpRequest mark = request("POST", "/api/mark", "file=1A2&status=PRIORITY");
  mark.headers["cookie"] = session;
  EXPECT_EQ(s->handle(mark).status, 403);  // no token
  mark.headers["x-csrf-token"] = csrf;
  // The token is right by now, so only the origin can cause this refusal.
  mark.headers["origin"] = "http://evil.example";
  EXPECT_EQ(s->handle(mark).status, 403);  // sent from another site's page
  mark.headers["origin"] = "http://127.0.0.1:8073";
  EXPECT_EQ(s->handle(mark).status, 200);

  // The answer alone does not prove the mark was kept, so the table is read back from disk.
  shared::RequestTableStorage table{};
  ASSERT_TRUE(shared::readTavoInf(root / "sat" / "TAVO.INF", table));
  // Only the low five bits are compared; the upper ones are masked off.
  EXPECT_EQ(shared::lookupStatusByte(table, 0x1A2) & 0x1F, 0x19);
}

TEST_F(WebServiceTest, FailedLoginsStopEvenTheRightPassword) {
  auto s = service(true);
  // The last of these wrong guesses sets the lock but is itself still answered 403.
  for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
    EXPECT_EQ(s->handle(request("POST", "/login", "password=guess")).status, 403);
  EXPECT_EQ(s->handle(request("POST", "/login", "password=a+good+password")).status, 429);
  // One second past the first lock of 60.
  clock += 61;
  EXPECT_EQ(s->handle(request("POST", "/login", "password=a+good+password")).status, 303);
}

TEST_F(WebServiceTest, AnswersOnlyItsOwnHostAndServesPlainAssetNames) {
  auto s = service(false);
  HttpRequest rebound = request("GET", "/api/session");
  // A foreign name can be made to resolve to this machine; the Host header still shows which name
  // the browser used.
  rebound.headers["host"] = "rebound.example:8073";
  EXPECT_EQ(s->handle(rebound).status, 421);
  const HttpResponse page = s->handle(request("GET", "/now"));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_NE(header(page, "Content-Security-Policy").find("script-src 'self'"), std::string::npos);
  EXPECT_EQ(header(page, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(s->handle(request("GET", "/assets/app.js")).contentType, "text/javascript; charset=utf-8");
  // In turn: a parent folder, a leading dot, a second extension, upper case, a subfolder, and a
  // plain name with no file behind it.
  for (const char* bad : {"/assets/../CMakeLists.txt", "/assets/.app.js", "/assets/app.js.bak", "/assets/APP.JS",
                          "/assets/sub/app.js", "/assets/none.js"})
    EXPECT_EQ(s->handle(request("GET", bad)).status, 404) << bad;
  EXPECT_EQ(s->handle(request("DELETE", "/api/directory")).status, 405);
  // Without a login the page's token still guards every change.
  EXPECT_EQ(s->handle(request("POST", "/api/mark", "file=1A2&status=NEVER")).status, 403);
  HttpRequest mark = request("POST", "/api/mark", "file=1A2&status=WHATEVER");
  // Without a login the session call still hands out a token, so the next two requests get past
  // that check and fail on their values: an unknown status, then file number 0.
  mark.headers["x-csrf-token"] = field(s->handle(request("GET", "/api/session")).body, "csrf");
  EXPECT_EQ(s->handle(mark).status, 400);
  mark.body = "file=0&status=NEVER";
  EXPECT_EQ(s->handle(mark).status, 400);
}

}  // namespace
}  // namespace corvan::web
