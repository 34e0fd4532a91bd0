// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/web_app.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/signals.h>
#include <corvan/shared/atomic_file.h>
#include <corvan/shared/directory_store.h>
#include <corvan/shared/live_feed.h>

#include "app/feed_watcher.h"
#include "app/station_links.h"
#include "app/web_server.h"
#include "core/login.h"
#include "core/web_service.h"
#include "core/web_settings.h"

namespace corvan::web::app {

namespace fs = std::filesystem;

namespace {

// The page files: $CORVAN_WEB_DIR, else beside the program, else in the
// installed share folder (where the build tree stages them too).
fs::path assetsDir() {
  std::vector<fs::path> places;
  // A variable set to nothing counts as unset.
  if (const char* v = std::getenv("CORVAN_WEB_DIR"); v && *v) places.emplace_back(v);
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    places.push_back(self.parent_path() / "web");
    // A program in PREFIX/bin finds PREFIX/share/corvan/web.
    places.push_back(self.parent_path().parent_path() / "share" / "corvan" / "web");
  }
  // A place counts only if it holds page.html, so a CORVAN_WEB_DIR without one is passed over for
  // the next place.
  for (const auto& p : places)
    if (fs::is_regular_file(p / "page.html", ec)) return p;
  return {};
}

// Gives nullopt when either file cannot be opened, or when no certificate or no key can be decoded
// from them; runWebView then stops with status 1.
std::optional<QSslConfiguration> tlsConfiguration(const WebSettings& s) {
  QFile certFile(QString::fromStdString(platform::fromStoredPath(s.certificateFile).string()));
  QFile keyFile(QString::fromStdString(platform::fromStoredPath(s.keyFile).string()));
  if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return std::nullopt;
  const auto chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
  // Kept in a variable because the key may be decoded twice, and a second readAll would find the
  // file at its end.
  const QByteArray keyBytes = keyFile.readAll();
  // QSslKey has to be told the algorithm, so RSA is tried first and EC when that gives a null key.
  QSslKey key(keyBytes, QSsl::Rsa, QSsl::Pem);
  if (key.isNull()) key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
  if (chain.isEmpty() || key.isNull()) return std::nullopt;
  QSslConfiguration c = QSslConfiguration::defaultConfiguration();
  c.setLocalCertificateChain(chain);
  c.setPrivateKey(key);
  c.setProtocol(QSsl::TlsV1_2OrLater);
  return c;
}

std::vector<std::string> loopbackHosts(int port) {
  const std::string p = ":" + std::to_string(port);
  return {"127.0.0.1" + p, "localhost" + p, "[::1]" + p};
}

// Echo is turned off only if stdin is a terminal whose settings could be read, since those are
// needed to restore it afterwards. Piped input is read as a plain line.
std::string readLine(bool hidden) {
  termios old {};
  const bool tty = hidden && ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // The Enter that ended the line was not echoed, so the cursor is moved on here.
    std::fputs("\n", stderr);
  }
  // A line piped in with CR LF gives the same password as one typed.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

// Reads, checks and hashes a password, and touches the password file only once the hash exists, so
// each refusal before that leaves the old one in force. Returns 0 when the hash is written, else
// 1.
int setPassword() {
  const platform::Profile ini(platform::corvanIni());
  const WebSettings settings = WebSettings::read(ini);
  // A terminal gets prompts and a second entry to catch typing errors; a pipe supplies the
  // password once.
  const bool tty = ::isatty(STDIN_FILENO) == 1;
  if (tty) std::fputs("New password for the web view: ", stderr);
  const std::string password = readLine(true);
  if (tty) {
    std::fputs("Again: ", stderr);
    if (readLine(true) != password) {
      std::fputs("corvan-web: the two passwords differ; nothing was changed\n", stderr);
      return 1;
    }
  }
  if (password.size() < 8) {
    std::fputs("corvan-web: a password needs at least 8 characters; nothing was changed\n", stderr);
    return 1;
  }
  const auto hash = hashPassword(password);
  if (!hash) {
    std::fputs("corvan-web: no hash could be made\n", stderr);
    return 1;
  }
  std::error_code ec;
  // The error is not looked at here: without the folder the write below fails and is reported. The
  // file is then opened without truncation, so an existing hash stays until it is replaced, and
  // fchmod narrows the mode of a file that was already there, which the mode given to open does
  // not do.
  fs::create_directories(settings.passwordFile.parent_path(), ec);
  // Made 0600 first: the atomic replace keeps the mode of the file it replaces.
  if (const int fd = ::open(settings.passwordFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  const std::string text = *hash + "\n";
  if (!shared::writeFileAtomically(settings.passwordFile,
                                   std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                                 text.size()))) {
    std::fprintf(stderr, "corvan-web: cannot write %s\n", settings.passwordFile.c_str());
    return 1;
  }
  std::printf("The password's hash is in %s\n", settings.passwordFile.c_str());
  return 0;
}

// Checks the settings first, then builds the service, the server and the feed watcher in that
// order, and stays in the event loop until a close signal. Returns 2 for refused settings, 1 for
// missing files or a failed listen, and otherwise the event loop's exit code.
int runWebView(int argc, char** argv, const RunOptions& options) {
  platform::catchCloseSignals();
  QCoreApplication app(argc, argv);
  const platform::Profile ini(platform::corvanIni());
  WebSettings settings = WebSettings::read(ini);
  // Applied before checkListen, so that the verdict is on the address and port really used.
  if (options.listen) settings.listen = *options.listen;
  if (options.port) settings.port = *options.port;

  // Stays empty when the file cannot be read, which checkListen is told as having no password.
  std::string passwordHash;
  if (const auto bytes = shared::readWholeFile(settings.passwordFile, 4096))
    passwordHash.assign(bytes->begin(), bytes->end());
  const bool loopback = isLoopback(settings.listen);
  const ListenVerdict verdict = checkListen(settings, !passwordHash.empty());
  if (verdict != ListenVerdict::Ok) {
    std::fprintf(stderr, "%s\n", listenRefusal(verdict, settings).c_str());
    return 2;
  }
  const fs::path assets = assetsDir();
  if (assets.empty()) {
    std::fputs("corvan-web: the page files are missing (share/corvan/web)\n", stderr);
    return 1;
  }

  QHostAddress address;
  // setAddress parses numeric addresses and does not look up names, so this one name is mapped by
  // hand to 127.0.0.1.
  if (settings.listen == "localhost") address = QHostAddress::LocalHost;
  else if (!address.setAddress(QString::fromStdString(settings.listen))) {
    std::fprintf(stderr, "corvan-web: [Web] Listen=%s is not an address of this machine\n", settings.listen.c_str());
    return 2;
  }
  // Both entries are needed; with just one of them the server is not set up for TLS.
  const bool tls = !settings.certificateFile.empty() && !settings.keyFile.empty();

  // Declared ahead of the service because the hooks hold a reference to it: locals are destroyed
  // in reverse order, so it outlives their user.
  PassSource passes;
  StationHooks hooks;
  hooks.engineTable = engineRequestTable;
  hooks.engineRunning = engineRunning;
  hooks.passList = [&passes] { return passes.passList(); };
  hooks.passTrack = [&passes](const PassRow& p) { return passes.track(p); };
  hooks.now = [] { return QDateTime::currentSecsSinceEpoch(); };

  ServiceOptions serviceOptions;
  serviceOptions.assets = assets;
  serviceOptions.loginRequired = loginRequired(settings);
  serviceOptions.passwordHash = passwordHash;
  serviceOptions.secureCookie = tls;

  WebService service(ini, settings, serviceOptions, hooks);
  // Only a warning: the view is served all the same.
  if (!service.satellite()) std::fputs("corvan-web: no satellite in CORVAN.INI ([General] Satellites)\n", stderr);
  WebServer server(service);
  if (tls) {
    const auto config = tlsConfiguration(settings);
    if (!config) {
      std::fprintf(stderr, "corvan-web: cannot read the certificate %s or the key %s\n",
                   settings.certificateFile.c_str(), settings.keyFile.c_str());
      return 1;
    }
    server.sslSetup(*config);
  }
  // The port returned is the one really bound, which differs from the setting when that is 0. The
  // allowed hosts and the printed address must therefore use it, not settings.port.
  const quint16 port = server.listen(address, static_cast<quint16>(settings.port));
  if (port == 0) {
    std::fprintf(stderr, "corvan-web: cannot listen on %s port %d\n", settings.listen.c_str(), settings.port);
    return 1;
  }
  // On loopback the page answers to this machine's own names only: a page
  // of another site that reaches the port by a name of its own gets nothing.
  if (loopback) service.setAllowedHosts(loopbackHosts(port));

  const fs::path runtime = platform::runtimeDir();
  // Declared last, so it is destroyed before the server and service its callbacks refer to. Its
  // constructor already reads the feed and calls them, so both must be complete by now. Without a
  // runtime folder it stays null and the view runs with no live feed.
  std::unique_ptr<FeedWatcher> feed;
  if (!runtime.empty()) {
    feed = std::make_unique<FeedWatcher>(
        runtime / shared::kLiveFeedName,
        [&](std::string_view bytes) { server.broadcast(service.feed(bytes)); },
        [&] { service.feedRestarted(); });
  }
  // Quitting ends exec below with 0, so the function returns normally and its locals are
  // destroyed.
  platform::closeOnSignals(&server, [] { QCoreApplication::quit(); });
  std::printf("corvan-web: serving %s://%s:%u/\n", tls ? "https" : "http",
              settings.listen.find(':') != std::string::npos ? ("[" + settings.listen + "]").c_str()
                                                            : settings.listen.c_str(),
              static_cast<unsigned>(port));
  // Output to a pipe or a file is buffered, and without the flush this line could stay unseen for
  // as long as the event loop runs.
  std::fflush(stdout);
  return QCoreApplication::exec();
}

}  // namespace corvan::web::app
