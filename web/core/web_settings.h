// SPDX-License-Identifier: GPL-3.0-or-later
// The web view's settings, section [Web] of CORVAN.INI, and the rule that
// holds it safe: on the loopback address alone unless told otherwise, and
// away from it only with TLS and a login.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <corvan/platform/profile.h>

namespace corvan::web {

inline constexpr int kDefaultPort = 8073;

struct WebSettings {
  std::string listen = "127.0.0.1";  // Listen: an address of this machine
  int port = kDefaultPort;           // Port
  std::string certificateFile;       // Certificate File (PEM)
  std::string keyFile;               // Key File (PEM)
  std::filesystem::path passwordFile;  // Password File, default corvan-web.pw in the config folder
  std::string satellite;             // Satellite: the one shown (default the first)
  bool login = false;                // Login=1: the login on loopback too (always away from it)

  static WebSettings read(const platform::Profile& ini);
};

// 127.0.0.0/8, ::1 and "localhost".
bool isLoopback(std::string_view address);

enum class ListenVerdict {
  Ok,
  NeedsTls,       // away from loopback without a certificate and a key
  NeedsPassword,  // away from loopback (or with Login=1) without a password file
};
ListenVerdict checkListen(const WebSettings& settings, bool passwordFileExists);

// Whether every page asks for the login: away from loopback, or when asked.
bool loginRequired(const WebSettings& settings);

// What the operator is told when the view refuses to start.
std::string listenRefusal(ListenVerdict verdict, const WebSettings& settings);

}  // namespace corvan::web
