// SPDX-License-Identifier: GPL-3.0-or-later
// Orbital elements from a record of the keps store CORVAN.KEP.
#include <corvan/shared/keps_store.h>
#include <corvan/shared/orbital_elements.h>

namespace corvan::shared {

// Converts one stored record into orbital elements, giving nullopt for a free slot, a year outside
// two digits, or values that plausibleElements rejects.
std::optional<OrbitalElements> elementsFromKepsRecord(const KepsRecord& record) {
  if (record.isFree()) return std::nullopt;
  OrbitalElements e;
  e.name = record.nameText();
  e.catalogNumber = record.catalogNumber;
  // plausibleElements does not look at the year, so the range fullYear expects is checked here.
  if (record.epochYear < 0 || record.epochYear > 99) return std::nullopt;
  e.epochYear = fullYear(record.epochYear);
  e.epochDay = record.epochDay;
  e.meanMotionDot = record.decayRate;
  e.inclination = record.inclination;
  e.raan = record.raan;
  e.eccentricity = record.eccentricity;
  e.argPerigee = record.argPerigee;
  e.meanAnomaly = record.meanAnomaly;
  e.meanMotion = record.meanMotion;
  // A negative count would wrap in the cast, -1 becoming 4294967295, so it is stored as 0.
  e.revolution = record.epochRev < 0 ? 0 : static_cast<std::uint32_t>(record.epochRev);
  if (!plausibleElements(e)) return std::nullopt;
  return e;
}

}  // namespace corvan::shared
