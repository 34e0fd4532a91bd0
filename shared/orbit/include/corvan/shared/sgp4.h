// SPDX-License-Identifier: GPL-3.0-or-later
// The SGP4/SDP4 orbit model of the revised Spacetrack Report #3 (2006
// revision, "improved" operation mode), with the WGS-72 constants the element
// sets are fitted with. Positions and velocities are in the TEME frame of the
// element set's epoch (true equator, mean equinox), kilometres and km/s.
//
// Orbits with a period of 225 minutes or more use the deep-space terms (lunar
// and solar perturbations, 12- and 24-hour resonance); the rest the near-earth
// model. No I/O, no allocation after creation.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include <corvan/shared/orbital_elements.h>

namespace corvan::shared {

struct StateVector {
  std::array<double, 3> position{};  // km, TEME
  std::array<double, 3> velocity{};  // km/s, TEME
};

// Why the model gave no state (the report's error codes).
enum class Sgp4Error {
  None = 0,
  Eccentricity = 1,      // mean eccentricity left [0, 1)
  MeanMotion = 2,        // mean motion fell to 0 or below
  PerturbedEcc = 3,      // perturbed eccentricity left [0, 1]
  SemiLatusRectum = 4,   // semi-latus rectum below 0
  Decayed = 6,           // the satellite is below the earth's surface
  NotFinite = 7,         // elements far outside any real orbit overflowed the arithmetic
};

struct Sgp4Record;  // the model's constants and state, src/sgp4_record.h

class Sgp4 {
 public:
  // Initialises the model for one element set; nullopt when the elements give
  // no orbit (the model fails already at epoch) or are not plausibleElements.
  static std::optional<Sgp4> create(const OrbitalElements& elements);

  Sgp4(const Sgp4& other);
  Sgp4& operator=(const Sgp4& other);
  Sgp4(Sgp4&&) noexcept;
  Sgp4& operator=(Sgp4&&) noexcept;
  ~Sgp4();

  // State minutesSinceEpoch after (or before, when negative) the epoch. On
  // failure nullopt, and *error (when given) says why.
  std::optional<StateVector> propagate(double minutesSinceEpoch, Sgp4Error* error = nullptr) const;

  // State at a moment given as seconds since 1970-01-01 00:00 UTC.
  std::optional<StateVector> at(double unixSeconds, Sgp4Error* error = nullptr) const;

  const OrbitalElements& elements() const { return m_elements; }
  // True for the deep-space (SDP4) branch.
  bool deepSpace() const;
  // The orbital period in minutes (from the un-Kozai'd mean motion).
  double periodMinutes() const;

 private:
  Sgp4() = default;
  OrbitalElements m_elements;
  double m_epochUnix = 0;
  std::unique_ptr<Sgp4Record> m_record;
};

}  // namespace corvan::shared
