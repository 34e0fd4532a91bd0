// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/live_feed.h>

#include <array>
#include <charconv>

namespace corvan::shared {

namespace {

// Turns feed records into single lines of text and back: time, kind name, key and text, parted by
// tabs and closed by a newline. Both directions use this table of names. feedText replaces control
// characters before the parts are joined, so a tab or newline in a key or text cannot upset the
// split.
constexpr std::array<std::pair<FeedKind, std::string_view>, 4> kKindNames = {{
    {FeedKind::Log, "log"},
    {FeedKind::Status, "status"},
    {FeedKind::Link, "link"},
    {FeedKind::Satellite, "satellite"},
}};

std::string_view kindName(FeedKind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  // A kind without a table row is sent as "log" and comes back as Log.
  return "log";
}

}  // namespace

std::string feedText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Unsigned, so bytes from 0x80 up, as in UTF-8 text, are not taken for negative values and
    // pass unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '.';
  }
  return out;
}

std::string encodeFeedRecord(const FeedRecord& r) {
  std::string line = std::to_string(r.time);
  line += '\t';
  line += kindName(r.kind);
  line += '\t';
  line += feedText(r.key);
  line += '\t';
  line += feedText(r.text);
  line += '\n';
  return line;
}

// Expects the line without its newline; one left on would become a dot at the end of the text.
std::optional<FeedRecord> decodeFeedRecord(std::string_view line) {
  const auto t1 = line.find('\t');
  if (t1 == std::string_view::npos) return std::nullopt;
  const auto t2 = line.find('\t', t1 + 1);
  if (t2 == std::string_view::npos) return std::nullopt;
  const auto t3 = line.find('\t', t2 + 1);
  if (t3 == std::string_view::npos) return std::nullopt;
  FeedRecord r;
  const auto timeText = line.substr(0, t1);
  const auto [end, ec] = std::from_chars(timeText.data(), timeText.data() + timeText.size(), r.time);
  // The whole field must be a number: an empty one or "12x" is refused.
  if (ec != std::errc() || end != timeText.data() + timeText.size()) return std::nullopt;
  const auto kind = line.substr(t1 + 1, t2 - t1 - 1);
  bool known = false;
  for (const auto& [k, name] : kKindNames)
    if (name == kind) {
      r.kind = k;
      known = true;
    }
  if (!known) return std::nullopt;
  r.key = std::string(line.substr(t2 + 1, t3 - t2 - 1));
  r.text = feedText(line.substr(t3 + 1));
  return r;
}

}  // namespace corvan::shared
