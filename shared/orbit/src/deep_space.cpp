// SPDX-License-Identifier: GPL-3.0-or-later
// The deep-space part of the model (orbits of 225 minutes or more): lunar and
// solar perturbations and the 12- and 24-hour resonance terms, after the
// revised Spacetrack Report #3 (its dscom, dsinit, dspace and dpper).
#include <cmath>

#include "sgp4_record.h"

namespace corvan::shared {

namespace {

constexpr double zns = 1.19459e-5;
constexpr double zes = 0.01675;
// In radians per minute, like zns, and bound to the per-day rates that set zmol and zmos: 1440 *
// znl is 0.228027, which is 0.22997150 - 0.0019443680.
constexpr double znl = 1.5835218e-4;
constexpr double zel = 0.05490;
constexpr double rptim = 4.37526908801129966e-3;  // earth rotation, radians per minute

// The lunar and solar coefficients of dscom that dsinit uses once.
struct ThirdBody {
  double s1, s2, s3, s4, s5;
  double z1, z3, z11, z13, z21, z23, z31, z33;
};

}  // namespace

// The periodic coefficients and the secular rates both come from the third-body geometry, and the
// resonance terms need those rates. eccsq is read only for 12-hour orbits and xpidot only for
// synchronous ones. Mean motion must be above 0 and eccentricity below 1, because 1 / nm and a
// division by rtemsq are formed.
void initDeepSpace(Sgp4Record& rec, double xpidot, double eccsq) {
  using wgs72::xke;
  constexpr double c1ss = 2.9864797e-6;
  constexpr double c1l = 4.7968065e-7;
  constexpr double zsinis = 0.39785416;
  constexpr double zcosis = 0.91744867;
  constexpr double zcosgs = 0.1945905;
  constexpr double zsings = -0.98088458;

  // dscom at tc = 0.
  const double nm = rec.no;
  const double em = rec.ecco;
  const double snodm = std::sin(rec.nodeo);
  const double cnodm = std::cos(rec.nodeo);
  const double sinomm = std::sin(rec.argpo);
  const double cosomm = std::cos(rec.argpo);
  const double sinim = std::sin(rec.inclo);
  const double cosim = std::cos(rec.inclo);
  const double emsq = em * em;
  const double betasq = 1.0 - emsq;
  const double rtemsq = std::sqrt(betasq);

  // Zero epoch offsets mean deepSpacePeriodics subtracts nothing: the periodic terms count in
  // full, even at the epoch.
  rec.peo = rec.pinco = rec.plo = rec.pgho = rec.pho = 0.0;
  const double day = rec.epochDays1950 + 18261.5;
  const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, kTwoPi);
  const double stem = std::sin(xnodce);
  const double ctem = std::cos(xnodce);
  const double zcosil = 0.91375164 - 0.03568096 * ctem;
  // zcosil stays between 0.878 and 0.950, so zsinil is at least 0.31 and the divisions by it below
  // need no test for zero.
  const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
  const double zsinhl = 0.089683511 * stem / zsinil;
  const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
  const double gam = 5.8351514 + 0.0019443680 * day;
  double zx = 0.39785416 * stem / zsinil;
  const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
  zx = std::atan2(zx, zy);
  zx = gam + zx - xnodce;
  const double zcosgl = std::cos(zx);
  const double zsingl = std::sin(zx);

