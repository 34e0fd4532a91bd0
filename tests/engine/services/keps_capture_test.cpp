// SPDX-License-Identifier: GPL-3.0-or-later
// Keps capture: the columns of a two-line set, the epoch comparison, and
// the store record that keeps its own name and station fields.
#include <filesystem>

#include <corvan/shared/keps_store.h>

#include "config/keps_capture.h"
#include "services_fixture.h"

namespace corvan::engine::test {
namespace {

namespace fs = std::filesystem;
using shared::KepsRecord;

// A bulletin as the BBS sends it: name line, line 1, line 2.
std::string kepsText(std::string_view name, unsigned catalog, int year, double day) {
  // The format widths put the values in their columns: the epoch year in 19-20 and the day in
  // 21-32, zero-padded, so 45.18587073 is written 045.18587073. Both lines come to 69 characters,
  // which 80 holds with the terminator. The last digit of each line is fixed text, not recomputed
  // for the arguments.
  char l1[80], l2[80];
  std::snprintf(l1, sizeof l1, "1 %05uU 98067A   %02d%012.8f  .00000950  00000-0  25302-4 0  9990", catalog,
                year, day);
  // The closing digits run together without blanks: 15.49165514 is the mean motion, 21279 the
  // revolution number and 1 the final digit.
  std::snprintf(l2, sizeof l2, "2 %05u  51.6443 242.0161 0004885 264.6060 207.3845 15.49165514212791", catalog);
  return std::string(name) + "\n" + l1 + "\n" + l2 + "\n";
}

KepsRecord storedRecord(std::string_view name, std::uint16_t catalog, int year, double day) {
  KepsRecord r = shared::newKepsRecord();
  r.setName(name);
  r.catalogNumber = catalog;
  r.epochYear = static_cast<std::int16_t>(year);
  r.epochDay = day;
  // Differs from the 15.49165514 of kepsText(), so an update shows. The station fields below get
  // values that no bulletin carries, so a test can tell whether they survived.
  r.meanMotion = 1.0;
  r.stationA = 2.5;
  r.stationB = 7;
  r.stationC = 8;
  std::snprintf(r.stationText.data(), r.stationText.size(), "tracker notes");
  return r;
}

class KepsCaptureTest : public ServicesTest {
 protected:
  void SetUp() override {
    // Most tests pass keps() themselves, but a bulletin arriving through receive() brings no path,
    // so the engine needs this setting to find the same store.
    startWith(baseIni("", "", "", "Corvan Directory=" + dir.root().string() + "\n"));
    store = shared::newKepsStore();
    store[0] = storedRecord("UO-11", 14781, 20, 10.0);
    // Slots 1 and 2 stay as newKepsStore() made them, so the search has to get past them to reach
    // this satellite.
    store[3] = storedRecord("ISS (ZARYA)", 25544, 20, 40.5);
    ASSERT_TRUE(shared::writeKepsStoreFile(keps(), store));
    before = ScratchDir::read(keps());
  }
  fs::path keps() const { return dir.root() / "CORVAN.KEP"; }
  std::string stored() const { return ScratchDir::read(keps()); }

