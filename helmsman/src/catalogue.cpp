// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/catalogue.h>

#include <cctype>
#include <fstream>

#include <corvan/shared/keps_store.h>

namespace corvan::helmsman {

namespace {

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

bool sameSatelliteName(std::string_view a, std::string_view b) {
  const std::string fa = folded(a);
  return !fa.empty() && fa == folded(b);
}

std::vector<shared::OrbitalElements> readAllElements(const HelmsmanSettings& settings) {
  std::vector<shared::OrbitalElements> sets;
  if (const auto store = shared::readKepsStoreFile(settings.kepsStore))
    for (const auto& record : *store)
      if (auto e = shared::elementsFromKepsRecord(record)) sets.push_back(std::move(*e));
  if (!settings.tleFile.empty()) {
    std::ifstream in(settings.tleFile, std::ios::binary);
    if (in) {
      // Element files are small; anything past 4 MB is not one.
      std::string text(4u << 20, '\0');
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
  auto newest = [&](std::string_view name) -> const shared::OrbitalElements* {
    const shared::OrbitalElements* best = nullptr;
    for (const auto& e : sets)
      if (sameSatelliteName(e.name, name) && (!best || later(e, *best))) best = &e;
    return best;
  };
  if (!settings.satellites.empty()) {
    for (const auto& config : settings.satellites) {
      TrackedSatellite t;
      t.config = config;
      if (const auto* e = newest(config.name)) t.model = shared::Sgp4::create(*e);
      out.push_back(std::move(t));
    }
    return out;
  }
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

}  // namespace corvan::helmsman
