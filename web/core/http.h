// SPDX-License-Identifier: GPL-3.0-or-later
// A request and its answer as the web view's logic sees them, apart from the
// HTTP server that carries them, and the headers every answer carries.
#pragma once

#include <map>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvan::web {

using Params = std::unordered_map<std::string, std::string>;

struct HttpRequest {
  std::string method = "GET";
  std::string path;                            // decoded, without the query
  Params query;                                // decoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& lowerName) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  void add(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

// application/x-www-form-urlencoded as pairs ('+' is a blank, %XX a byte).
Params parseForm(std::string_view body);
std::string percentDecode(std::string_view text);

// The cookie of that name from a Cookie header; empty when absent.
std::string cookieValue(std::string_view cookieHeader, std::string_view name);

// The headers that hold every page: no inline script, no framing, no type
// guessing, no referrer.
void addSafetyHeaders(HttpResponse& response);
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

HttpResponse jsonResponse(std::string body, int status = 200);
HttpResponse errorResponse(int status, std::string_view message);

}  // namespace corvan::web
