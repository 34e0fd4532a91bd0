#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every libFuzzer target of a fuzz build for a short while from its seed
# corpus and prints each one's inputs and inputs per second. Fails when any
# target crashes, hangs, runs out of memory or leaves a sanitizer report.
#   scripts/fuzz-smoke.sh BIN_DIR [SECONDS_EACH] [AT_ONCE] [TARGET...]
# New inputs go to a scratch folder that is removed at the end; the seed
# corpora in fuzz/corpus/ are only read. A failing target's log and the input
# that broke it are kept in fuzz-smoke-failures/ under the build folder.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: fuzz-smoke.sh BIN_DIR [SECONDS_EACH] [AT_ONCE] [TARGET...]}" && pwd)
secs=${2:-15}
atonce=${3:-4}
shift $(( $# < 3 ? $# : 3 ))
if (( $# > 0 )); then
  targets=("$@")
else
  targets=()
  for d in "$top"/fuzz/corpus/*/; do
    t=$(basename "$d")
    [[ -x "$bin/$t" ]] && targets+=("$t")
  done
fi
(( ${#targets[@]} > 0 )) || { echo "fuzz-smoke: no fuzz targets in $bin" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-smoke-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures="$bin/../fuzz-smoke-failures"

run_one() {
  local t=$1 work="$scratch/$1"
  mkdir -p "$work/corpus" "$work/artifacts"
  (cd "$work" && "$bin/$t" -max_total_time="$secs" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "$top/fuzz/corpus/$t" >"$work/log" 2>&1)
  echo $? >"$work/status"
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if (( running >= atonce )); then
    wait -n
    running=$((running - 1))
  fi
done
wait

printf '%-28s %12s %10s %s\n' target inputs inputs/s result
failed=0
for t in "${targets[@]}"; do
  work="$scratch/$t"
  status=$(cat "$work/status" 2>/dev/null || echo 99)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
  result=ok
  if [[ $status != 0 ]]; then
    result="FAILED (exit $status)"
    failed=1
    mkdir -p "$failures/$t"
    cp -r "$work/log" "$work/artifacts/." "$failures/$t/" 2>/dev/null
  fi
  printf '%-28s %12s %10s %s\n' "$t" "${runs:-?}" "${rate:-?}" "$result"
done
if (( failed )); then
  echo "fuzz-smoke: a target failed; logs and inputs are in $failures" >&2
  for t in "${targets[@]}"; do
    [[ $(cat "$scratch/$t/status" 2>/dev/null) == 0 ]] || tail -40 "$scratch/$t/log" >&2
  done
fi
exit $failed