  // First the sun (lsflg 1), then the moon (lsflg 2).
  double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis, zcosh = cnodm, zsinh = snodm;
  double cc = c1ss;
  const double xnoi = 1.0 / nm;
  ThirdBody sun{}, moon{};
  double sun6 = 0, sun7 = 0, moon6 = 0, moon7 = 0;
  double sunZ2 = 0, sunZ12 = 0, sunZ22 = 0, sunZ32 = 0, moonZ2 = 0, moonZ12 = 0, moonZ22 = 0, moonZ32 = 0;
  for (int lsflg = 1; lsflg <= 2; ++lsflg) {
    const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
    const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
    const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
    const double a8 = zsing * zsini;
    const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
    const double a10 = zcosg * zsini;
    const double a2 = cosim * a7 + sinim * a8;
    const double a4 = cosim * a9 + sinim * a10;
    const double a5 = -sinim * a7 + cosim * a8;
    const double a6 = -sinim * a9 + cosim * a10;
    const double x1 = a1 * cosomm + a2 * sinomm;
    const double x2 = a3 * cosomm + a4 * sinomm;
    const double x3 = -a1 * sinomm + a2 * cosomm;
    const double x4 = -a3 * sinomm + a4 * cosomm;
    const double x5 = a5 * sinomm;
    const double x6 = a6 * sinomm;
    const double x7 = a5 * cosomm;
    const double x8 = a6 * cosomm;
    const double z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    const double z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    const double z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    double z1 = 3.0 * (a1 * a1 + a2 * a2) + z31 * emsq;
    double z2 = 6.0 * (a1 * a3 + a2 * a4) + z32 * emsq;
    double z3 = 3.0 * (a3 * a3 + a4 * a4) + z33 * emsq;
    const double z11 = -6.0 * a1 * a5 + emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    const double z12 = -6.0 * (a1 * a6 + a3 * a5) + emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    const double z13 = -6.0 * a3 * a6 + emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    const double z21 = 6.0 * a2 * a5 + emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    const double z22 = 6.0 * (a4 * a5 + a2 * a6) + emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    const double z23 = 6.0 * a4 * a6 + emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    z1 = z1 + z1 + betasq * z31;
    z2 = z2 + z2 + betasq * z32;
    z3 = z3 + z3 + betasq * z33;
    const double s3 = cc * xnoi;
    const double s2 = -0.5 * s3 / rtemsq;
    const double s4 = s3 * rtemsq;
    const double s1 = -15.0 * em * s4;
    const double s5 = x1 * x3 + x2 * x4;
    const double s6 = x2 * x3 + x1 * x4;
    const double s7 = x2 * x4 - x1 * x3;
    ThirdBody& body = lsflg == 1 ? sun : moon;
    // Filled by position, so the order must match ThirdBody's declaration; two swapped doubles
    // would still compile.
    body = {s1, s2, s3, s4, s5, z1, z3, z11, z13, z21, z23, z31, z33};
    // The sun's pass ends by loading the moon's angles and strength for the next one. This must
    // stay after their last use in the formulas above.
    if (lsflg == 1) {
      sun6 = s6, sun7 = s7, sunZ2 = z2, sunZ12 = z12, sunZ22 = z22, sunZ32 = z32;
      zcosg = zcosgl;
      zsing = zsingl;
      zcosi = zcosil;
      zsini = zsinil;
      zcosh = zcoshl * cnodm + zsinhl * snodm;
      zsinh = snodm * zcoshl - cnodm * zsinhl;
      cc = c1l;
    } else {
      moon6 = s6, moon7 = s7, moonZ2 = z2, moonZ12 = z12, moonZ22 = z22, moonZ32 = z32;
    }
  }
  rec.zmol = std::fmod(4.7199672 + 0.22997150 * day - gam, kTwoPi);
  rec.zmos = std::fmod(6.2565837 + 0.017201977 * day, kTwoPi);

