// SPDX-License-Identifier: GPL-3.0-or-later
// SGP4 initialisation and propagation, after the equations of the revised
// Spacetrack Report #3. Variable names are the report's.
#include <corvan/shared/sgp4.h>

#include <cmath>

#include "sgp4_record.h"

namespace corvan::shared {

// Predicts a satellite's position and velocity from one set of orbital elements. Sgp4::create
// checks the elements, converts them to radians and minutes, lets initialise derive the
// time-independent coefficients, and runs propagateRecord once at the epoch as a test. Afterwards
// propagate and at only read the Sgp4Record, so times can be asked for in any order. Orbits with a
// period of 225 minutes or more also pass through the deep-space functions, at set-up and at each
// propagation. Lengths inside are in earth radii and become kilometres only in the final step.
const double wgs72::xke = 60.0 / std::sqrt(radiusEarthKm * radiusEarthKm * radiusEarthKm / mu);

double greenwichSiderealTime(double julianDate) {
  // Julian centuries since noon on 1 January 2000, negative for earlier dates.
  const double tut1 = (julianDate - 2451545.0) / 36525.0;
  double temp = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                (876600.0 * 3600.0 + 8640184.812866) * tut1 + 67310.54841;  // seconds of time
  // A full turn takes 86400 seconds of time, so 240 seconds make one degree.
  temp = std::fmod(temp * kDegToRad / 240.0, kTwoPi);
  // fmod keeps the sign of its first argument, so dates before 2000 can land below zero and need
  // one turn added.
  if (temp < 0.0) temp += kTwoPi;
  return temp;
}

namespace {

using namespace wgs72;

// Sets up rec from the elements; false when the orbit is impossible.
bool initialise(Sgp4Record& rec) {
  constexpr double temp4 = 1.5e-12;
  // The default fitting height of 78 km, as a distance from the earth's centre in earth radii.
  const double ss = 78.0 / radiusEarthKm + 1.0;
  const double qzms2t = std::pow((120.0 - 78.0) / radiusEarthKm, 4);

  // Recover the original mean motion and semi-major axis from the Kozai mean motion.
  const double eccsq = rec.ecco * rec.ecco;
  const double omeosq = 1.0 - eccsq;
  const double rteosq = std::sqrt(omeosq);
  const double cosio = std::cos(rec.inclo);
  const double cosio2 = cosio * cosio;
  const double ak = std::pow(xke / rec.no, kX2o3);
  const double d1 = 0.75 * j2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
  // The correction is computed twice: first from the uncorrected axis ak, then from the improved
  // axis adel.
  double del = d1 / (ak * ak);
  const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
  del = d1 / (adel * adel);
  // This overwrites the Kozai value. Everything below, propagateRecord and periodMinutes use the
  // recovered mean motion, so the steps above must not run twice on one record.
  rec.no = rec.no / (1.0 + del);
  const double ao = std::pow(xke / rec.no, kX2o3);
  const double sinio = std::sin(rec.inclo);
  const double po = ao * omeosq;
  const double con42 = 1.0 - 5.0 * cosio2;
  rec.con41 = -con42 - cosio2 - cosio2;
  const double posq = po * po;
  const double rp = ao * (1.0 - rec.ecco);
  rec.gsto = greenwichSiderealTime(rec.epochDays1950 + 2433281.5);

  if (!(omeosq >= 0.0 || rec.no >= 0.0)) return false;
  // With perigee below 220 km the higher-order drag terms are left out. rp is measured from the
  // earth's centre, hence the added 1.
  rec.isimp = rp < 220.0 / radiusEarthKm + 1.0;

  // The atmosphere's density parameters, lowered for low perigees.
  double sfour = ss;
  double qzms24 = qzms2t;
  const double perige = (rp - 1.0) * radiusEarthKm;
  // sfour is a height in km inside this block until its last line turns it into a radius. A
  // perigee of 120 km gives 120 - 78 = 42 km, so qzms24 uses 120 - 42 = 78 km and sfour ends as
  // about 1.0066. The branches meet without a jump: 156 km gives the default 78, and 98 km gives
  // 20.
  if (perige < 156.0) {
    sfour = perige - 78.0;
    if (perige < 98.0) sfour = 20.0;
    qzms24 = std::pow((120.0 - sfour) / radiusEarthKm, 4);
    sfour = sfour / radiusEarthKm + 1.0;
  }
  const double pinvsq = 1.0 / posq;
  const double tsi = 1.0 / (ao - sfour);
  rec.eta = ao * rec.ecco * tsi;
  const double etasq = rec.eta * rec.eta;
  const double eeta = rec.ecco * rec.eta;
  // The absolute value keeps the power of 3.5 below real even if eta exceeds 1.
  const double psisq = std::fabs(1.0 - etasq);
  const double coef = qzms24 * std::pow(tsi, 4);
  const double coef1 = coef / std::pow(psisq, 3.5);
  const double cc2 = coef1 * rec.no *
                     (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                      0.375 * j2 * tsi / psisq * rec.con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
  // cc1 already contains bstar, while cc4 and cc5 do not and are multiplied by it in
  // propagateRecord. With a bstar of zero, cc1 and the coefficients built from it vanish.
  rec.cc1 = rec.bstar * cc2;
  double cc3 = 0.0;
  // The term divides by the eccentricity, so it stays zero for nearly circular orbits. xmcof below
  // has the same guard because eeta also shrinks with the eccentricity.
  if (rec.ecco > 1.0e-4) cc3 = -2.0 * coef * tsi * j3oj2 * rec.no * sinio / rec.ecco;
  rec.x1mth2 = 1.0 - cosio2;
  rec.cc4 = 2.0 * rec.no * coef1 * ao * omeosq *
            (rec.eta * (2.0 + 0.5 * etasq) + rec.ecco * (0.5 + 2.0 * etasq) -
             j2 * tsi / (ao * psisq) *
                 (-3.0 * rec.con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                  0.75 * rec.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * rec.argpo)));
  rec.cc5 = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
  const double cosio4 = cosio2 * cosio2;
  const double temp1 = 1.5 * j2 * pinvsq * rec.no;
  const double temp2 = 0.5 * temp1 * j2 * pinvsq;
  const double temp3 = -0.46875 * j4 * pinvsq * pinvsq * rec.no;
  // Secular rates in radians per minute for mean anomaly, argument of perigee and node. The mean
  // anomaly rate includes the mean motion itself; the other two come only from the earth's
  // oblateness terms.
  rec.mdot = rec.no + 0.5 * temp1 * rteosq * rec.con41 +
             0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
  rec.argpdot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
  const double xhdot1 = -temp1 * cosio;
  rec.nodedot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
  const double xpidot = rec.argpdot + rec.nodedot;
  rec.omgcof = rec.bstar * cc3 * std::cos(rec.argpo);
  rec.xmcof = 0.0;
  if (rec.ecco > 1.0e-4) rec.xmcof = -kX2o3 * coef * rec.bstar / eeta;
  rec.nodecf = 3.5 * omeosq * xhdot1 * rec.cc1;
  rec.t2cof = 1.5 * rec.cc1;
  // Avoids a division by zero for an inclination of 180 degrees.
  const double denom = std::fabs(cosio + 1.0) > 1.5e-12 ? 1.0 + cosio : temp4;
  rec.xlcof = -0.25 * j3oj2 * sinio * (3.0 + 5.0 * cosio) / denom;
  rec.aycof = -0.5 * j3oj2 * sinio;
  // delmo and sinmao hold the epoch values of terms that propagateRecord evaluates again at time
  // t. It subtracts them, so these drag corrections are zero at t = 0.
  const double delmotemp = 1.0 + rec.eta * std::cos(rec.mo);
  rec.delmo = delmotemp * delmotemp * delmotemp;
  rec.sinmao = std::sin(rec.mo);
  rec.x7thm1 = 7.0 * cosio2 - 1.0;

  // The test uses the recovered mean motion. Two revolutions a day is a period of about 720
  // minutes and takes this branch; fifteen a day is about 96 minutes and does not. Setting isimp
  // also skips the block below, leaving d2 to d4 and t3cof to t5cof at zero.
  if (kTwoPi / rec.no >= 225.0) {
    rec.deepSpace = true;
    rec.isimp = true;
    initDeepSpace(rec, xpidot, eccsq);
  }

  if (!rec.isimp) {
    // Coefficients of the drag power series in t. d2, d3 and d4 grow with the second, third and
    // fourth power of cc1, and each is built from the one before, so their order matters.
    const double cc1sq = rec.cc1 * rec.cc1;
    rec.d2 = 4.0 * ao * tsi * cc1sq;
    const double temp = rec.d2 * tsi * rec.cc1 / 3.0;
    rec.d3 = (17.0 * ao + sfour) * temp;
    rec.d4 = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * rec.cc1;
    rec.t3cof = rec.d2 + 2.0 * cc1sq;
    rec.t4cof = 0.25 * (3.0 * rec.d3 + rec.cc1 * (12.0 * rec.d2 + 10.0 * cc1sq));
    rec.t5cof = 0.2 * (3.0 * rec.d4 + 12.0 * rec.cc1 * rec.d3 + 6.0 * rec.d2 * rec.d2 +
                       15.0 * cc1sq * (2.0 * rec.d2 + cc1sq));
  }
  return true;
}

Sgp4Error propagateRecord(const Sgp4Record& rec, double t, StateVector& out) {
  constexpr double temp4 = 1.5e-12;
  // Converts the model's velocity unit to km/s: 6378.135 * 0.07437 / 60 is about 7.905.
  const double vkmpersec = radiusEarthKm * xke / 60.0;

  // Secular gravity and atmospheric drag.
  const double xmdf = rec.mo + rec.mdot * t;
  const double argpdf = rec.argpo + rec.argpdot * t;
  const double nodedf = rec.nodeo + rec.nodedot * t;
  double argpm = argpdf;
  double mm = xmdf;
  const double t2 = t * t;
  double nodem = nodedf + rec.nodecf * t2;
  // Drag enters in three places: tempa scales the semi-major axis by its square, tempe is
  // subtracted from the eccentricity, and templ, times the mean motion, advances the mean anomaly.
  double tempa = 1.0 - rec.cc1 * t;
  double tempe = rec.bstar * rec.cc4 * t;
  double templ = rec.t2cof * t2;
  if (!rec.isimp) {
    const double delomg = rec.omgcof * t;
    const double delmtemp = 1.0 + rec.eta * std::cos(xmdf);
    const double delm = rec.xmcof * (delmtemp * delmtemp * delmtemp - rec.delmo);
    // The same amount is added to the mean anomaly and taken from the argument of perigee, so
    // their sum does not change.
    const double temp = delomg + delm;
    mm = xmdf + temp;
    argpm = argpdf - temp;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    tempa = tempa - rec.d2 * t2 - rec.d3 * t3 - rec.d4 * t4;
    tempe = tempe + rec.bstar * rec.cc5 * (std::sin(mm) - rec.sinmao);
    templ = templ + rec.t3cof * t3 + t4 * (rec.t4cof + t * rec.t5cof);
  }
  double nm = rec.no;
  double em = rec.ecco;
  double inclm = rec.inclo;
  if (rec.deepSpace) deepSpaceSecular(rec, t, em, argpm, inclm, mm, nodem, nm);

  // Checked after the deep-space step, which may change nm, and before the division and fractional
  // power that need a positive value.
  if (nm <= 0.0) return Sgp4Error::MeanMotion;
  const double am = std::pow(xke / nm, kX2o3) * tempa * tempa;
  // Drag has changed the axis, so the mean motion is computed again to match it.
  nm = xke / std::pow(am, 1.5);
  em = em - tempe;
  // Slightly negative values, down to -0.001, are accepted and raised to 1e-6 on the next line.
  // The explicit finiteness test is needed because NaN passes both comparisons.
  if (em >= 1.0 || em < -0.001 || !std::isfinite(em)) return Sgp4Error::Eccentricity;
  if (em < 1.0e-6) em = 1.0e-6;
  mm = mm + rec.no * templ;
  // The mean longitude is summed before the angles are reduced. The mean anomaly is then taken
  // back out of the reduced sum, so the four angles stay consistent modulo a full turn.
  double xlm = mm + argpm + nodem;
  nodem = std::fmod(nodem, kTwoPi);
  argpm = std::fmod(argpm, kTwoPi);
  xlm = std::fmod(xlm, kTwoPi);
  mm = std::fmod(xlm - argpm - nodem, kTwoPi);

  // Lunar-solar periodics.
  double ep = em;
  double xincp = inclm;
  double argpp = argpm;
  double nodep = nodem;
  double mp = mm;
  double sinip = std::sin(inclm);
  double cosip = std::cos(inclm);
  // Near-earth orbits use the coefficients stored for the epoch inclination. For deep space they
  // are recomputed below, since the inclination has moved.
  double aycof = rec.aycof;
  double xlcof = rec.xlcof;
  double con41 = rec.con41;
  double x1mth2 = rec.x1mth2;
  double x7thm1 = rec.x7thm1;
  if (rec.deepSpace) {
    deepSpacePeriodics(rec, t, ep, xincp, nodep, argpp, mp);
    // A negative inclination describes the same plane as its positive value with the node half a
    // turn away. Moving the perigee back by half a turn keeps the satellite's direction the same.
    if (xincp < 0.0) {
      xincp = -xincp;
      nodep = nodep + kPi;
      argpp = argpp - kPi;
    }
    if (ep < 0.0 || ep > 1.0) return Sgp4Error::PerturbedEcc;
    sinip = std::sin(xincp);
    cosip = std::cos(xincp);
    aycof = -0.5 * j3oj2 * sinip;
    const double denom = std::fabs(cosip + 1.0) > 1.5e-12 ? 1.0 + cosip : temp4;
    xlcof = -0.25 * j3oj2 * sinip * (3.0 + 5.0 * cosip) / denom;
  }

  // Long-period periodics.
  const double axnl = ep * std::cos(argpp);
  double temp = 1.0 / (am * (1.0 - ep * ep));
  const double aynl = ep * std::sin(argpp) + temp * aycof;
  const double xl = mp + argpp + nodep + temp * xlcof * axnl;

  // Kepler's equation.
  const double u = std::fmod(xl - nodep, kTwoPi);
  double eo1 = u;
  // Any start value of at least 1e-12 would do; it only lets the loop begin.
  double tem5 = 9999.9;
  double sineo1 = 0.0;
  double coseo1 = 0.0;
  // Newton's method for the eccentric anomaly plus the argument of perigee. It stops when the step
  // falls below 1e-12 or after ten rounds, and then goes on with the last value, without reporting
  // an error.
  for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
    tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
    // Limits a step to 0.95 radian so that a small derivative at high eccentricity cannot throw
    // the solution far away.
    if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
    eo1 = eo1 + tem5;
  }

