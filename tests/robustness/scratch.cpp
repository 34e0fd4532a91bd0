// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace corvan::robust {

Scratch::Scratch() {
  std::string tmpl = "/tmp/cvr-XXXXXX";  // short: the engine keeps 39 characters of a path
  // mkdtemp writes the real name over the X's in place. If it fails, m_root stays empty and the
  // destructor deletes nothing.
  if (::mkdtemp(tmpl.data())) m_root = tmpl;
  std::error_code ec;
  m_oldCwd = std::filesystem::current_path(ec);
  ::setenv("CORVAN_HOME", m_root.c_str(), 1);
  ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
}

Scratch::~Scratch() {
  std::error_code ec;
  // Step out of the folder before deleting it; the error_code overloads report failures without
  // throwing from the destructor.
  std::filesystem::current_path(m_oldCwd, ec);
  if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& p) {
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void writeBytes(const std::filesystem::path& p, std::span<const std::uint8_t> bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Upper case without leading zeros: 0x600 gives 600.
std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

std::filesystem::path downloadPath(const std::filesystem::path& sat, std::uint32_t number) {
  return sat / (hex(number) + ".DL");
}

}  // namespace corvan::robust
