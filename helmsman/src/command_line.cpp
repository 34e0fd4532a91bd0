// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/command_line.h>

#include <corvan/shared/utc_time.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace corvan::helmsman {

namespace {

// Accepts a text only if all of it is a number: from_chars stops at the first character it cannot
// use, so the end check is what rejects "12h". It does read "inf" and "nan", hence the isfinite
// test.
std::optional<double> number(const std::string& s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

// A plain number is tried first and taken as unix seconds; anything else must parse as a date and
// time.
std::optional<double> parseUtcTime(const std::string& text) {
  if (auto v = number(text)) return *v;
  return shared::parseUtcDateTime(text);
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error) {
  CommandLine c;
  auto fail = [&](const std::string& why) -> std::optional<CommandLine> {
    if (error) *error = why;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      // Tested here and under --passes, since the two may come in either order.
      if (c.mode == RunMode::Passes) return fail("--headless and --passes do not go together");
      c.mode = RunMode::Headless;
    } else if (a == "--passes") {
      if (c.mode == RunMode::Headless) return fail("--headless and --passes do not go together");
      c.mode = RunMode::Passes;
      // Up to two operands: a satellite name, then the hours (a lone number is the hours).
      for (int k = 0; k < 2 && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0; ++k) {
        const std::string& op = args[++i];
        // A number is the hours only as the second operand or when no further operand follows.
        // "--passes 24" sets 24 hours, while in "--passes 7 24" the 7 has an operand after it and
        // becomes the satellite name. "-5" has a single dash, so it counts as an operand and fails
        // the range check.
        if (auto h = number(op); h && (k == 1 || i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)) {
          if (*h <= 0 || *h > 24 * 31) return fail("HOURS must be above 0 and at most 744");
          c.hours = *h;
          break;
        }
        if (k == 1) return fail("HOURS must be a number: " + op);
        c.satellite = op;
      }
    } else if (a == "--speed") {
      // The index moves on only if a value follows; a missing value and a malformed one end in the
      // same error.
      const auto v = i + 1 < args.size() ? number(args[++i]) : std::nullopt;
      if (!v || *v < 1 || *v > 100) return fail("--speed needs a number from 1 to 100");
      c.speed = *v;
    } else if (a == "--from") {
      if (i + 1 >= args.size()) return fail("--from needs a time");
      c.from = parseUtcTime(args[++i]);
      if (!c.from) return fail("not a UTC time: " + args[i]);
    } else {
      return fail("unknown argument: " + a);
    }
  }
  return c;
}

}  // namespace corvan::helmsman