  // What SetUp wrote, not what is on disk now: a capture changes the file and leaves this copy
  // alone, so it serves as the expected value.
  shared::KepsStore store;
  std::string before;
};

TEST_F(KepsCaptureTest, NewerSetReplacesTheElementsAndKeepsTheStationsFields) {
  // The bulletin says ISS while the store says ISS (ZARYA): the match is by catalog number, and
  // the stored name stays.
  EXPECT_EQ(CaptureKeps(*engine, kepsText("ISS", 25544, 20, 45.18587073), keps()), KepsCapture::Updated);
  const auto after = shared::readKepsStoreFile(keps());
  ASSERT_TRUE(after);
  const KepsRecord& r = (*after)[3];
  EXPECT_EQ(r.nameText(), "ISS (ZARYA)");
  EXPECT_EQ(r.catalogNumber, 25544);
  EXPECT_EQ(r.elementSet, 999);  // columns 66-68 of line 1
  EXPECT_EQ(r.epochRev, 21279);
  EXPECT_EQ(r.epochYear, 20);
  EXPECT_DOUBLE_EQ(r.epochDay, 45.18587073);
  EXPECT_DOUBLE_EQ(r.decayRate, 0.0000095);
  EXPECT_DOUBLE_EQ(r.inclination, 51.6443);
  EXPECT_DOUBLE_EQ(r.raan, 242.0161);
  EXPECT_DOUBLE_EQ(r.eccentricity, 4885 * 0.0000001);
  EXPECT_DOUBLE_EQ(r.argPerigee, 264.606);
  EXPECT_DOUBLE_EQ(r.meanAnomaly, 207.3845);
  EXPECT_DOUBLE_EQ(r.meanMotion, 15.49165514);
  EXPECT_DOUBLE_EQ(r.stationA, 2.5);
  EXPECT_EQ(r.stationB, 7);
  EXPECT_EQ(r.stationC, 8);
  EXPECT_STREQ(r.stationText.data(), "tracker notes");
  // The neighbouring record must come through the rewrite of the file byte for byte.
  EXPECT_TRUE(shared::sameBytes((*after)[0], store[0]));
  EXPECT_TRUE(logged("Keps updated for this satellite.", kBlue));
  ASSERT_EQ(bus.posts.size(), 1u);
  EXPECT_EQ(bus.posts[0].windowClass, "Helmsman");
  EXPECT_EQ(bus.posts[0].msg, 2037u);
  EXPECT_EQ(bus.posts[0].wParam, 0u);
}

struct EpochCase {
  const char* name;
  int storedYear;
  double storedDay;
  int year;
  double day;
  bool updates;
};

TEST_F(KepsCaptureTest, OnlyALaterEpochUpdates) {
  // Two-digit years are compared as full years; taken as plain numbers, 0 and 99 would come out
  // the wrong way round in the last two cases. The year outweighs the day, so day 1 of 21 beats
  // day 300 of 20. The first case differs by 0.00000001, the smallest step the epoch column can
  // show.
  const EpochCase cases[] = {
      {"later day", 20, 40.5, 20, 40.50000001, true},
      {"same epoch", 20, 40.5, 20, 40.5, false},
      {"earlier day", 20, 40.5, 20, 12.0, false},
      {"later year, earlier day", 20, 300.0, 21, 1.0, true},
      {"00 (2000) is newer than 99 (1999)", 99, 10.0, 0, 20.0, true},
      {"99 (1999) is older than 00 (2000)", 0, 300.0, 99, 1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store[3] = storedRecord("ISS (ZARYA)", 25544, c.storedYear, c.storedDay);
    // Written afresh for each case, because an earlier update has changed the file.
    ASSERT_TRUE(shared::writeKepsStoreFile(keps(), store));
    const std::string old = stored();
    sink.clear();
    bus.posts.clear();
    const auto result = CaptureKeps(*engine, kepsText("ISS", 25544, c.year, c.day), keps());
    EXPECT_EQ(result, c.updates ? KepsCapture::Updated : KepsCapture::NotNewer);
    EXPECT_EQ(stored() != old, c.updates);
    EXPECT_EQ(logged("Keps updated for this satellite."), c.updates);
    EXPECT_EQ(bus.posts.size(), c.updates ? 1u : 0u);
  }
}

// Catalog number 40000 fits the store's 16 bits, so the set is accepted as valid and fails at the
// lookup. An unknown satellite is not added.
TEST_F(KepsCaptureTest, SatelliteNotInTheStoreChangesNothing) {
  sink.clear();
  EXPECT_EQ(CaptureKeps(*engine, kepsText("NEWSAT", 40000, 20, 50.0), keps()), KepsCapture::NotInStore);
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(sink.logs().empty());
  EXPECT_TRUE(bus.posts.empty());
}

TEST_F(KepsCaptureTest, MissingStoreIsNotCreated) {
  fs::remove(keps());
  EXPECT_EQ(CaptureKeps(*engine, kepsText("ISS", 25544, 20, 50.0), keps()), KepsCapture::NoStore);
  EXPECT_FALSE(fs::exists(keps()));
}

TEST_F(KepsCaptureTest, WithoutTheTrackingProgramTheUpdateIsStillLogged) {
  bus.helmsmanRuns = false;
  EXPECT_EQ(CaptureKeps(*engine, kepsText("ISS", 25544, 20, 50.0), keps()), KepsCapture::Updated);
  EXPECT_TRUE(logged("Keps updated for this satellite.", kBlue));
  EXPECT_TRUE(bus.posts.empty());
}

TEST_F(KepsCaptureTest, TextsThatAreNoSet) {
  const std::string good = kepsText("ISS", 25544, 20, 50.0);
  std::string noLine1 = good, noLine2 = good;
  noLine1[good.find('\n') + 1] = '3';
  noLine2[good.find('\n', good.find('\n') + 1) + 1] = '1';
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"line 1 does not begin with 1", noLine1},
      {"line 2 does not begin with 2", noLine2},
      {"no line feed", std::string(140, '1')},
      {"catalog number 0", kepsText("ZERO", 0, 20, 50.0)},
      {"catalog number beyond the store's 16 bits", kepsText("BIG", 90210, 20, 50.0)},
  };
  // Number 90210 has to be refused, not cut to 16 bits: that would leave 24674, the number of some
  // other satellite.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shows that the text is long enough, so it is refused for its content and not its length.
    ASSERT_GE(c.text.size(), kKepsMinimumText);
    // Cleared for each case, so that finding it set afterwards proves this very call set it.
    engine->ax25.kepsSuspended = false;
    EXPECT_EQ(CaptureKeps(*engine, c.text, keps()), KepsCapture::NotASet);
    EXPECT_TRUE(engine->ax25.kepsSuspended);  // the pass's one try is used
  }
  EXPECT_EQ(stored(), before);
}