  // Solar periodic coefficients.
  rec.se2 = 2.0 * sun.s1 * sun6;
  // The last digit of these names gives the factor deepSpacePeriodics applies: 2 goes with f2, 3
  // with f3 and 4 with sinzf. The lunar ones follow the same rule.
  rec.se3 = 2.0 * sun.s1 * sun7;
  rec.si2 = 2.0 * sun.s2 * sunZ12;
  rec.si3 = 2.0 * sun.s2 * (sun.z13 - sun.z11);
  rec.sl2 = -2.0 * sun.s3 * sunZ2;
  rec.sl3 = -2.0 * sun.s3 * (sun.z3 - sun.z1);
  rec.sl4 = -2.0 * sun.s3 * (-21.0 - 9.0 * emsq) * zes;
  rec.sgh2 = 2.0 * sun.s4 * sunZ32;
  rec.sgh3 = 2.0 * sun.s4 * (sun.z33 - sun.z31);
  rec.sgh4 = -18.0 * sun.s4 * zes;
  rec.sh2 = -2.0 * sun.s2 * sunZ22;
  rec.sh3 = -2.0 * sun.s2 * (sun.z23 - sun.z21);
  // Lunar periodic coefficients.
  rec.ee2 = 2.0 * moon.s1 * moon6;
  rec.e3 = 2.0 * moon.s1 * moon7;
  rec.xi2 = 2.0 * moon.s2 * moonZ12;
  rec.xi3 = 2.0 * moon.s2 * (moon.z13 - moon.z11);
  rec.xl2 = -2.0 * moon.s3 * moonZ2;
  rec.xl3 = -2.0 * moon.s3 * (moon.z3 - moon.z1);
  rec.xl4 = -2.0 * moon.s3 * (-21.0 - 9.0 * emsq) * zel;
  rec.xgh2 = 2.0 * moon.s4 * moonZ32;
  rec.xgh3 = 2.0 * moon.s4 * (moon.z33 - moon.z31);
  rec.xgh4 = -18.0 * moon.s4 * zel;
  rec.xh2 = -2.0 * moon.s2 * moonZ22;
  rec.xh3 = -2.0 * moon.s2 * (moon.z23 - moon.z21);

  // dsinit at t = 0: secular rates of the third bodies.
  constexpr double q22 = 1.7891679e-6;
  constexpr double q31 = 2.1460748e-6;
  constexpr double q33 = 2.2123015e-7;
  constexpr double root22 = 1.7891679e-6;
  constexpr double root44 = 7.3636953e-9;
  constexpr double root54 = 2.1765803e-9;
  constexpr double root32 = 3.7393792e-7;
  constexpr double root52 = 1.1428639e-7;

