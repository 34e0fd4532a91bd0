// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/tracker.h>

#include <corvan/helmsman/pass_list.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace corvan::helmsman {

// Follows one satellite at a time with the antenna and the radio. The caller runs step again and
// again with the current target, may call prepare before a pass to turn the antenna to its start,
// and ends with stop. Within a step the old pass is closed, devices are reopened, parking is
// watched, a new pass begins, and then the rotor and the radio are commanded. m_tracking is empty
// between passes, while m_rotorSent and m_freqSent hold the last accepted commands, against which
// small changes are held back. Each device's link is Closed, Open or Lost, and a Lost one is still
// asked, so that its return is noticed.
std::uint32_t receiveFrequency(std::uint32_t downlinkHz, double rangeRate) {
  if (downlinkHz == 0) return 0;
  return static_cast<std::uint32_t>(std::llround(downlinkHz * (1.0 - rangeRate / kSpeedOfLight)));
}

// The inverse of the receive correction: the signal is sent off frequency so that it arrives at
// the satellite on uplinkHz. With a rate of -0.00002 of the speed of light (coming nearer),
// 145000000 is sent as 144997100.
std::uint32_t transmitFrequency(std::uint32_t uplinkHz, double rangeRate) {
  if (uplinkHz == 0) return 0;
  return static_cast<std::uint32_t>(std::llround(uplinkHz / (1.0 - rangeRate / kSpeedOfLight)));
}

// Rounding comes before the remainder, so 359.6 becomes 360 and then 0, never 360. Elevations
// below the horizon give 0.
std::pair<int, int> rotorPosition(const LookAngles& look) {
  int az = static_cast<int>(std::lround(look.azimuth)) % 360;
  if (az < 0) az += 360;
  const int el = std::clamp(static_cast<int>(std::lround(look.elevation)), 0, 90);
  return {az, el};
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// The longest pass a plan looks at, and its samples' spacing (fine enough
// that no turn of 180 degrees hides between two, even overhead).
constexpr double kPlanSpan = 12 * 3600.0;
// Over the full span this makes at most 21600 samples.
constexpr double kPlanStep = 2.0;
// How long a reading must stay the same before the rotor counts as standing.
constexpr auto kStillFor = std::chrono::milliseconds(1500);

// 350 and 10 are 340 apart by subtraction but 20 on the compass. Readings past a full turn work
// too: 370 and 10 are 0 apart.
int compassDistance(int a, int b) {
  const int d = std::abs(a - b) % 360;
  return std::min(d, 360 - d);
}

std::string degrees(int az, int el) { return std::to_string(az) + "/" + std::to_string(el); }

}  // namespace

// A device switched off in the settings is held as null, so the other methods need to test only
// the pointer or the link.
Tracker::Tracker(const HelmsmanSettings& settings, Rotor* rotor, Radio* radio, LogSink& log)
    : m_settings(settings),
      m_rotor(settings.useRotor ? rotor : nullptr),
      m_radio(settings.useRadio ? radio : nullptr),
      m_log(log) {}

// May block for up to the park time, since stop waits for the antenna.
Tracker::~Tracker() { stop(); }

std::string Tracker::about(const Device& d, const std::string& where) const {
  return std::string("The ") + d.name + (where.empty() ? "" : " at " + where);
}

// The link goes to Lost and not to Closed, so the device is asked again at each step without being
// reopened. failureSaid keeps an outage to one line in the log.
void Tracker::failed(Device& d, const std::string& where, const std::string& why) {
  d.link = Link::Lost;
  if (d.failureSaid) return;
  d.failureSaid = true;
  m_log.log(LogLevel::Error, about(d, where) + " stopped answering" + (why.empty() ? "" : ": " + why));
}

// Called after each success, and writes a line only when a failure came before it.
void Tracker::answered(Device& d, const std::string& where) {
  if (d.link == Link::Lost || d.failureSaid) m_log.log(LogLevel::Notice, about(d, where) + " answers again");
  d.link = Link::Open;
  d.failureSaid = false;
}

void Tracker::openDevices(double now) { reopen(now, true); }

