#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web view's whole-process figures: corvan-web on a station of 10,000
# directory entries, the directory page asked for REQUESTS (200) times over
# loopback with curl, and its resident memory (VmRSS, VmHWM) afterwards.
#   scripts/web-bench.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: web-bench.sh BIN_DIR}
requests=${REQUESTS:-200}
work=$(mktemp -d /tmp/cwb-XXXXXX)
web_pid=""
cleanup() {
  [[ -n "$web_pid" ]] && kill -TERM "$web_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$bin/web_bench_station" "$work" >/dev/null
export CORVAN_HOME=$work CORVAN_RUNTIME=$work/run
"$bin/corvan-web" --port 0 >"$work/web.out" 2>"$work/web.err" &
web_pid=$!
url=""
for _ in $(seq 1 50); do
  url=$(sed -n 's/^corvan-web: serving \(.*\)$/\1/p' "$work/web.out")
  [[ -n "$url" ]] && break
  sleep 0.1
done
[[ -n "$url" ]] || { cat "$work/web.err" >&2; exit 1; }
# The first request loads the store.
first=$(curl -s -o /dev/null -w '%{time_total}' "${url}api/directory?page=0&size=50")
for i in $(seq 1 "$requests"); do
  curl -s -o /dev/null -w '%{time_total}\n' "${url}api/directory?page=$((i % 200))&size=50"
done >"$work/times.txt"
sort -n "$work/times.txt" | awk -v first="$first" -v n="$requests" '
  { t[NR] = $1 * 1000; sum += $1 * 1000 }
  END { printf "corvan-web, 10,000 entries: first request %.1f ms (the store loaded); %d pages: median %.2f ms, 95th %.2f ms, mean %.2f ms\n",
        first * 1000, n, t[int(n / 2)], t[int(n * 0.95)], sum / n }'
awk '/^VmRSS|^VmHWM/ { printf "%s %.1f MB\n", $1, $2 / 1024 }' "/proc/$web_pid/status"
