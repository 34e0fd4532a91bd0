// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the programs the browser starts: writes its arguments, each
// ended by a NUL byte, to $CABINET_ARGDUMP_DIR/args-<pid>.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
  const char* dir = std::getenv("CABINET_ARGDUMP_DIR");
  if (!dir) return 1;
  const std::string name = std::string(dir) + "/args-" + std::to_string(::getpid());
  const std::string temp = name + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 1;
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, f);
  std::fclose(f);
  return std::rename(temp.c_str(), name.c_str()) == 0 ? 0 : 1;
}