// Opens the devices that are not open; at start each is said either way,
// later only its return.
void Tracker::reopen(double now, bool atStart) {
  auto attempt = [&](Device& d, auto* device, auto open) {
    // Only a Closed link is opened here; a Lost one still has its device open.
    if (!device || d.link != Link::Closed || (!atStart && now < d.nextTry)) return;
    // Set before the attempt, so failed tries are spaced out as well.
    d.nextTry = now + kReopenEvery;
    if (open()) {
      if (atStart) m_log.log(LogLevel::Progress, about(d, device->where()) + " is ready");
      // After a failed open failureSaid is still set, and this call then reports the return and
      // clears it.
      answered(d, device->where());
      d.link = Link::Open;
      return;
    }
    if (d.failureSaid) return;
    d.failureSaid = true;
    const std::string why = device->why();
    m_log.log(LogLevel::Error, about(d, device->where()) + " cannot be opened" + (why.empty() ? "" : ": " + why));
  };
  attempt(m_rotorLink, m_rotor, [&] { return m_rotor->open(); });
  attempt(m_radioLink, m_radio, [&] { return m_radio->open(m_settings.radioBands); });
}

void Tracker::step(double now, const TrackedSatellite* target, const Channel& channel) {
  const std::string name = target ? target->config.name : std::string();
  // The old pass must end before the new one begins below, as endPass names it from m_tracking and
  // then clears that, which is what lets beginPass run in the same step.
  if (name != m_tracking && !m_tracking.empty()) endPass();
  reopen(now, false);
  if (m_parking) watchPark();
  if (!target || !target->model) return;
  if (m_tracking.empty()) beginPass(now, *target);
  if (m_rotorLink.link != Link::Closed) {
    int az = 0, el = 0;
    if (m_rotor->position(az, el)) {
      // Must come before answered, which sets the link to Open and so hides that it was lost.
      if (m_rotorLink.link == Link::Lost) m_rotorSent.reset();  // back: pointed again at once
      answered(m_rotorLink, m_rotor->where());
      m_rotorAt = std::make_pair(az, el);
    } else {
      m_rotorAt.reset();
      failed(m_rotorLink, m_rotor->where(), m_rotor->why());
    }
  }
  // Taken after the resets above, so a position sent again after an outage or at AOS differs from
  // the empty value and is logged.
  const auto before = m_rotorSent;
  steerRotor(now, *target);
  retune(now, *target, channel);
  // A line each time the antenna moves: often enough to follow, seldom enough to read.
  if (m_rotorSent && m_rotorSent != before) {
    char line[120];
    if (m_freqSent)
      std::snprintf(line, sizeof line, "Antenna to %d/%d, receive %u Hz, transmit %u Hz", m_rotorSent->first,
                    m_rotorSent->second, m_freqSent->first, m_freqSent->second);
    else
      std::snprintf(line, sizeof line, "Antenna to %d/%d", m_rotorSent->first, m_rotorSent->second);
    m_log.log(LogLevel::Progress, line);
  }
}

// The plan for the pass of target between from and until (or its LOS,
// whichever comes first), from where the rotor stands or was sent.
RotorPlan Tracker::planFrom(const TrackedSatellite& target, double from, double until) const {
  std::vector<SkyPosition> track;
  for (double t = from; t < std::min(until, from + kPlanSpan); t += kPlanStep) {
    const auto look = lookAnglesAt(*target.model, *m_settings.station, t);
    // A first sample below the minimum elevation is kept, as the start of a pass may fall just
    // under it; after that the first low sample ends the track.
    if (!look || (look->elevation < m_settings.minElevation && !track.empty())) break;
    track.push_back({look->azimuth, std::max(look->elevation, 0.0)});
  }
  // The last position sent stands for where the rotor is; before any command the park azimuth
  // does.
  double rotorAt = m_settings.parkAzimuth;
  if (m_rotorSent) rotorAt = m_rotorSent->first;
  return planPass(track, m_settings.rotorRange, rotorAt);
}

void Tracker::prepare(const TrackedSatellite& target, double aos, double los) {
  if (!m_rotor || !target.model || !m_tracking.empty()) return;
  // The same pass asked for again costs nothing, while a changed AOS is planned anew.
  if (m_preparedFor == target.config.name && m_preparedAos == aos) return;
  m_preparedFor = target.config.name;
  m_preparedAos = aos;
  m_plan = planFrom(target, aos, los);
  m_parking = false;  // the next pass takes the antenna instead
  const auto look = lookAnglesAt(*target.model, *m_settings.station, aos);
  // Elevation 0 is the horizon; in a flipped plan planPosition turns it into 180.
  const auto [az, el] = planPosition({look ? look->azimuth : 0.0, 0.0}, m_plan, m_settings.rotorRange, m_plan.aosAzimuth);
  const int iaz = static_cast<int>(std::lround(az)), iel = static_cast<int>(std::lround(el));
  std::string line = "Next " + target.config.name + " at " + utcText(aos).substr(11) + " UTC, the rotor " +
                     describePlan(m_plan);
  // With the rotor not open, or the command refused, the plan is still kept and logged, only
  // without a position.
  if (m_rotorLink.link == Link::Open && m_rotor->setPosition(iaz, iel)) {
    m_rotorSent = std::make_pair(iaz, iel);
    line += ": antenna to " + degrees(iaz, iel);
  }
  m_log.log(LogLevel::Notice, line);
}