  rec.irez = 0;
  // The limits are mean motions in radians per minute. Type 1 covers periods between 1200 and 1800
  // minutes (2 pi / 0.0052359877 = 1200), whatever the eccentricity.
  if (nm < 0.0052359877 && nm > 0.0034906585) rec.irez = 1;
  // Periods from 680 to about 761 minutes count only with an eccentricity of 0.5 or more, so a
  // near-circular orbit of 718 minutes (0.00875) keeps irez 0.
  if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) rec.irez = 2;

  // Within 3 degrees of the equator, 0.0523599 radians, the node terms are dropped, because
  // dividing by a small sinim would blow them up.
  const bool nearEquatorial = rec.inclo < 5.2359877e-2 || rec.inclo > kPi - 5.2359877e-2;
  const double ses = sun.s1 * zns * sun.s5;
  const double sis = sun.s2 * zns * (sun.z11 + sun.z13);
  const double sls = -zns * sun.s3 * (sun.z1 + sun.z3 - 14.0 - 6.0 * emsq);
  const double sghs = sun.s4 * zns * (sun.z31 + sun.z33 - 6.0);
  double shs = -zns * sun.s2 * (sun.z21 + sun.z23);
  if (nearEquatorial) shs = 0.0;
  if (sinim != 0.0) shs = shs / sinim;
  const double sgs = sghs - cosim * shs;

  rec.dedt = ses + moon.s1 * znl * moon.s5;
  rec.didt = sis + moon.s2 * znl * (moon.z11 + moon.z13);
  rec.dmdt = sls - znl * moon.s3 * (moon.z1 + moon.z3 - 14.0 - 6.0 * emsq);
  const double sghl = moon.s4 * znl * (moon.z31 + moon.z33 - 6.0);
  double shll = -znl * moon.s2 * (moon.z21 + moon.z23);
  if (nearEquatorial) shll = 0.0;
  rec.domdt = sgs + sghl;
  rec.dnodt = shs;
  if (sinim != 0.0) {
    rec.domdt = rec.domdt - cosim / sinim * shll;
    rec.dnodt = rec.dnodt + shll / sinim;
  }

  // Resonance terms.
  const double theta = std::fmod(rec.gsto, kTwoPi);
  if (rec.irez == 0) return;
  // The inverse semi-major axis in earth radii, by Kepler's third law. For a synchronous orbit nm
  // is 0.004375, nm / xke is 0.0588 and aonv 0.151, an axis of 6.61 radii.
  const double aonv = std::pow(nm / xke, kX2o3);
  if (rec.irez == 2) {
    // 12-hour orbits of high eccentricity; the polynomials use the epoch eccentricity.
    const double cosisq = cosim * cosim;
    const double e = rec.ecco;
    const double esq = eccsq;
    const double eoc = e * esq;
    const double g201 = -0.306 - (e - 0.64) * 0.440;
    double g211, g310, g322, g410, g422, g520, g521, g532, g533;
    // The fits change at three separate limits. For e = 0.68 this takes the second set with the
    // quadratic g520, but g533, g521 and g532 still come from the set below 0.7. The irez test
    // rules out e under 0.5.
    if (e <= 0.65) {
      g211 = 3.616 - 13.2470 * e + 16.2900 * esq;
      g310 = -19.302 + 117.3900 * e - 228.4190 * esq + 156.5910 * eoc;
      g322 = -18.9068 + 109.7927 * e - 214.6334 * esq + 146.5816 * eoc;
      g410 = -41.122 + 242.6940 * e - 471.0940 * esq + 313.9530 * eoc;
      g422 = -146.407 + 841.8800 * e - 1629.014 * esq + 1083.4350 * eoc;
      g520 = -532.114 + 3017.977 * e - 5740.032 * esq + 3708.2760 * eoc;
    } else {
      g211 = -72.099 + 331.819 * e - 508.738 * esq + 266.724 * eoc;
      g310 = -346.844 + 1582.851 * e - 2415.925 * esq + 1246.113 * eoc;
      g322 = -342.585 + 1554.908 * e - 2366.899 * esq + 1215.972 * eoc;
      g410 = -1052.797 + 4758.686 * e - 7193.992 * esq + 3651.957 * eoc;
      g422 = -3581.690 + 16178.110 * e - 24462.770 * esq + 12422.520 * eoc;
      if (e > 0.715)
        g520 = -5149.66 + 29936.92 * e - 54087.36 * esq + 31324.56 * eoc;
      else
        g520 = 1464.74 - 4664.75 * e + 3763.64 * esq;
    }
    if (e < 0.7) {
      g533 = -919.22770 + 4988.6100 * e - 9064.7700 * esq + 5542.21 * eoc;
      g521 = -822.71072 + 4568.6173 * e - 8491.4146 * esq + 5337.524 * eoc;
      g532 = -853.66600 + 4690.2500 * e - 8624.7700 * esq + 5341.4 * eoc;
    } else {
      g533 = -37995.780 + 161616.52 * e - 229838.20 * esq + 109377.94 * eoc;
      g521 = -51752.104 + 218913.95 * e - 309468.16 * esq + 146349.42 * eoc;
      g532 = -40023.880 + 170470.89 * e - 242699.48 * esq + 115605.82 * eoc;
    }
    const double sini2 = sinim * sinim;
    const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
    const double f221 = 1.5 * sini2;
    const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
    const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
    const double f441 = 35.0 * sini2 * f220;
    const double f442 = 39.3750 * sini2 * sini2;
    const double f522 = 9.84375 * sinim *
                        (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) + 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
    const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                 6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
    const double f542 = 29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
    const double f543 = 29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
    const double xno2 = nm * nm;
    const double ainv2 = aonv * aonv;
    double temp1 = 3.0 * xno2 * ainv2;
    double temp = temp1 * root22;
    // The digits of d tell which factors belong together: f takes the first three, g the first,
    // third and fourth, so d5232 is f523 times g532.
    rec.d2201 = temp * f220 * g201;
    rec.d2211 = temp * f221 * g211;
    // temp1 gains one more factor aonv for each higher first digit, so these groups must stay in
    // the order 2, 3, 4, 5.
    temp1 = temp1 * aonv;
    temp = temp1 * root32;
    rec.d3210 = temp * f321 * g310;
    rec.d3222 = temp * f322 * g322;
    temp1 = temp1 * aonv;
    temp = 2.0 * temp1 * root44;
    rec.d4410 = temp * f441 * g410;
    rec.d4422 = temp * f442 * g422;
    temp1 = temp1 * aonv;
    temp = temp1 * root52;
    rec.d5220 = temp * f522 * g520;
    rec.d5232 = temp * f523 * g532;
    temp = 2.0 * temp1 * root54;
    rec.d5421 = temp * f542 * g521;
    rec.d5433 = temp * f543 * g533;
    rec.xlamo = std::fmod(rec.mo + rec.nodeo + rec.nodeo - theta - theta, kTwoPi);
    // The rate of the resonance angle without the mean motion itself: rec.no is taken off because
    // deepSpaceSecular adds the current xni back at each step.
    rec.xfact = rec.mdot + rec.dmdt + 2.0 * (rec.nodedot + rec.dnodt - rptim) - rec.no;
  } else {
    // 24-hour (synchronous) orbits.
    const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
    const double g310 = 1.0 + 2.0 * emsq;
    const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
    const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
    const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
    double f330 = 1.0 + cosim;
    f330 = 1.875 * f330 * f330 * f330;
    double del1 = 3.0 * nm * nm * aonv * aonv;
    rec.del2 = 2.0 * del1 * f220 * g200 * q22;
    rec.del3 = 3.0 * del1 * f330 * g300 * q33 * aonv;
    rec.del1 = del1 * f311 * g310 * q31 * aonv;
    rec.xlamo = std::fmod(rec.mo + rec.nodeo + rec.argpo - theta, kTwoPi);
    rec.xfact = rec.mdot + xpidot - rptim + rec.dmdt + rec.domdt + rec.dnodt - rec.no;
  }
  rec.xli = rec.xlamo;
  rec.xni = rec.no;
}

