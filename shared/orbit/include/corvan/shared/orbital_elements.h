// SPDX-License-Identifier: GPL-3.0-or-later
// Mean orbital elements of one satellite, as a two-line element set or the
// keps store gives them, in the units of those sources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::shared {

struct KepsRecord;

struct OrbitalElements {
  std::string name;               // the name line (or the store's name), trimmed
  std::uint32_t catalogNumber = 0;
  int epochYear = 2000;           // four digits
  double epochDay = 1.0;          // day of the year with fraction, 1.0 = 1 January 00:00 UTC
  double meanMotionDot = 0.0;     // first derivative of mean motion / 2, revolutions per day squared
  double meanMotionDdot = 0.0;    // second derivative / 6, revolutions per day cubed
  double bstar = 0.0;             // drag term, 1 / earth radii
  double inclination = 0.0;       // degrees
  double raan = 0.0;              // right ascension of the ascending node, degrees
  double eccentricity = 0.0;      // 0 <= e < 1
  double argPerigee = 0.0;        // degrees
  double meanAnomaly = 0.0;       // degrees
  double meanMotion = 0.0;        // revolutions per day
  std::uint32_t revolution = 0;   // revolution number at epoch

  // Epoch as a Julian date (UTC).
  double epochJulian() const;
  // Epoch as seconds since 1970-01-01 00:00 UTC.
  double epochUnix() const;
};

// A four-digit year from the two digits of an element set: 57..99 are 1957..1999,
// 00..56 are 2000..2056 (the convention of the element-set catalogue).
int fullYear(int twoDigitYear);

// Values an orbit can have: all finite, 0 <= e < 1, 0 < mean motion < 100
// revolutions per day, a day of the year 1..366, angles within two turns.
bool plausibleElements(const OrbitalElements& e);

// Parses one element set from line 1 and line 2 (69 columns each; a shorter
// line 2 may lack the revolution number and check digit). Columns are read as
// the catalogue defines them; the check digits are not required to match.
// nullopt when a line does not start with its line number, a required field is
// missing or not a number, or the values fail plausibleElements.
std::optional<OrbitalElements> parseTwoLineElements(std::string_view line1, std::string_view line2,
                                                    std::string_view name = {});

// Every element set of a text in two-line or three-line form (an optional name
// line before each line 1; blank lines and CR line ends allowed). Sets that do
// not parse are skipped.
std::vector<OrbitalElements> parseTwoLineText(std::string_view text);

// The elements of an occupied keps store record. The store keeps no drag term,
// so bstar is 0 and the decay rate is the first derivative of mean motion.
// nullopt for a free slot or values no orbit can have (as parseTwoLineElements).
std::optional<OrbitalElements> elementsFromKepsRecord(const KepsRecord& record);

}  // namespace corvan::shared
