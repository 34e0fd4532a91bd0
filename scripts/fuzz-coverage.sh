#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Line and branch coverage of the code that reads outside input, from the
# fuzz corpora: every target's replay program is built with clang's source
# coverage into COVERAGE_BUILD, fed its corpus fuzz/corpus/<target>/, and
# llvm-cov reports the folders below (a new parser's folder goes in the list).
#   scripts/fuzz-coverage.sh COVERAGE_BUILD [FOLDER...]
# Prints llvm-cov's summary per file and the total; the HTML report is left
# in COVERAGE_BUILD/coverage/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cbuild=${1:?usage: fuzz-coverage.sh COVERAGE_BUILD [FOLDER...]}
shift
if (( $# > 0 )); then
  folders=("$@")
else
  # The parsers of what comes from the air, the broker, the files others
  # wrote and the browser.
  folders=(engine/link engine/broadcast engine/requests shared)
fi
jobs=${CORVAN_COVERAGE_JOBS:-$(nproc)}
flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$cbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCORVAN_GUI=OFF -DCORVAN_BENCH=OFF -DCORVAN_FUZZ=OFF \
  "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate" "-DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate" >/dev/null
mapfile -t replays < <(ninja -C "$cbuild" -t targets all | sed -n 's/^\([a-z0-9_]*_fuzz_replay\): .*/\1/p' | sort -u)
(( ${#replays[@]} > 0 )) || { echo "fuzz-coverage: no replay targets" >&2; exit 2; }
cmake --build "$cbuild" -j "$jobs" --target "${replays[@]}" >/dev/null

profiles=$cbuild/coverage-profiles
rm -rf "$profiles" && mkdir -p "$profiles"
objects=()
for r in "${replays[@]}"; do
  target=${r%_replay}
  corpus=$top/fuzz/corpus/$target
  [[ -d $corpus ]] || continue
  # The replay runs in a scratch folder: the targets write their station's files.
  scratch=$(mktemp -d)
  (cd "$scratch" && LLVM_PROFILE_FILE="$profiles/$target.profraw" "$cbuild/bin/$r" "$corpus" >/dev/null)
  rm -rf "$scratch"
  objects+=(-object "$cbuild/bin/$r")
done
llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata"
sources=()
for f in "${folders[@]}"; do sources+=("$top/$f"); done
# The first object is named without -object, as llvm-cov wants it.
llvm-cov-14 report "${objects[1]}" "${objects[@]:2}" -instr-profile="$profiles/all.profdata" \
  -show-region-summary=false -show-instantiation-summary=false "${sources[@]}" |
  sed "s|$top/||"
llvm-cov-14 show "${objects[1]}" "${objects[@]:2}" -instr-profile="$profiles/all.profdata" -format=html \
  -show-branches=count -output-dir="$cbuild/coverage" "${sources[@]}" >/dev/null
echo "fuzz-coverage: the HTML report is in $cbuild/coverage/index.html"
