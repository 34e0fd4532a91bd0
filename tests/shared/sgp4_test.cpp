// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit model against the published verification set and, for the
// suite's own sample keps taken through the keps store, against an
// independent implementation (tests/data/orbit, the scripts beside them).
#include <corvan/shared/keps_store.h>
#include <corvan/shared/sgp4.h>
#include <corvan/updater/verbose_keps.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace corvan::shared;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double distance(const std::array<double, 3>& a, const double* b) {
  double sum = 0;
  for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

struct VerificationCase {
  std::string title;
  std::string line1, line2;
  std::vector<std::array<double, 7>> rows;  // minutes, x, y, z, vx, vy, vz
};

std::vector<VerificationCase> loadVerification() {
  std::istringstream in(readText(fs::path(CORVAN_TEST_DATA_DIR) / "orbit" / "sgp4_verification.txt"));
  std::vector<VerificationCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("case ", 0) == 0) {
      VerificationCase c;
      c.title = line.substr(5);
      std::getline(in, c.line1);
      std::getline(in, c.line2);
      cases.push_back(c);
    } else if (!cases.empty() && !line.empty()) {
      std::istringstream row(line);
      std::array<double, 7> r{};
      for (double& v : r) row >> v;
      cases.back().rows.push_back(r);
    }
  }
  return cases;
}

}  // namespace

TEST(Sgp4Test, MatchesThePublishedVerificationCases) {
  const auto cases = loadVerification();
  ASSERT_EQ(cases.size(), 11u);
  int deep = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto elements = parseTwoLineElements(c.line1, c.line2);
    ASSERT_TRUE(elements);
    const auto model = Sgp4::create(*elements);
    ASSERT_TRUE(model);
    deep += model->deepSpace();
    for (const auto& r : c.rows) {
      SCOPED_TRACE("minutes " + std::to_string(r[0]));
      const auto sv = model->propagate(r[0]);
      ASSERT_TRUE(sv);
      // The published states carry 8 decimals of a km: agree to a millimetre.
      EXPECT_LT(distance(sv->position, &r[1]), 1e-6);
      EXPECT_LT(distance(sv->velocity, &r[4]), 1e-9);
    }
  }
  EXPECT_EQ(deep, 8);  // the rest are near-earth
}

TEST(Sgp4Test, ReportsTheFailuresOfImpossibleOrbits) {
  // The verification set's decaying orbit: eccentricity past 1 after some days.
  const auto e = parseTwoLineElements(
      "1 33334U 78066F   06174.85818871  .00000620  00000-0  10000-3 0  6809",
      "2 33334  68.4714 236.1303 5602877 123.7484 302.5767  0.00001000 67521");
  ASSERT_TRUE(e);
  EXPECT_FALSE(Sgp4::create(*e));  // mean motion too small: no orbit at epoch

  const auto decaying = parseTwoLineElements(
      "1 33333U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
      "2 33333  96.4736 157.9986 9950000 244.0492 110.6523  4.00004038 10708");
  ASSERT_TRUE(decaying);
  const auto model = Sgp4::create(*decaying);
  ASSERT_TRUE(model);
  Sgp4Error error = Sgp4Error::None;
  EXPECT_FALSE(model->propagate(1440.0, &error));
  EXPECT_NE(error, Sgp4Error::None);
  EXPECT_FALSE(model->propagate(std::nan(""), &error));
}

TEST(Sgp4Test, SampleKepsThroughTheStoreMatchTheReference) {
  // The sample keps go through the Verbose reader into a store file and out
  // of it again, as the station's keps reach the tracker.
  const fs::path data(CORVAN_TEST_DATA_DIR);
  KepsStore store = newKepsStore();
  int slot = 0;
  for (const char* file : {"verbose-week1.txt", "verbose-week2.txt"})
    for (const auto& record : corvan::updater::parseVerboseKeps(readText(data / "keps" / file))) {
      bool known = false;
      for (int i = 0; i < slot; ++i) known = known || store[i].nameText() == record.nameText();
      if (!known) store[slot++] = record;
    }
  const fs::path dir = fs::temp_directory_path() / ("sgp4_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(writeKepsStoreFile(dir / "CORVAN.KEP", store));
  const auto readBack = readKepsStoreFile(dir / "CORVAN.KEP");
  fs::remove_all(dir);
  ASSERT_TRUE(readBack);

  std::map<std::string, Sgp4> models;
  for (const auto& record : *readBack)
    if (auto e = elementsFromKepsRecord(record))
      if (auto m = Sgp4::create(*e)) models.emplace(e->name, std::move(*m));
  ASSERT_EQ(models.size(), 5u);

  std::istringstream ref(readText(data / "orbit" / "sample_keps_reference.txt"));
  std::string name;
  unsigned catalog = 0;
  double minutes = 0, xyz[3];
  int rows = 0;
  while (ref >> name >> catalog >> minutes >> xyz[0] >> xyz[1] >> xyz[2]) {
    SCOPED_TRACE(name + " at " + std::to_string(minutes));
    ASSERT_TRUE(models.count(name));
    EXPECT_EQ(models.at(name).elements().catalogNumber, catalog);
    const auto sv = models.at(name).propagate(minutes);
    ASSERT_TRUE(sv);
    EXPECT_LT(distance(sv->position, xyz), minutes == 0 ? 0.001 : 1.0);  // 1 m at epoch, 1 km a week on
    ++rows;
  }
  EXPECT_EQ(rows, 10);
}
