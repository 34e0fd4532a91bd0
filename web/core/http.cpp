// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/http.h"

#include "core/json.h"

namespace corvan::web {

// Small parsing and response helpers for the web service, none of which keeps state. percentDecode
// serves parseForm, which splits a form body into parameters; cookieValue picks one cookie from
// its header; errorResponse goes through jsonResponse, so errors carry the same type and caching
// header. Absent headers and cookies come back as empty strings, so callers can't tell them from
// empty ones.
std::string HttpRequest::header(const std::string& lowerName) const {
  const auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

// Makes one pass, so %2541 becomes %41 and not A. A percent sign without two hex digits after it
// stays as it is.
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0) {
      out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

Params parseForm(std::string_view body) {
  Params out;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t amp = body.find('&', start);
    if (amp == std::string_view::npos) amp = body.size();
    const std::string_view pair = body.substr(start, amp - start);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      // Splitting comes before decoding, so an encoded %26 or %3D stays inside its name or value.
      // The first of a repeated name wins: a=1&a=2&b gives a=1 and an empty b.
      out.try_emplace(percentDecode(pair.substr(0, eq)),
                      eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1)));
    }
    start = amp + 1;
  }
  return out;
}

std::string cookieValue(std::string_view header, std::string_view name) {
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t semi = header.find(';', start);
    if (semi == std::string_view::npos) semi = header.size();
    std::string_view part = header.substr(start, semi - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    const auto eq = part.find('=');
    // Cuts at the first equals sign only: sid=x=y gives x=y for sid.
    if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
    start = semi + 1;
  }
  return {};
}

void addSafetyHeaders(HttpResponse& r) {
  r.add("Content-Security-Policy", kContentSecurityPolicy);
  r.add("X-Content-Type-Options", "nosniff");
  r.add("X-Frame-Options", "DENY");
  r.add("Referrer-Policy", "no-referrer");
  r.add("Cross-Origin-Opener-Policy", "same-origin");
  r.add("Cross-Origin-Resource-Policy", "same-origin");
}

HttpResponse jsonResponse(std::string body, int status) {
  HttpResponse r;
  r.status = status;
  r.contentType = "application/json";
  r.body = std::move(body);
  r.add("Cache-Control", "no-store");
  return r;
}

HttpResponse errorResponse(int status, std::string_view message) {
  JsonWriter w;
  w.beginObject().key("error").text(message).endObject();
  return jsonResponse(w.take(), status);
}

}  // namespace corvan::web