  // Short-period periodics.
  const double ecose = axnl * coseo1 + aynl * sineo1;
  const double esine = axnl * sineo1 - aynl * coseo1;
  const double el2 = axnl * axnl + aynl * aynl;
  const double pl = am * (1.0 - el2);
  // This must come before the square roots: with a positive am, a non-negative pl also means that
  // 1 - el2 is non-negative.
  if (pl < 0.0) return Sgp4Error::SemiLatusRectum;
  const double rl = am * (1.0 - ecose);
  const double rdotl = std::sqrt(am) * esine / rl;
  const double rvdotl = std::sqrt(pl) / rl;
  const double betal = std::sqrt(1.0 - el2);
  temp = esine / (1.0 + betal);
  const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  // atan2 recovers the argument of latitude in the right quadrant; the double-angle terms come
  // straight from sinu and cosu.
  double su = std::atan2(sinu, cosu);
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1.0 - 2.0 * sinu * sinu;
  temp = 1.0 / pl;
  const double temp1 = 0.5 * j2 * temp;
  const double temp2 = temp1 * temp;
  // cosip now belongs to the perturbed inclination, so these factors replace the epoch values.
  if (rec.deepSpace) {
    const double cosisq = cosip * cosip;
    con41 = 3.0 * cosisq - 1.0;
    x1mth2 = 1.0 - cosisq;
    x7thm1 = 7.0 * cosisq - 1.0;
  }
  // The orbital radius in earth radii, with the short-period oblateness terms applied.
  const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
  su = su - 0.25 * temp2 * x7thm1 * sin2u;
  const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
  const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
  const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / xke;
  const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / xke;