// Adds the linear drift for t in place, so a repeated call on the same variables would add it
// twice. nm changes only for resonant orbits, whose mm is also replaced by the integrated one;
// nodem and argpm have to drift first because that mm is worked out from them.
void deepSpaceSecular(const Sgp4Record& rec, double t, double& em, double& argpm, double& inclm, double& mm,
                      double& nodem, double& nm) {
  constexpr double fasx2 = 0.13130908;
  constexpr double fasx4 = 2.8843198;
  constexpr double fasx6 = 0.37448087;
  constexpr double g22 = 5.7686396;
  constexpr double g32 = 0.95240898;
  constexpr double g44 = 1.8014998;
  constexpr double g52 = 1.0508330;
  constexpr double g54 = 4.4108898;
  constexpr double stepp = 720.0;
  constexpr double stepn = -720.0;
  // Half the square of the step, 720 * 720 / 2, which is right for steps in both directions.
  constexpr double step2 = 259200.0;

  const double theta = std::fmod(rec.gsto + t * rptim, kTwoPi);
  em = em + rec.dedt * t;
  inclm = inclm + rec.didt * t;
  argpm = argpm + rec.domdt * t;
  nodem = nodem + rec.dnodt * t;
  mm = mm + rec.dmdt * t;
  if (rec.irez == 0) return;

  // Resonance: integrate from the epoch in 720-minute steps. Every call starts
  // again at the epoch, which gives the same steps (and the same result) as
  // carrying the integrator over from an earlier call.
  double atime = 0.0;
  double xni = rec.no;
  double xli = rec.xlamo;
  const double delt = t > 0.0 ? stepp : stepn;
  double xndt = 0.0, xldot = 0.0, xnddt = 0.0, ft = 0.0;
  for (;;) {
    if (rec.irez != 2) {
      xndt = rec.del1 * std::sin(xli - fasx2) + rec.del2 * std::sin(2.0 * (xli - fasx4)) +
             rec.del3 * std::sin(3.0 * (xli - fasx6));
      xldot = xni + rec.xfact;
      xnddt = rec.del1 * std::cos(xli - fasx2) + 2.0 * rec.del2 * std::cos(2.0 * (xli - fasx4)) +
              3.0 * rec.del3 * std::cos(3.0 * (xli - fasx6));
      // Chain rule: the sum above is the derivative of xndt by the angle, and xldot turns it into
      // one by time. Its factors 2 and 3 must match the multiples of xli in xndt.
      xnddt = xnddt * xldot;
    } else {
      // The perigee at the integrator's time atime, not at t, as it has to move along with xli
      // from step to step.
      const double xomi = rec.argpo + rec.argpdot * atime;
      const double x2omi = xomi + xomi;
      const double x2li = xli + xli;
      xndt = rec.d2201 * std::sin(x2omi + xli - g22) + rec.d2211 * std::sin(xli - g22) +
             rec.d3210 * std::sin(xomi + xli - g32) + rec.d3222 * std::sin(-xomi + xli - g32) +
             rec.d4410 * std::sin(x2omi + x2li - g44) + rec.d4422 * std::sin(x2li - g44) +
             rec.d5220 * std::sin(xomi + xli - g52) + rec.d5232 * std::sin(-xomi + xli - g52) +
             rec.d5421 * std::sin(xomi + x2li - g54) + rec.d5433 * std::sin(-xomi + x2li - g54);
      xldot = xni + rec.xfact;
      xnddt = rec.d2201 * std::cos(x2omi + xli - g22) + rec.d2211 * std::cos(xli - g22) +
              rec.d3210 * std::cos(xomi + xli - g32) + rec.d3222 * std::cos(-xomi + xli - g32) +
              rec.d5220 * std::cos(xomi + xli - g52) + rec.d5232 * std::cos(-xomi + xli - g52) +
              2.0 * (rec.d4410 * std::cos(x2omi + x2li - g44) + rec.d4422 * std::cos(x2li - g44) +
                     rec.d5421 * std::cos(xomi + x2li - g54) + rec.d5433 * std::cos(-xomi + x2li - g54));
      xnddt = xnddt * xldot;
    }
    // The test follows the derivatives so that the last, partial step uses those of the current
    // atime. For t = 1500 the loop steps to 720 and 1440 and leaves ft = 60; for t = -1000 it
    // stops at -720 with ft = -280. At t = 720 a full step is taken and ft is 0.
    if (std::fabs(t - atime) < stepp) {
      ft = t - atime;
      break;
    }
    xli = xli + xldot * delt + xndt * step2;
    xni = xni + xndt * delt + xnddt * step2;
    atime = atime + delt;
  }
  nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
  const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
  // Undoes the sums that formed xlamo, now with the sidereal angle at t and the drifted node and
  // perigee: twice the node and twice theta for 12-hour orbits, node plus perigee and one theta
  // for synchronous ones.
  if (rec.irez != 1)
    mm = xl - 2.0 * nodem + 2.0 * theta;
  else
    mm = xl - nodem - argpm + theta;
}