void Tracker::beginPass(double now, const TrackedSatellite& target) {
  m_tracking = target.config.name;
  m_parking = false;
  // Forgotten so that the first retune of the pass is always sent, however near it is to the last
  // one.
  m_freqSent.reset();
  if (!m_rotor) {
    m_log.log(LogLevel::Notice, "AOS " + m_tracking + ": tracking");
    return;
  }
  // The plan made before AOS, else one for the rest of the pass from now.
  if (m_preparedFor != m_tracking || std::fabs(m_preparedAos - now) > 60.0) m_plan = planFrom(target, now, now + kPlanSpan);
  // The prepared plan is used up: left in place, it would stop prepare from planning the same AOS
  // again.
  m_preparedFor.clear();
  // The reference from which planPosition counts on, so the pass starts on the turn that the plan
  // chose.
  m_planAzimuth = m_plan.aosAzimuth;
  // Has to follow planFrom, which reads it to learn where the rotor stands. Empty, it lets the
  // first aim through the dead band.
  m_rotorSent.reset();
  m_log.log(LogLevel::Notice, "AOS " + m_tracking + ": tracking, the rotor " + describePlan(m_plan));
}

void Tracker::endPass() {
  if (m_rotorLink.link == Link::Open &&
      m_rotor->setPosition(m_settings.parkAzimuth, m_settings.parkElevation)) {
    // Kept as the last position sent, so the next plan starts from the park azimuth.
    m_rotorSent = std::make_pair(m_settings.parkAzimuth, m_settings.parkElevation);
    m_parking = true;
    // A reading left from an earlier parking could otherwise count as standing still at once.
    m_parkReading.reset();
    // Measured on the steady clock, so setting the system time does not stretch or cut the wait.
    // 60 s becomes 60000 ms.
    m_parkUntil = SteadyClock::now() + std::chrono::milliseconds(static_cast<long>(m_settings.parkTime * 1000));
    m_log.log(LogLevel::Notice, "LOS " + m_tracking + ": antenna to its park position " +
                                    degrees(m_settings.parkAzimuth, m_settings.parkElevation));
  } else {
    m_log.log(LogLevel::Notice, "LOS " + m_tracking);
  }
  m_tracking.clear();
}

// Parked only once the rotor reads the park position; a rotor that does not
// get there within "Park Time" is said, with where it stands.
void Tracker::watchPark() {
  const std::string park = degrees(m_settings.parkAzimuth, m_settings.parkElevation);
  int az = 0, el = 0;
  // A failed read can leave az and el at 0, which looks like a park position of 0/0; that is why
  // read is tested with the position below.
  const bool read = m_rotor->position(az, el);
  // Near the park position and no longer moving (or right on it): a rotor
  // stopped while it still turns would stand short of it.
  const bool there = compassDistance(az, m_settings.parkAzimuth) == 0 && el == m_settings.parkElevation;
  const auto now = SteadyClock::now();
  // Any change in the reading starts the 1.5 seconds of standing still again.
  if (m_parkReading != std::make_pair(az, el)) m_parkReading = std::make_pair(az, el), m_parkReadSince = now;
  const bool still = now - m_parkReadSince >= kStillFor;
  if (read && compassDistance(az, m_settings.parkAzimuth) <= kParkTolerance &&
      std::abs(el - m_settings.parkElevation) <= kParkTolerance && (there || still)) {
    m_parking = false;
    m_log.log(LogLevel::Notice, "Antenna parked at " + park);
    return;
  }
  if (now < m_parkUntil) return;
  // Given up after the deadline; this also lets the loop in stop end.
  m_parking = false;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g s", m_settings.parkTime);
  m_log.log(LogLevel::Error, "The rotor did not reach its park position " + park + " within " + seconds +
                                 (read ? " (it stands at " + degrees(az, el) + ")" : " (it does not say where it stands)"));
}

