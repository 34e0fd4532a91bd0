// SPDX-License-Identifier: GPL-3.0-or-later
// Files whose names and titles a stranger chose, filed by the real mail
// processor and acted on by the browser in a scratch station where the suite
// folder is the satellite folder, once with every message folder "." (the
// old settings) and once with the default sub-folders. Whatever the names,
// each file lands as plain data under its own or a derived name, and no file
// of the station (state, queue, settings, wrappers) changes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include <corvan/platform/timers.h>
#include <corvan/platform/profile.h>

#include "browser_fakes.h"
#include "core/message_actions.h"
#include "store_fixture.h"

namespace corvan::postie {
namespace {

namespace fs = std::filesystem;
namespace fixture = browser::fixture;

struct Hostile {
  std::uint32_t number;
  std::uint8_t type;
  std::string userFileName;
  std::string folder;  // with the default sub-folders
  std::string lands;   // the name it is filed under
};

std::vector<Hostile> hostileFiles() {
  return {
      {0x1A20, 12, "../../x", "BIN", "1A20"},
      {0x1A21, 12, "TAVO.INF", "BIN", "1A21"},
      {0x1A22, 12, "n0demo07.out", "BIN", "1A22"},
      {0x1A23, 12, "PKZIP", "BIN", "1A23"},
      {0x1A24, 12, ".bashrc", "BIN", "1A24.BASHRC"},
      {0x1A25, 12, "-rf", "BIN", "1A25"},
      {0x1A26, 12, "A\x01\x1b[2J.TXT", "BIN", "1A26.TXT"},
      // The longest name an item carries (255 bytes); the store keeps 13.
      {0x1A27, 14, std::string(250, 'Z') + ".GIF", "IMAGE", "ZZZZZZZZZZZZZ"},
      {0x1A28, 14, "PIC1.GIF", "IMAGE", "PIC1.GIF"},
      {0x1A29, 14, "PIC1.GIF", "IMAGE", "1A29.GIF"},  // the same name again
      {0x1A2A, 12, "tavo.dhl", "BIN", "1A2A"},
      {0x1A2B, 12, "CORVAN.INI", "BIN", "1A2B"},
      {0x1A2C, 12, "N0CALL07.OUT", "BIN", "1A2C"},
      {0x1A2D, 12, "2B00.HOL", "BIN", "1A2D"},
      {0x1A2E, 1, "TAVO.TXT", "BBS", "1A2E.IN"},
      {0x1A2F, 0, "ANY.TXT", "MSG", "1A2F.MSG"},
      {0x1A30, 14, "LHA", "IMAGE", "1A30"},
  };
}

const std::string kTitle = "Hi\nF~/etc/passwd\nS~X~Y";

struct FileState {
  std::string bytes;
  mode_t mode = 0;
  bool operator==(const FileState&) const = default;
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file under root by its relative path (links by their target text).
std::map<std::string, FileState> snapshot(const fs::path& root) {
  std::map<std::string, FileState> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    FileState s;
    s.mode = st.st_mode;
    s.bytes = S_ISLNK(st.st_mode) ? fs::read_symlink(e.path()).string() : readAll(e.path());
    out[fs::relative(e.path(), root).string()] = s;
  }
  return out;
}

void writeFile(const fs::path& p, const std::string& text, fs::perms perms = fs::perms(0644)) {
  std::ofstream(p, std::ios::binary) << text;
  fs::permissions(p, perms);
}

class HostileNames : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    root = fixture::freshFolder("hostile-names");
    sat = root / "sat";
    fs::create_directories(sat);
    fs::create_directories(root / "run");
    setenv("CORVAN_HOME", sat.c_str(), 1);
    setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
    // The worst case: the suite folder and the configuration are the
    // satellite folder.
    std::string ini = "[Station]\nCallsign=G4KLX\n[General]\nSatellites=1\nCorvan Directory=" + sat.string() +
                      "\n[Cabinet]\nLoad BBS=1\n[Satellite 1]\nName=AO-16\nSatellite Directory=" + sat.string() + "\n";
    if (oldFolders())
      for (const char* key : {"Message", "My Message", "BBS", "Keps", "Image", "Binary"})
        ini += std::string(key) + " Directory=.\n";
    writeFile(sat / "CORVAN.INI", ini);
    writeFile(sat / "WIN.INI", "[Extensions]\ngif=viewer ^.gif\ntxt=viewer ^.txt\n");
    writeFile(sat / "TAVO.INF", std::string(9000, '\x07'));
    writeFile(sat / "TAVO.DHL", "dhl");
    writeFile(sat / "N0CALL07.OUT", "queued upload");
    writeFile(sat / "2B00.HOL", "holes");  // the hole list of a file not listed
    writeFile(sat / "USERLIST.TXT", "G0ABC Pat\n");
    writeFile(sat / "PKZIP", "#!/bin/sh\nexit 0\n", fs::perms(0755));
    writeFile(sat / "LHA", "#!/bin/sh\nexit 0\n", fs::perms(0755));

    std::vector<std::vector<std::uint8_t>> records;
    for (const Hostile& h : hostileFiles()) {
      fixture::FixtureEntry e;
      e.fileNumber = h.number;
      e.fileType = h.type;
      e.destination = "ALL";
      e.title = kTitle;
      e.userFileName = h.userFileName;
      auto record = fixture::storeRecord(e);
      records.push_back(record);
      const std::string body = "body of " + std::to_string(h.number) + "\n";
      record.insert(record.end(), body.begin(), body.end());
      fixture::writeBytes(sat / (shared::hexNumber(h.number) + ".DL"), record);
      bodies[h.number] = body;
    }
    fixture::writeStoreFile(sat, 0, records);
  }
  void TearDown() override { fs::remove_all(root); }
  bool oldFolders() const { return GetParam(); }
  fs::path landing(const Hostile& h) const { return oldFolders() ? sat / h.lands : sat / h.folder / h.lands; }

