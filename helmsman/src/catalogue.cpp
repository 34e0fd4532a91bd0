// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/catalogue.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <corvan/shared/keps_store.h>

namespace corvan::helmsman {

namespace {

// Makes the key that names are compared by: spaces, tabs, hyphens and underscores go and letters
// become capitals, so "AO-07" and "ao 07" both give "AO07". The cast to unsigned char is needed
// because toupper is undefined for negative values.
std::string folded(std::string_view name) {
  std::string s;
  for (char c : name)
    if (c != ' ' && c != '-' && c != '_' && c != '\t') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool later(const shared::OrbitalElements& a, const shared::OrbitalElements& b) {
  return a.epochJulian() > b.epochJulian();
}

}  // namespace

// A name that folds to nothing, such as "" or "--", matches nothing, not even itself, so nameless
// element sets never attach to a satellite.
bool sameSatelliteName(std::string_view a, std::string_view b) {
  const std::string fa = folded(a);
  return !fa.empty() && fa == folded(b);
}

// Appends the sets of both sources, the store first, without removing duplicates; buildCatalogue
// picks among them by epoch. A source that cannot be read is reported and the other still counts.
// problems may be null.
std::vector<shared::OrbitalElements> readAllElements(const HelmsmanSettings& settings,
                                                     std::vector<std::string>* problems) {
  std::vector<shared::OrbitalElements> sets;
  auto say = [&](std::string text) {
    if (problems) problems->push_back(std::move(text));
  };
  if (const auto store = shared::readKepsStoreFile(settings.kepsStore)) {
    for (const auto& record : *store)
      if (auto e = shared::elementsFromKepsRecord(record)) sets.push_back(std::move(*e));
  } else {
    say("No keps store at " + settings.kepsStore.string());
  }
  if (!settings.tleFile.empty()) {
    std::ifstream in(settings.tleFile, std::ios::binary);
    if (!in) {
      say("The TLE File " + settings.tleFile.string() + " cannot be read: " + std::strerror(errno));
    } else {
      // Element files are small; anything past 4 MB is not one.
      std::string text(4u << 20, '\0');
      // A file shorter than the buffer ends this read in a failed stream state, which is expected:
      // gcount still tells how much arrived, and the resize cuts off the unused zeros.
      in.read(text.data(), static_cast<std::streamsize>(text.size()));
      text.resize(static_cast<std::size_t>(in.gcount()));
      for (auto& e : shared::parseTwoLineText(text)) sets.push_back(std::move(e));
    }
  }
  return sets;
}

std::vector<TrackedSatellite> buildCatalogue(const HelmsmanSettings& settings,
                                             const std::vector<shared::OrbitalElements>& sets) {
  std::vector<TrackedSatellite> out;
  // Only a strictly later epoch replaces the best so far, so on equal epochs the set read first,
  // the store's, wins. The pointer refers into sets.
  auto newest = [&](std::string_view name) -> const shared::OrbitalElements* {
    const shared::OrbitalElements* best = nullptr;
    for (const auto& e : sets)
      if (sameSatelliteName(e.name, name) && (!best || later(e, *best))) best = &e;
    return best;
  };
  // Configured satellites alone make up the catalogue, in their configured order. One without
  // elements stays in with an empty model, so that catalogueGaps can name it.
  if (!settings.satellites.empty()) {
    for (const auto& config : settings.satellites) {
      TrackedSatellite t;
      t.config = config;
      if (const auto* e = newest(config.name)) t.model = shared::Sgp4::create(*e);
      out.push_back(std::move(t));
    }
    return out;
  }
  // Without configured satellites each distinct name gets one entry, placed where it first appears
  // but built from its newest set. Its number stays 0 and its frequencies stay empty.
  for (const auto& e : sets) {
    bool seen = false;
    for (const auto& t : out) seen = seen || sameSatelliteName(t.config.name, e.name);
    if (seen || e.name.empty()) continue;
    TrackedSatellite t;
    t.config.name = e.name;
    if (const auto* best = newest(e.name)) t.model = shared::Sgp4::create(*best);
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<std::string> catalogueGaps(const std::vector<TrackedSatellite>& satellites) {
  std::string noKeps, noFrequencies;
  auto add = [](std::string& list, const std::string& name) { list += (list.empty() ? "" : ", ") + name; };
  for (const auto& s : satellites) {
    const auto& c = s.config;
    const bool tuned = std::any_of(c.uplinks.begin(), c.uplinks.end(), [](auto f) { return f != 0; }) ||
                       std::any_of(c.downlinks.begin(), c.downlinks.end(), [](auto f) { return f != 0; });
    // A satellite lacking both keps and frequencies is listed only under the keps, as it cannot be
    // tracked at all without them.
    if (!s.model)
      add(noKeps, c.name);
    else if (!tuned)
      add(noFrequencies, c.name);
  }
  std::vector<std::string> out;
  if (!noKeps.empty()) out.push_back("No keps for " + noKeps);
  if (!noFrequencies.empty())
    out.push_back("No frequencies for " + noFrequencies +
                  " (no Uplink or Downlink in a [Satellite n] of that name): tracked, the radio not retuned");
  return out;
}

}  // namespace corvan::helmsman