  // Orientation vectors.
  const double sinsu = std::sin(su);
  const double cossu = std::cos(su);
  const double snod = std::sin(xnode);
  const double cnod = std::cos(xnode);
  const double sini = std::sin(xinc);
  const double cosi = std::cos(xinc);
  const double xmx = -snod * cosi;
  const double xmy = cnod * cosi;
  const double ux = xmx * sinsu + cnod * cossu;
  const double uy = xmy * sinsu + snod * cossu;
  const double uz = sini * sinsu;
  const double vx = xmx * cossu - cnod * sinsu;
  const double vy = xmy * cossu - snod * sinsu;
  const double vz = sini * cossu;

  out.position = {mrt * ux * radiusEarthKm, mrt * uy * radiusEarthKm, mrt * uz * radiusEarthKm};
  out.velocity = {(mvt * ux + rvdot * vx) * vkmpersec, (mvt * uy + rvdot * vy) * vkmpersec,
                  (mvt * uz + rvdot * vz) * vkmpersec};
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(out.position[i]) || !std::isfinite(out.velocity[i])) return Sgp4Error::NotFinite;
  // A radius below 1 lies inside the earth. out is already filled here, so callers must go by the
  // returned code, as propagate does.
  if (mrt < 1.0) return Sgp4Error::Decayed;
  return Sgp4Error::None;
}

}  // namespace

