// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/macro.h>

#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace corvan::kestrel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Section = std::map<std::string, std::string>;

Bytes of(const Macro& m) { return {m.view().begin(), m.view().end()}; }
Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

// Keys compare without case, as in the settings file.
MacroLookup lookupIn(const Section& section) {
  // The section is captured by reference, so it has to outlive the lookup. Each test keeps its
  // section in a variable until compileMacro has returned.
  return [&section](std::string_view key) -> std::string {
    // Sizes are compared first because a string_view need not end in a null character, and because
    // a mere prefix must not match.
    for (const auto& [k, v] : section)
      if (k.size() == key.size() && strncasecmp(k.data(), key.data(), key.size()) == 0) return v;
    // A missing key gives the same empty string as a key with an empty value, so the compiler
    // cannot tell them apart.
    return {};
  };
}

struct Case {
  const char* what;
  Section section;
  const char* key;
  Bytes macro;
  Bytes rxSuffix;
  Bytes txSuffix;
};

TEST(KestrelMacroTest, Compiles) {
  // A comma or blank ends a hex byte, a marker or an inclusion name and is used up by it: "@A,4"
  // gives no comma. Inside plain text, as in "FA,IF;", the comma is a byte of its own. Digits
  // after a backslash build one value, so "\\1234" is 0x1234 cut to 0x34, while "\\0a\\1" is two
  // bytes because the second backslash starts a new one.
  const Case cases[] = {
      {"receive frequency with suffix",
       {{"FreqRX", "\\FE,\\FE,\\28,\\E0,\\05,!RX \\FD"}},
       "FreqRX",
       {0xFE, 0xFE, 0x28, 0xE0, 0x05},
       {0xFD},
       {}},
      {"transmit suffix", {{"FreqTX", "FA !TX ;"}}, "FreqTX", text("FA"), {}, text(";")},
      {"inclusion then a hex byte",
       {{"Open", "\\FE \\01"}, {"Close", "@Open \\0D"}},
       "Close",
       {0xFE, 0x01, 0x0D},
       {},
       {}},
      {"hex in either case, blanks ignored", {{"K", " \\ff  \\0a\\1"}}, "K", {0xFF, 0x0A, 0x01}, {}, {}},
      {"only the low 8 bits of a long hex value", {{"K", "\\1234"}}, "K", {0x34}, {}, {}},
      {"hex ends at another character, which is a plain byte", {{"K", "\\41Z"}}, "K", {0x41, 'Z'}, {}, {}},
      {"a backslash without digits is the byte 0", {{"K", "\\,A"}}, "K", {0x00, 'A'}, {}, {}},
      {"plain characters, commas between words kept", {{"K", "FA,IF;"}}, "K", text("FA,IF;"), {}, {}},
      {"unknown marker ignored", {{"K", "A!XY,B"}}, "K", text("AB"), {}, {}},
      {"markers are case-sensitive", {{"K", "A!rx B"}}, "K", text("AB"), {}, {}},
      {"missing key", {}, "Open", {}, {}, {}},
      {"missing inclusion", {{"K", "A@Nothing,B"}}, "K", text("AB"), {}, {}},
      {"inclusion names compare without case", {{"Open", "X"}, {"K", "@open Y"}}, "K", text("XY"), {}, {}},
      {"inclusion nests", {{"A", "1@B"}, {"B", "2@C"}, {"C", "3"}, {"K", "@A,4"}}, "K", text("1234"), {}, {}},
      {"a marker in an inclusion goes on after it",
       {{"Tail", "!RX \\FD"}, {"FreqRX", "\\FE @Tail \\EE"}},
       "FreqRX",
       {0xFE},
       {0xFD, 0xEE},
       {}},
      {"second marker empties the suffix", {{"K", "!RX A !RX B"}}, "K", {}, text("B"), {}},
      {"self inclusion is cut", {{"K", "A@K B"}}, "K", text("AB"), {}, {}},
      {"mutual inclusion is cut",
       {{"A", "a@B"}, {"B", "b@A"}, {"K", "@A"}},
       "K",
       text("ab"),
       {},
       {}},
      {"loop through different case is cut", {{"Open", "x@OPEN y"}}, "Open", text("xy"), {}, {}},
  };
  for (const auto& c : cases) {
    // Fresh for each case, because a macro without a marker leaves the suffixes as they were and a
    // previous case would show through.
    MacroSuffixes suffixes;
    Macro m = compileMacro(c.key, lookupIn(c.section), suffixes);
    EXPECT_EQ(of(m), c.macro) << c.what;
    EXPECT_EQ(of(suffixes.rx), c.rxSuffix) << c.what;
    EXPECT_EQ(of(suffixes.tx), c.txSuffix) << c.what;
  }
}

TEST(KestrelMacroTest, SuffixesSurviveOtherMacros) {
  // One radio's macros share the suffixes; only a marker empties one.
  Section s{{"FreqTX", "\\01 !TX \\02"}, {"FreqRX", "\\03 !RX \\04"}, {"Open", "\\05"}};
  MacroSuffixes suffixes;
  compileMacro("FreqTX", lookupIn(s), suffixes);
  // This macro has !RX but no !TX, so it fills rx with 04 and leaves the 02 in tx. "Open" has no
  // marker and changes neither.
  compileMacro("FreqRX", lookupIn(s), suffixes);
  compileMacro("Open", lookupIn(s), suffixes);
  EXPECT_EQ(of(suffixes.tx), Bytes{0x02});
  EXPECT_EQ(of(suffixes.rx), Bytes{0x04});
}

TEST(KestrelMacroTest, StaysWithinTheBuffer) {
  // 127 characters of value, included many times over.
  Section s{{"Big", std::string(127, 'x')}, {"K", "@Big @Big,@Big"}};
  MacroSuffixes suffixes;
  Macro m = compileMacro("K", lookupIn(s), suffixes);
  // Three inclusions of 127 characters would make 381 bytes; what does not fit is dropped and the
  // count stops at kMacroMax.
  EXPECT_EQ(m.count, kMacroMax);
  EXPECT_EQ(of(m), Bytes(kMacroMax, 'x'));

  Section tail{{"Z", std::string(120, 'z')}, {"K", "@Z !RX @Z @Z"}};
  m = compileMacro("K", lookupIn(tail), suffixes);
  EXPECT_EQ(m.count, 120);
  // The marker sends the next two inclusions, 240 bytes, to the suffix. It has a limit of its own,
  // so the macro keeps its 120 bytes untouched.
  EXPECT_EQ(suffixes.rx.count, kMacroMax);
}

TEST(KestrelMacroTest, FanOutOfInclusionsIsBounded) {
  // Each level includes the next 40 times: without a bound this would take
  // 40^16 expansions.
  Section s;
  std::string many;
  for (int i = 0; i < 40; ++i) many += "@L1 ";
  // L0 to L19 are defined and L19 names L20, which does not exist. No name repeats along a chain,
  // so cutting loops alone would not stop the expansion.
  for (int level = 0; level < 20; ++level) {
    std::string value;
    for (int i = 0; i < 40; ++i) value += "@L" + std::to_string(level + 1) + " ";
    s["L" + std::to_string(level)] = value;
  }
  auto start = std::chrono::steady_clock::now();
  MacroSuffixes suffixes;
  Macro m = compileMacro("L0", lookupIn(s), suffixes);
  // The values hold nothing but inclusions and blanks, so the macro is empty however deep the
  // expansion goes. Only the elapsed time below shows that it was bounded.
  EXPECT_EQ(m.count, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace corvan::kestrel
