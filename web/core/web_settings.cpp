// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/web_settings.h"

#include <corvan/platform/paths.h>

namespace corvan::web {

// Turns the [Web] section into settings and decides whether that listen address may be served. The
// settings from read go to checkListen, whose verdict listenRefusal turns into text for the
// operator. Both checkListen and loginRequired rest on isLoopback, so the two must keep agreeing
// on what counts as local.
WebSettings WebSettings::read(const platform::Profile& ini) {
  WebSettings s;
  s.listen = ini.getString("Web", "Listen", "127.0.0.1", 100);
  s.port = ini.getInt("Web", "Port", kDefaultPort);
  s.certificateFile = ini.getString("Web", "Certificate File", "", platform::kMaxPathChars);
  s.keyFile = ini.getString("Web", "Key File", "", platform::kMaxPathChars);
  const std::string pw = ini.getString("Web", "Password File", "", platform::kMaxPathChars);
  s.passwordFile = pw.empty() ? platform::configDir() / "corvan-web.pw" : platform::fromStoredPath(pw);
  s.satellite = ini.getString("Web", "Satellite", "", 11);
  s.login = ini.getInt("Web", "Login", 0) == 1;
  return s;
}

bool isLoopback(std::string_view a) {
  if (a == "localhost" || a == "::1" || a == "[::1]") return true;
  return a.substr(0, 4) == "127.";
}

bool loginRequired(const WebSettings& s) { return s.login || !isLoopback(s.listen); }

ListenVerdict checkListen(const WebSettings& s, bool passwordFileExists) {
  if (isLoopback(s.listen)) return s.login && !passwordFileExists ? ListenVerdict::NeedsPassword : ListenVerdict::Ok;
  // Tested before the password, so with both missing the operator hears about TLS first.
  if (s.certificateFile.empty() || s.keyFile.empty()) return ListenVerdict::NeedsTls;
  if (!passwordFileExists) return ListenVerdict::NeedsPassword;
  return ListenVerdict::Ok;
}

std::string listenRefusal(ListenVerdict v, const WebSettings& s) {
  switch (v) {
    case ListenVerdict::Ok: return {};
    case ListenVerdict::NeedsTls:
      return "corvan-web: [Web] Listen=" + s.listen +
             " is reachable from other machines: set [Web] Certificate File and Key File (TLS) first";
    case ListenVerdict::NeedsPassword:
      // Login=1 is named even when Listen alone would require the password.
      return "corvan-web: " + std::string(s.login ? "[Web] Login=1" : "[Web] Listen=" + s.listen) +
             " needs a login: run corvan-web --set-password first (" + s.passwordFile.string() + ")";
  }
  return {};
}

}  // namespace corvan::web