  fs::path root, sat;
  std::map<std::uint32_t, std::string> bodies;
};

TEST_P(HostileNames, FiledAsDataAndActedOnWithoutTouchingTheStation) {
  const auto before = snapshot(root);
  const std::string out = (root / "postie.out").string();
  const std::string cmd = "cd '" + sat.string() + "' && '" + CORVAN_BIN_DIR + "/postie' 'S~AO-16 F~*.DL' >'" + out + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readAll(out);
  const std::string said = readAll(out);

  // The station's files are as they were; each download moved to POSTED.
  const auto after = snapshot(root);
  for (const auto& [name, state] : before) {
    if (name.size() > 3 && name.substr(name.size() - 3) == ".DL") {
      EXPECT_EQ(after.count("sat/" + std::string(shared::kPostedFolder) + "/" + name.substr(4)), 1u) << name;
      continue;
    }
    ASSERT_EQ(after.count(name), 1u) << name;
    EXPECT_TRUE(after.at(name) == state) << name << " changed";
  }
  // Each file where the table says, plain data, with its body; nothing else new.
  std::size_t filed = 0;
  for (const Hostile& h : hostileFiles()) {
    SCOPED_TRACE(h.userFileName.substr(0, 20));
    const std::string rel = fs::relative(landing(h), root).string();
    ASSERT_EQ(after.count(rel), 1u) << rel << "\n" << said;
    EXPECT_EQ(after.at(rel).bytes, bodies[h.number]);
    EXPECT_EQ(after.at(rel).mode & 07777, 0644u);
    ++filed;
    if (h.lands != h.userFileName && h.number != 0x1A2F && h.number != 0x1A27)
      EXPECT_NE(said.find("filed as " + landing(h).string() + ", because "), std::string::npos) << said;
  }
  EXPECT_EQ(after.size(), before.size() + filed + 2) << "only the filed files, postie.out and POSTIE.LOG are new";
  // Each line says whose it is (it reaches the output of the engine that
  // started the run); the log's lines stand behind their time instead.
  for (std::size_t at = 0; at < said.size(); at = said.find('\n', at) + 1)
    EXPECT_EQ(said.compare(at, 8, "postie: "), 0) << said.substr(at, said.find('\n', at) - at);
  const std::string firstLine = said.substr(8, said.find('\n') - 8);
  EXPECT_EQ(readAll(sat / "POSTIE.LOG").find(firstLine), 20u) << "each line behind its time";
  EXPECT_NE(said.find("\"2B00.HOL\" is one of the station's own"), std::string::npos) << said;
  EXPECT_NE(said.find("\"PIC1.GIF\" is taken by another file"), std::string::npos) << said;

  // The browser finds each entry's own file, carries the hostile title as
  // one value, and deletes only what belongs to the entry.
  const fs::path saved = fs::current_path();
  browser::testing::FakeEngine engine;
  browser::testing::FakeHost host;
  platform::SystemClock clock;
  browser::Browser b(platform::Profile(sat / "CORVAN.INI"), engine, host, clock);
  ASSERT_EQ(b.loadSatelliteDirectory(0), browser::LoadOutcome::Loaded);
  const platform::Profile winIni(sat / "WIN.INI");
  for (const Hostile& h : hostileFiles()) {
    SCOPED_TRACE(h.userFileName.substr(0, 20));
    const browser::DirectoryEntry* e = b.directory().find(h.number);
    ASSERT_TRUE(e);
    const auto v = browser::viewStart(*e, b.folders(), b.config(), "AO-16", winIni);
    std::string path;
    if (v.kind == browser::ViewStart::Kind::Display) {
      const auto at = v.commandLine.find("F~") + 2;
      path = v.commandLine.substr(at, v.commandLine.find('\n', at) - at);
      EXPECT_EQ(v.commandLine.find("\nF~"), std::string::npos) << "the title adds no key";
      EXPECT_EQ(v.commandLine.find("\nS~X"), std::string::npos);
    } else if (v.kind == browser::ViewStart::Kind::Associated) {
      path = v.associated.args[v.associated.pathArg];
      EXPECT_EQ(v.associated.program, "viewer");
    }
    if (!path.empty()) EXPECT_TRUE(fs::equivalent(path, landing(h))) << path;
    if (h.type == 0) {
      const std::string reply = browser::replyStart(*e, b.folders(), b.config(), "AO-16");
      EXPECT_NE(reply.find("\nF~" + landing(h).string()), std::string::npos) << reply;
      EXPECT_EQ(reply.find("\nS~X"), std::string::npos) << reply;
    }
  }
  // The second PIC1.GIF goes first: the first one's file stays.
  b.deleteFiles(0x1A29);
  EXPECT_FALSE(fs::exists(landing(hostileFiles()[9])));
  EXPECT_TRUE(fs::exists(landing(hostileFiles()[8])));
  for (const Hostile& h : hostileFiles()) b.deleteFiles(h.number);
  b.close();
  fs::current_path(saved);
  for (const Hostile& h : hostileFiles()) EXPECT_FALSE(fs::exists(landing(h))) << h.lands;
  const auto end = snapshot(root);
  for (const auto& [name, state] : before) {
    if (name.size() > 3 && name.substr(name.size() - 3) == ".DL") continue;
    if (name == "sat/TAVO.INF") continue;  // the browser writes the request table back at close
    ASSERT_EQ(end.count(name), 1u) << name;
    EXPECT_TRUE(end.at(name) == state) << name << " changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, HostileNames, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "AllInTheSatelliteFolder" : "DefaultSubFolders"; });

}  // namespace
}  // namespace corvan::postie
