// SPDX-License-Identifier: GPL-3.0-or-later
// The PKZIP and LHA wrappers beside the programs, called as the composer
// calls them and as a person might.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "composer_fixture.h"

namespace corvan::composer {
namespace {

namespace fs = std::filesystem;

// The command's exit status; its output goes to out (a file in dir) or nowhere.
int run(const fs::path& dir, const std::string& command, const std::string& out = "/dev/null") {
  const std::string line = "cd '" + dir.string() + "' && " + command + " >'" + out + "' 2>/dev/null";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ComposerCompressors, CallsAndArchives) {
  const fs::path bin = CORVAN_BIN_DIR;
  struct Case {
    const char* command;   // PKZIP / LHA replaced by the wrapper's path
    int status;
    const char* lister;    // nullptr: no archive to look at
    const char* archive;   // without a lister: the archive that must not be there
    const char* names;     // expected names, one per line
  };
  const Case cases[] = {
      {"PKZIP", 16, nullptr, nullptr, nullptr},
      {"PKZIP -x A.ZIP a.txt", 16, nullptr, nullptr, nullptr},
      {"PKZIP -a A.ZIP", 16, nullptr, nullptr, nullptr},
      {"LHA x A.LZH a.txt", 16, nullptr, nullptr, nullptr},
      {"PKZIP -a A.ZIP -dash.txt 'sub dir/b.txt'", 0, "unzip -Z1", "A.ZIP", "-dash.txt\nb.txt\n"},
      {"LHA a A.LZH -dash.txt 'sub dir/b.txt'", 0, "lha l", "A.LZH", nullptr},
      // A missing input, or a folder: nothing is packed, no archive stays.
      {"PKZIP -a A.ZIP -dash.txt missing.txt", 18, nullptr, "A.ZIP", nullptr},
      {"LHA a A.LZH -dash.txt missing.txt", 18, nullptr, "A.LZH", nullptr},
      {"PKZIP -a A.ZIP 'sub dir'", 18, nullptr, "A.ZIP", nullptr},
      {"LHA a A.LZH 'sub dir'", 18, nullptr, "A.LZH", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    testing::Station st;
    const fs::path d = st.root;
    fs::create_directories(d / "sub dir");
    st.write(d / "-dash.txt", "dash");
    st.write(d / "sub dir" / "b.txt", "b");
    std::string cmd = c.command;
    const std::string tool = cmd.substr(0, cmd.find(' '));
    cmd = "'" + (bin / tool).string() + "'" + cmd.substr(tool.size());
    EXPECT_EQ(run(d, cmd), c.status);
    if (!c.lister) {
      if (c.archive) EXPECT_FALSE(fs::exists(d / c.archive));
      continue;
    }
    const fs::path listing = st.root / "names.txt";
    ASSERT_EQ(run(d, std::string(c.lister) + " " + c.archive, listing.string()), 0);
    const std::string names = testing::Station::read(listing);
    if (c.names) {
      EXPECT_EQ(names, c.names);
    } else {
      EXPECT_NE(names.find(" -dash.txt\n"), std::string::npos) << names;
      EXPECT_NE(names.find(" b.txt\n"), std::string::npos) << names;
      EXPECT_EQ(names.find("sub dir"), std::string::npos) << names;
    }
  }
}

}  // namespace
}  // namespace corvan::composer