void deepSpacePeriodics(const Sgp4Record& rec, double t, double& ep, double& inclp, double& nodep, double& argpp,
                        double& mp) {
  double zm = rec.zmos + zns * t;
  // First-order true anomaly of the sun, from its mean anomaly and eccentricity zes; the two
  // differ by at most 0.0335 radians.
  double zf = zm + 2.0 * zes * std::sin(zm);
  double sinzf = std::sin(zf);
  // By the double-angle formulas f2 is -cos(2 zf) / 4 and f3 is -sin(2 zf) / 4, so both stay
  // within a quarter of 0.
  double f2 = 0.5 * sinzf * sinzf - 0.25;
  double f3 = -0.5 * sinzf * std::cos(zf);
  const double ses = rec.se2 * f2 + rec.se3 * f3;
  const double sis = rec.si2 * f2 + rec.si3 * f3;
  const double sls = rec.sl2 * f2 + rec.sl3 * f3 + rec.sl4 * sinzf;
  const double sghs = rec.sgh2 * f2 + rec.sgh3 * f3 + rec.sgh4 * sinzf;
  const double shs = rec.sh2 * f2 + rec.sh3 * f3;
  // The moon reuses zm, zf, sinzf, f2 and f3, so the solar sums have to be complete by here.
  zm = rec.zmol + znl * t;
  zf = zm + 2.0 * zel * std::sin(zm);
  sinzf = std::sin(zf);
  f2 = 0.5 * sinzf * sinzf - 0.25;
  f3 = -0.5 * sinzf * std::cos(zf);
  const double sel = rec.ee2 * f2 + rec.e3 * f3;
  const double sil = rec.xi2 * f2 + rec.xi3 * f3;
  const double sll = rec.xl2 * f2 + rec.xl3 * f3 + rec.xl4 * sinzf;
  const double sghl = rec.xgh2 * f2 + rec.xgh3 * f3 + rec.xgh4 * sinzf;
  const double shll = rec.xh2 * f2 + rec.xh3 * f3;
  const double pe = ses + sel - rec.peo;
  const double pinc = sis + sil - rec.pinco;
  const double pl = sls + sll - rec.plo;
  double pgh = sghs + sghl - rec.pgho;
  double ph = shs + shll - rec.pho;

  inclp = inclp + pinc;
  ep = ep + pe;
  const double sinip = std::sin(inclp);
  const double cosip = std::cos(inclp);
  if (inclp >= 0.2) {
    // Until now ph has held the node change times the sine of the inclination. The next line needs
    // the divided value, so the order matters.
    ph = ph / sinip;
    pgh = pgh - cosip * ph;
    argpp = argpp + pgh;
    nodep = nodep + ph;
    mp = mp + pl;
  } else {
    // Low inclination: apply the periodics to the node through the Lyddane form.
    const double sinop = std::sin(nodep);
    const double cosop = std::cos(nodep);
    // The sine of the inclination times the sine and cosine of the node stays smooth as the
    // inclination nears 0. The corrections are added to these two products and atan2 gets the node
    // back, with no division by sinip.
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    // Wrapped so that the single turn added or removed below is enough to bring the new node next
    // to it.
    nodep = std::fmod(nodep, kTwoPi);
    double xls = mp + argpp + cosip * nodep;
    const double dls = pl + pgh - pinc * nodep * sinip;
    xls = xls + dls;
    const double xnoh = nodep;
    nodep = std::atan2(alfdp, betdp);
    // atan2 answers between -pi and pi, so the new node can lie a turn away from the old one. With
    // 6.20 before and -0.05 after, the gap of 6.25 adds a turn and gives 6.23. Otherwise argpp
    // below would jump by cosip times 2 pi, which is not a whole turn.
    if (std::fabs(xnoh - nodep) > kPi) {
      if (nodep < xnoh)
        nodep = nodep + kTwoPi;
      else
        nodep = nodep - kTwoPi;
    }
    mp = mp + pl;
    // Solves the corrected sum xls for the perigee, so mp and nodep must both have their final
    // values by now.
    argpp = xls - mp - cosip * nodep;
  }
}

}  // namespace corvan::shared
