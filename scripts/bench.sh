#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in Release and runs every one, then the air-time
# figure and the whole-process replay figure. docs/performance.md
# quotes what this prints.
#
#   scripts/bench.sh [BUILD_DIR]     (default: build-release beside the sources)
#
# REPLAY_MB sets the size of the replayed capture (default 100); REPLAY_DIRS
# the folders it is replayed in (default: /tmp, on disk, and /dev/shm, in
# memory, where there is one).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-release}
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVAN_BENCH=ON >/dev/null
targets=(engine_receive_bench engine_broadcast_bench directory_store_bench equations_bench browser_bench helmsman_bench
         airtime_bench replay_make_capture tavo web_bench web_bench_station corvan-web corvan_web_assets)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
bin=$build/bin

for b in engine_receive_bench engine_broadcast_bench directory_store_bench equations_bench browser_bench helmsman_bench web_bench; do
  echo "== $b"
  "$bin/$b" --benchmark_counters_tabular=true
done

echo "== airtime_bench (50 entries, 10 wanted files, 9600 bps)"
"$bin/airtime_bench" 0 0.1 0.3

mb=${REPLAY_MB:-100}
dirs=${REPLAY_DIRS:-"/tmp $( [ -d /dev/shm ] && echo /dev/shm )"}
for base in $dirs; do
  work=$(mktemp -d "$base/cvrp-XXXXXX")
  capture=$("$bin/replay_make_capture" "$work" "$mb" 2>/dev/null)
  bytes=$(stat -c %s "$capture")
  echo "== tavo --replay of a $bytes-byte capture in $base"
  CORVAN_HOME=$work CORVAN_RUNTIME=$work/run /usr/bin/time -v "$bin/tavo" --replay "$capture" \
    >"$work/replay.log" 2>"$work/time.txt"
  tail -1 "$work/replay.log"
  awk -v bytes="$bytes" '
    /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
    /Maximum resident set size/ { rss = $NF }
    END { printf "%.2f s, %.1f MB/s, peak RSS %.1f MB\n", s, bytes / s / 1e6, rss / 1024 }' "$work/time.txt"
  rm -rf "$work"
done

# corvan-web serving a 10,000-entry directory: each request timed by curl
# over loopback, and the program's memory once the directory is loaded.
"$top/scripts/web-bench.sh" "$bin"