std::optional<Sgp4> Sgp4::create(const OrbitalElements& e) {
  if (!plausibleElements(e)) return std::nullopt;
  constexpr double xpdotp = 1440.0 / kTwoPi;  // revolutions per day per radian per minute
  auto rec = std::make_unique<Sgp4Record>();
  rec->bstar = e.bstar;
  rec->ecco = e.eccentricity;
  rec->argpo = e.argPerigee * kDegToRad;
  rec->inclo = e.inclination * kDegToRad;
  rec->mo = e.meanAnomaly * kDegToRad;
  // 15.5 revolutions per day divided by 229.183 gives about 0.06763 radians per minute.
  rec->no = e.meanMotion / xpdotp;
  rec->nodeo = e.raan * kDegToRad;
  rec->epochDays1950 = e.epochJulian() - 2433281.5;
  // initialise changes rec->no, while m_elements below keeps the mean motion as it was given.
  if (!initialise(*rec)) return std::nullopt;
  Sgp4 model;
  model.m_elements = e;
  model.m_epochUnix = e.epochUnix();
  model.m_record = std::move(rec);
  // An element set the model cannot even place at its epoch is refused.
  StateVector sv;
  if (propagateRecord(*model.m_record, 0.0, sv) != Sgp4Error::None) return std::nullopt;
  return model;
}