void Tracker::steerRotor(double now, const TrackedSatellite& target) {
  if (m_rotorLink.link == Link::Closed) return;
  // Aim where the satellite will be: the rotor then trails behind the aim
  // rather than behind the satellite.
  const auto look = lookAnglesAt(*target.model, *m_settings.station, now + m_settings.lead);
  if (!look) return;
  // The azimuth is counted on from the last accepted aim, not from 0: after 359 a satellite at 2
  // gives 362 where the range allows it, and 2, a whole turn back, where it ends at 360.
  const auto [azimuth, elevation] =
      planPosition({look->azimuth, look->elevation}, m_plan, m_settings.rotorRange, m_planAzimuth);
  const int az = static_cast<int>(std::lround(azimuth));
  const int el = static_cast<int>(std::lround(elevation));
  // Both axes must be within the dead band to hold the command back. With 2 degrees and 120/30
  // sent, 122/31 waits and 123/31 goes out.
  if (m_rotorSent && std::abs(az - m_rotorSent->first) <= m_settings.deadBand &&
      std::abs(el - m_rotorSent->second) <= m_settings.deadBand)
    return;
  if (m_rotor->setPosition(az, el)) {
    answered(m_rotorLink, m_rotor->where());
    m_rotorSent = std::make_pair(az, el);
    // Moved on only when the rotor accepts, so that a refused command is tried again from the same
    // reference.
    m_planAzimuth = azimuth;
  } else {
    failed(m_rotorLink, m_rotor->where(), m_rotor->why());
  }
}

void Tracker::retune(double now, const TrackedSatellite& target, const Channel& channel) {
  if (m_radioLink.link == Link::Closed) return;
  const auto look = lookAnglesAt(*target.model, *m_settings.station, now);
  if (!look) return;
  const auto& c = target.config;
  // Channels count from 1; a number outside the list gives 0, and with both at 0 the radio is left
  // alone.
  const std::uint32_t down = channel.downlink >= 1 && channel.downlink <= 2 ? c.downlinks[channel.downlink - 1] : 0;
  const std::uint32_t up = channel.uplink >= 1 && channel.uplink <= 4 ? c.uplinks[channel.uplink - 1] : 0;
  if (down == 0 && up == 0) return;
  std::uint32_t rx = receiveFrequency(down, look->rangeRate);
  // The offset is added after the Doppler correction and only to a real frequency, so 0 keeps its
  // meaning. The sum is made in signed 64 bits because the offset may be negative.
  if (rx != 0) rx = static_cast<std::uint32_t>(static_cast<std::int64_t>(rx) + channel.downlinkOffset);
  const std::uint32_t tx = transmitFrequency(up, look->rangeRate);
  // While the link is Lost this test is skipped, so each step sends again; that is how a radio's
  // return is found.
  if (m_freqSent && m_radioLink.link == Link::Open) {
    const auto step = static_cast<std::int64_t>(m_settings.retuneStep);
    // Both changes must be smaller than the step to wait: with 10 Hz, 9 waits and 10 is sent.
    // Signed 64-bit values keep a downward change from wrapping round.
    if (std::llabs(static_cast<std::int64_t>(rx) - m_freqSent->first) < step &&
        std::llabs(static_cast<std::int64_t>(tx) - m_freqSent->second) < step)
      return;
  }
  if (m_radio->setFrequency(rx, tx)) {
    answered(m_radioLink, m_radio->where());
    m_freqSent = std::make_pair(rx, tx);
  } else {
    failed(m_radioLink, m_radio->where(), m_radio->why());
  }
}

// The order matters: park first, wait, then close, as a closed rotor could be neither moved nor
// read. A second call finds the links Closed and does nothing.
void Tracker::stop() {
  if (!m_tracking.empty()) endPass();
  // Also waits for a parking begun by an earlier step. It ends because watchPark clears m_parking
  // on arrival or at the deadline.
  while (m_parking) {
    watchPark();
    if (m_parking) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The link test covers a null device too, since a link leaves Closed only after a successful
  // open.
  if (m_rotorLink.link != Link::Closed) m_rotor->close();
  if (m_radioLink.link != Link::Closed) m_radio->close();
  m_rotorLink.link = m_radioLink.link = Link::Closed;
}

}  // namespace corvan::helmsman
