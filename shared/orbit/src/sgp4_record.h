// SPDX-License-Identifier: GPL-3.0-or-later
// The constants the model derives from one element set at initialisation, and
// the deep-space terms. Names follow the report's variables, so the code reads
// beside its equations.
#pragma once

namespace corvan::shared {

// WGS-72, the constants element sets are fitted with.
namespace wgs72 {
inline constexpr double mu = 398600.8;               // km^3/s^2
inline constexpr double radiusEarthKm = 6378.135;
inline constexpr double j2 = 0.001082616;
inline constexpr double j3 = -0.00000253881;
inline constexpr double j4 = -0.00000165597;
inline constexpr double j3oj2 = j3 / j2;
// sqrt(mu / R^3) in earth radii per minute: 60 / sqrt(R^3 / mu).
extern const double xke;
}  // namespace wgs72

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kDegToRad = kPi / 180.0;
inline constexpr double kX2o3 = 2.0 / 3.0;

struct Sgp4Record {
  // Elements in model units (radians, radians per minute).
  double bstar = 0, ecco = 0, argpo = 0, inclo = 0, mo = 0, no = 0, nodeo = 0;
  double epochDays1950 = 0;  // Julian date - 2433281.5

  bool deepSpace = false;
  bool isimp = false;
  double aycof = 0, con41 = 0, cc1 = 0, cc4 = 0, cc5 = 0, d2 = 0, d3 = 0, d4 = 0, delmo = 0, eta = 0;
  double argpdot = 0, omgcof = 0, sinmao = 0, t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0;
  double x1mth2 = 0, x7thm1 = 0, mdot = 0, nodedot = 0, xlcof = 0, xmcof = 0, nodecf = 0;
  double gsto = 0;

  // Deep space: resonance.
  int irez = 0;
  double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0, d5220 = 0, d5232 = 0;
  double d5421 = 0, d5433 = 0, dedt = 0, del1 = 0, del2 = 0, del3 = 0, didt = 0, dmdt = 0;
  double dnodt = 0, domdt = 0, xfact = 0, xlamo = 0, xli = 0, xni = 0;
  // Deep space: lunar-solar periodics.
  double e3 = 0, ee2 = 0, peo = 0, pgho = 0, pho = 0, pinco = 0, plo = 0;
  double se2 = 0, se3 = 0, sgh2 = 0, sgh3 = 0, sgh4 = 0, sh2 = 0, sh3 = 0, si2 = 0, si3 = 0;
  double sl2 = 0, sl3 = 0, sl4 = 0, xgh2 = 0, xgh3 = 0, xgh4 = 0, xh2 = 0, xh3 = 0;
  double xi2 = 0, xi3 = 0, xl2 = 0, xl3 = 0, xl4 = 0, zmol = 0, zmos = 0;
};

// Greenwich mean sidereal time (radians, 0..2pi) at a Julian date (UT1),
// the IAU-82 expression the model uses.
double greenwichSiderealTime(double julianDate);

// Deep-space initialisation (the report's dscom, dsinit): fills the lunar-solar
// and resonance terms of rec from its elements.
void initDeepSpace(Sgp4Record& rec, double xpidot, double eccsq);

// The secular and resonance part of the deep-space model at t minutes
// (dspace): updates em, argpm, inclm, mm, nodem, nm in place.
void deepSpaceSecular(const Sgp4Record& rec, double t, double& em, double& argpm, double& inclm, double& mm,
                      double& nodem, double& nm);

// The lunar-solar periodics at t minutes (dpper) applied to ep, inclp, nodep,
// argpp, mp.
void deepSpacePeriodics(const Sgp4Record& rec, double t, double& ep, double& inclp, double& nodep, double& argpp,
                        double& mp);

}  // namespace corvan::shared