// The record has a single owner, so a copy gets its own. A moved-from source has no record, and
// the copy then has none either.
Sgp4::Sgp4(const Sgp4& other)
    : m_elements(other.m_elements),
      m_epochUnix(other.m_epochUnix),
      m_record(other.m_record ? std::make_unique<Sgp4Record>(*other.m_record) : nullptr) {}

Sgp4& Sgp4::operator=(const Sgp4& other) {
  // The copy is finished before the move replaces anything, so a failed allocation leaves this
  // object as it was.
  if (this != &other) *this = Sgp4(other);
  return *this;
}

Sgp4::Sgp4(Sgp4&&) noexcept = default;
Sgp4& Sgp4::operator=(Sgp4&&) noexcept = default;
Sgp4::~Sgp4() = default;

std::optional<StateVector> Sgp4::propagate(double minutesSinceEpoch, Sgp4Error* error) const {
  StateVector sv;
  // This code is also what a caller sees when the record is absent or the time is not finite,
  // because propagateRecord is then not called.
  Sgp4Error e = Sgp4Error::MeanMotion;
  if (m_record && std::isfinite(minutesSinceEpoch)) e = propagateRecord(*m_record, minutesSinceEpoch, sv);
  // Written on success too, as None, so an old value in the caller's variable does not survive.
  if (error) *error = e;
  if (e != Sgp4Error::None) return std::nullopt;
  return sv;
}

std::optional<StateVector> Sgp4::at(double unixSeconds, Sgp4Error* error) const {
  // Times before the epoch give negative minutes and are propagated backwards.
  return propagate((unixSeconds - m_epochUnix) / 60.0, error);
}

bool Sgp4::deepSpace() const { return m_record && m_record->deepSpace; }

// Based on the recovered mean motion, so it can differ slightly from 1440 divided by the element
// set's value. Without a record the result is 0.
double Sgp4::periodMinutes() const { return m_record ? kTwoPi / m_record->no : 0.0; }

}  // namespace corvan::shared
