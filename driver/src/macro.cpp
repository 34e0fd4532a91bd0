// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/macro.h>

#include <strings.h>

#include <vector>

namespace corvan::kestrel {

// Compiles macro text into byte strings. compileMacro() expands one key: the lookup supplies the
// text, run() scans it and pushes bytes to the current target, and @ words recurse through
// expand(). run() ignores the result of push(), so an overlong macro is cut off at kMacroMax
// bytes.
bool Macro::push(std::uint8_t b) {
  if (count >= kMacroMax) return false;
  bytes[count++] = b;
  return true;
}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool endsWord(char c) { return c == ' ' || c == ','; }

struct Compiler {
  const MacroLookup& lookup;
  MacroSuffixes& suffixes;
  // Shared by nested run() calls, so a switch made inside an included macro stays in force after
  // it returns.
  Macro* target;
  std::vector<std::string> active;  // keys being expanded, outermost first
  int inclusions = 0;

  // The word from text[i] to the next blank, comma or end; i moves past the
  // ending blank or comma.
  static std::string_view word(std::string_view text, std::size_t& i) {
    std::size_t start = i;
    while (i < text.size() && !endsWord(text[i])) ++i;
    std::string_view w = text.substr(start, i - start);
    if (i < text.size()) ++i;
    return w;
  }

  bool isActive(std::string_view key) const {
    for (const auto& k : active)
      if (k.size() == key.size() && strncasecmp(k.data(), key.data(), key.size()) == 0) return true;
    return false;
  }

  void expand(std::string_view key) {
    // Profile keys compare without case, so must the loop check.
    if (isActive(key) || static_cast<int>(active.size()) >= kMacroMaxDepth) return;
    // Counts over the whole compile, which bounds macros that include many others without nesting
    // deeply.
    if (++inclusions > kMacroMaxInclusions) return;
    // This string must outlive run(), which hands out views into it as keys.
    std::string text = lookup(key);
    active.emplace_back(key);
    run(text);
    active.pop_back();
  }

  void run(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == ' ') {
        ++i;
      } else if (c == '\\') {
        ++i;
        unsigned v = 0;
        while (i < text.size() && hexDigit(text[i]) >= 0) {
          // Only the last two digits count: \1F5 gives F5. A backslash without digits gives 00.
          v = ((v << 4) | static_cast<unsigned>(hexDigit(text[i]))) & 0xFFu;
          ++i;
        }
        if (i < text.size() && endsWord(text[i])) ++i;
        target->push(static_cast<std::uint8_t>(v));
      } else if (c == '@') {
        ++i;
        std::string_view key = word(text, i);
        expand(key);
      } else if (c == '!') {
        ++i;
        std::string_view w = word(text, i);
        if (w == "RX") {
          // A later !RX replaces the earlier suffix instead of adding to it. Unknown words after !
          // are skipped.
          suffixes.rx.clear();
          target = &suffixes.rx;
        } else if (w == "TX") {
          suffixes.tx.clear();
          target = &suffixes.tx;
        }
      } else {
        target->push(static_cast<std::uint8_t>(c));
        ++i;
      }
    }
  }
};

}  // namespace

Macro compileMacro(std::string_view key, const MacroLookup& lookup, MacroSuffixes& suffixes) {
  Macro out;
  Compiler c{lookup, suffixes, &out, {}, 0};
  c.expand(key);
  return out;
}

}  // namespace corvan::kestrel
