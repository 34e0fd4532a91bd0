// SPDX-License-Identifier: GPL-3.0-or-later
// Replays a fuzz corpus without libFuzzer: every regular file below the given
// folders (or every file named) is fed once to LLVMFuzzerTestOneInput. A crash
// or sanitizer report fails the run; otherwise it prints the count and exits 0.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
int replayFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec))
        if (e.is_regular_file()) count += replayFile(e.path());
    } else if (std::filesystem::is_regular_file(p, ec)) {
      count += replayFile(p);
    }
  }
  // An empty input is always worth one call: it exercises the zero-length path.
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("replayed %d inputs\n", count);
  return 0;
}
