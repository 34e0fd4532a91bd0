// SPDX-License-Identifier: GPL-3.0-or-later
// A pass in which the satellite broadcasts files named like the station's
// own (its request table, its upload queue, its wrappers, its settings), with
// every message folder the satellite folder and the wrappers beside the
// files. The engine downloads them by number and starts the mail processor;
// the real mail processor then files them. Afterwards every file the
// station had is byte for byte what it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>

#include <corvan/shared/air_name.h>
#include <corvan/shared/pfh_writer.h>

#include "broadcast/reception.h"
#include "core/events.h"
#include "virtual_air.h"

using namespace corvan;
namespace fs = std::filesystem;

namespace {

struct FileState {
  std::string bytes;
  mode_t mode = 0;
  bool operator==(const FileState&) const = default;
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::map<std::string, FileState> snapshot(const fs::path& root) {
  std::map<std::string, FileState> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode)) continue;
    out[fs::relative(e.path(), root).string()] = {readAll(e.path()), st.st_mode};
  }
  return out;
}

// A binary file a stranger uploaded under the given name.
std::vector<std::uint8_t> hostileFile(const std::string& name, const std::string& body) {
  using shared::PfhItem;
  std::vector<PfhItem> items{PfhItem::number(1, 0, 4),
                             PfhItem::paddedText(2, name.substr(0, 8), 8),
                             PfhItem::paddedText(3, "", 3),
                             PfhItem::number(4, 0, 4),
                             PfhItem::number(5, harness::kAirStart - 90000, 4),
                             PfhItem::number(8, 12, 1),
                             PfhItem::number(9, 0, 2),
                             PfhItem::number(10, 0, 2),
                             PfhItem::number(11, 0, 2),
                             PfhItem::text(16, "EVIL"),
                             PfhItem::text(20, "ALL"),
                             PfhItem::text(34, "Hi\nF~/etc/passwd"),
                             PfhItem::text(38, name)};
  return *shared::writePfhFile(std::move(items), std::vector<std::uint8_t>(body.begin(), body.end()));
}

}  // namespace

TEST(HostilePass, FilesNamedLikeTheStationsOwnChangeNothingOfIt) {
  const std::vector<std::string> names{"TAVO.INF", "tavo.dhl", "N0CALL07.OUT", "PKZIP",   "LHA",
                                       "CORVAN.INI", "TAVO0000.PFH", "1A2B.HOL", ".bashrc", "-rf",
                                       "../../x",  "TAVO-UL.LOG", "N0CALL08.PUL", "PIC.GIF", "PIC.GIF"};
  satsim::FileStore store;
  for (std::size_t i = 0; i < names.size(); ++i)
    store.add(hostileFile(names[i], "#!/bin/sh\necho owned " + std::to_string(i) + "\n"),
              harness::kAirStart - 3000 + 60 * static_cast<std::uint32_t>(i), "");

  engine::BroadcastReception reception;
  harness::AirConfig c;
  c.reception = &reception;
  c.commsKeys = "Test SMACK=0\n";
  c.satelliteKeys = "Run Postie=1\nProcess Threshold=30000\n";
  for (const char* key : {"Message", "My Message", "BBS", "Keps", "Image", "Binary"})
    c.satelliteKeys += std::string(key) + " Directory=.\n";
  harness::VirtualAir air(c, std::move(store));
  engine::wireReception(*air.engine, nullptr, nullptr);
  const fs::path sat = air.satelliteDir();
  const fs::path home = sat.parent_path();
  // The wrappers in the satellite folder and in the suite folder, and an
  // upload of this station's waiting in the queue.
  for (const fs::path& dir : {sat, home})
    for (const char* w : {"PKZIP", "LHA"}) {
      fs::copy_file(fs::path(CORVAN_BIN_DIR) / w, dir / w, fs::copy_options::overwrite_existing);
      fs::permissions(dir / w, fs::perms(0755));
    }
  std::ofstream(sat / "N0CALL07.OUT", std::ios::binary) << "this station's own upload";

  air.start();
  air.run(6 * 60 * 1000);
  engine::onClose(*air.engine);
  air.run(5 * 1000);
  for (const auto& f : air.sim->store().files())
    ASSERT_TRUE(fs::exists(sat / (shared::hexNumber(f.number) + ".DL"))) << std::hex << f.number;
  // The engine started only the mail processor, on downloads named by number.
  const std::regex postie(R"(POSTIE\.EXE S~PACSIM F~([0-9A-F]{1,8}\.DL1?|\*\.DL))");
  ASSERT_FALSE(air.host.started.empty());
  for (const auto& cmd : air.host.started) EXPECT_TRUE(std::regex_match(cmd, postie)) << cmd;

  const auto before = snapshot(home);
  const std::string out = (home / "postie.out").string();
  const std::string cmd =
      "cd '" + sat.string() + "' && '" + CORVAN_BIN_DIR + "/postie' 'S~PACSIM F~*.DL' >'" + out + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readAll(out);
  const auto after = snapshot(home);

  for (const auto& [name, state] : before) {
    SCOPED_TRACE(name);
    if (std::regex_match(name, std::regex(R"(sat/[0-9A-F]+\.DL)"))) {
      EXPECT_EQ(after.count("sat/POSTED/" + name.substr(4)), 1u) << "filed downloads are put away";
      continue;
    }
    ASSERT_EQ(after.count(name), 1u);
    EXPECT_TRUE(after.at(name) == state) << "changed";
  }
  std::size_t filed = 0;
  for (const auto& [name, state] : after) {
    if (before.count(name) || name.rfind("sat/POSTED/", 0) == 0 || name == "postie.out") continue;
    if (name == "sat/POSTIE.LOG") {
      EXPECT_EQ(state.mode & 07777, 0644u);
      EXPECT_NE(state.bytes.find("is one of the station's own"), std::string::npos) << "the operator is told why";
      continue;
    }
    SCOPED_TRACE(name);
    ++filed;
    EXPECT_EQ(fs::path(name).parent_path(), "sat") << "filed in the satellite folder, as set";
    EXPECT_FALSE(shared::isSuiteName(fs::path(name).filename().string()));
    EXPECT_EQ(state.mode & 07777, 0644u) << "plain data";
    EXPECT_NE(state.bytes.find("echo owned"), std::string::npos);
  }
  EXPECT_EQ(filed, names.size()) << readAll(out);
}