TEST_F(KepsCaptureTest, NameLineIsCutAndTrimmed) {
  auto r = parseKepsText(kepsText("A VERY LONG SATELLITE NAME", 25544, 20, 50.0));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nameText(), "A VERY LONG");  // 12 characters, then the blank dropped
  // Seven characters are below the cut, so here the trimming works alone.
  r = parseKepsText(kepsText("AO-7   ", 25544, 20, 50.0));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nameText(), "AO-7");
}

TEST_F(KepsCaptureTest, LinesEndedWithCarriageReturnsKeepTheirColumns) {
  std::string text = kepsText("ISS", 25544, 20, 45.18587073);
  // After the insertion the line feed sits at at + 1, so the search resumes at at + 2; starting
  // any earlier would find the same one again and never end.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
  const auto r = parseKepsText(text);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->epochRev, 21279);
  EXPECT_DOUBLE_EQ(r->meanMotion, 15.49165514);
}

// Through the frame dispatch: only the first bulletin of 130 characters or
// more is tried in a pass, and shorter ones do not use the try up.
TEST_F(KepsCaptureTest, FirstLongBulletinOfThePassIsTheOneTried) {
  auto kepset = [&](const std::string& text) {
    receive(ax25Frame("KEPSET", "SAT1-12", 0xF0, bytesOf(text)));
  };
  kepset("short bulletin");
  EXPECT_FALSE(engine->ax25.kepsSuspended);
  std::string bad = kepsText("ISS", 25544, 20, 50.0);
  bad[bad.find('\n') + 1] = 'X';
  kepset(bad);
  EXPECT_TRUE(engine->ax25.kepsSuspended);
  // This set is good and newer than the stored one, so it is the used-up try alone that keeps the
  // store unchanged.
  kepset(kepsText("ISS", 25544, 20, 50.0));
  EXPECT_EQ(stored(), before);

  // The next pass tries again.
  engine->ax25.kepsSuspended = false;
  kepset(kepsText("ISS", 25544, 20, 50.0));
  EXPECT_NE(stored(), before);
  EXPECT_TRUE(logged("Keps updated for this satellite.", kBlue));
}

}  // namespace
}  // namespace corvan::engine::test
