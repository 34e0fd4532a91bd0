// SPDX-License-Identifier: GPL-3.0-or-later
// Selection equations against directory entries, as the engine tries them
// on every new entry: a station's six equations (PRIORITY first, NEVER
// last), each with several terms, text searches and a sub-list, over 10,000
// varied entries. One iteration is one entry through all six.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/equation.h>

namespace {

using namespace corvan::shared;

const char* const kBodies[] = {
    "DESTINATION = G4KLX | DESTINATION = \"ALL G4KLX\" }",
    "TITLE = \"KEPS\" | KEYWORDS = KEPS & FILESIZE < 20000 }",
    "( SOURCE = W1AW | SOURCE = G3RUH ) & FILETYPE = 0 & FILESIZE < 50000 }",
    "TITLE = \"NEWSLETTER\" & FILESIZE > 1000 & FILESIZE < 100000 }",
    "DESTINATION = ALL & ( TITLE = \"BULLETIN\" | KEYWORDS = \"NEWS\" ) }",
    "FILESIZE > 500000 | FILETYPE = 255 | SOURCE != W1AW & TITLE = \"TEST\" }",
};

std::vector<Equation> equations() {
  std::vector<Equation> out;
  for (const char* body : kBodies) {
    auto p = parseEquationBody(body, engineEquationDialect());
    if (p.equation) out.push_back(std::move(*p.equation));
  }
  return out;
}

std::vector<DirEntryBlock> entries() {
  const char* sources[] = {"W1AW", "G3RUH", "KB5MU", "DL1ABC", "VK2XYZ", "JA1AAA"};
  const char* destinations[] = {"ALL", "G4KLX", "SB ALL", "N0CALL", "AMSAT"};
  const char* titles[] = {"Weekly keps for the amateur satellites", "Club newsletter, spring issue",
                          "Bulletin: the transponder is off this week", "Photo of the earth from orbit",
                          "Re: your question about the antenna", "TEST please ignore"};
  std::vector<DirEntryBlock> out;
  for (int i = 0; i < 10000; ++i) {
    DirEntryBlock e;
    e.fileNumber = 0x1000 + static_cast<std::uint32_t>(i);
    e.source = sources[i % 6];
    e.destination = destinations[i % 5];
    e.title = titles[(i * 7) % 6];
    e.keywords = i % 3 == 0 ? "KEPS NEWS" : "";
    e.fileType = static_cast<std::uint8_t>(i % 11 == 0 ? 255 : 0);
    e.fileSize = static_cast<std::uint32_t>(300 + (i * 7919) % 700000);
    out.push_back(std::move(e));
  }
  return out;
}

void EquationsPerEntry(benchmark::State& state) {
  const auto eqs = equations();
  if (eqs.size() != std::size(kBodies)) {
    state.SkipWithError("an equation did not parse");
    return;
  }
  const auto list = entries();
  std::size_t i = 0, taken = 0;
  for (auto _ : state) {
    const auto values = engineEquationValues(list[i]);
    // The first equation that holds decides, as for a new directory entry.
    for (const auto& eq : eqs)
      if (EvaluateEquation(eq, values)) {
        ++taken;
        break;
      }
    if (++i == list.size()) i = 0;
  }
  benchmark::DoNotOptimize(taken);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(EquationsPerEntry);

void EquationsParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(equations());
}
BENCHMARK(EquationsParse);

}  // namespace

BENCHMARK_MAIN();
