#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A simulated satellite pass, on a machine with nothing configured:
#   1. satsim makes a few sample files and serves them on a new pty;
#   2. a demo station gets its own CORVAN.INI in a temporary CORVAN_HOME
#      ([Ports] COM1 = the pty, one satellite, one comms section);
#   3. tavo works the pass for about a minute (its window when a display is
#      there, --headless otherwise) and is then ended with SIGTERM, which runs
#      its end-of-session procedure;
#      (a message from the demo station waits in its upload queue, so the
#      pass shows the whole loop: up over FTL0, back down in the broadcast);
#   4. what the station received, uploaded and downloaded is printed.
# Usage: demo.sh BIN_DIR [SECONDS]   (./run demo passes the build's bin folder)
set -euo pipefail

bin=${1:?usage: demo.sh BIN_DIR [SECONDS]}
seconds=${2:-60}
station=N0DEMO
for prog in satsim tavo; do
  if [[ ! -x "$bin/$prog" ]]; then
    echo "demo: $bin/$prog is missing; build first (./run build)" >&2
    exit 1
  fi
done

# Short paths: the engine keeps at most 39 characters of the satellite folder.
work=$(mktemp -d /tmp/corvan-demo.XXXXXX)
home=$work/home
sat=$work/sat
files=$work/files
mkdir -p "$home" "$sat" "$files"

satsim_pid=""
tavo_pid=""
cleanup() {
  declare -F helmsman_stop >/dev/null && helmsman_stop
  [[ -n "$tavo_pid" ]] && kill -TERM "$tavo_pid" 2>/dev/null || true
  [[ -n "$satsim_pid" ]] && kill -TERM "$satsim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== The satellite: sample files in $files"
"$bin/satsim" --make-samples "$files" --station "$station" 2>/dev/null
"$bin/satsim" --describe "$files"/*

"$bin/satsim" --pty --files "$files" >"$work/satsim.out" 2>"$work/satsim.log" &
satsim_pid=$!
pty=""
for _ in $(seq 1 50); do
  pty=$(sed -n 's/^PTY //p' "$work/satsim.out" 2>/dev/null || true)
  [[ -n "$pty" ]] && break
  sleep 0.1
done
if [[ -z "$pty" ]]; then
  echo "demo: satsim did not report its pty" >&2
  cat "$work/satsim.log" >&2
  exit 1
fi
echo "== satsim is on the air at $pty (PACSIM-11 broadcast, PACSIM-12 BBS, 9600 bps)"

# The composer's part: one message waiting for upload.
"$bin/satsim" --make-message "$sat/GREET.OUT" --station "$station"
echo "== The station's upload queue:"
"$bin/satsim" --describe "$sat/GREET.OUT"

cat >"$home/CORVAN.INI" <<EOF
[General]
Corvan Directory=$home
Satellites=1
Comms Settings=1

[Station]
Callsign=$station
Latitude=52.37
Longitude=4.89
Height=10

[Ports]
COM1=$pty

[Satellite 1]
Name=PACSIM
Satellite Directory=$sat
Uplink 1=145900000
Downlink 1=437026250
Comms Setting=SIM
BBS Callsign=PACSIM-12
Bdcst Callsign=PACSIM-11
Use Clock=0
Run Postie=0
AOS Delay=0
Auto Load CB=0
Maximise Upload=0

[Comms 1]
Name=SIM
Port=1
Speed=9600
TNC Type=8
EOF

export CORVAN_HOME=$home
export CORVAN_RUNTIME=$work/run
# Helmsman beside the engine: predicts, tracks and retunes (scripts/demo-helmsman.sh).
[[ -x "$bin/helmsman" ]] && . "$(dirname "$0")/demo-helmsman.sh"
mode=--headless
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  mode=""
fi
echo "== tavo ${mode:-(window)} PACSIM for $seconds seconds (station $station, config in $home)"
"$bin/tavo" $mode PACSIM >"$work/tavo.log" 2>&1 &
tavo_pid=$!
if [[ -z "$mode" ]]; then
  # A display that cannot be opened ends the window at once: run headless then.
  sleep 3
  if ! kill -0 "$tavo_pid" 2>/dev/null; then
    echo "== the window did not open; tavo --headless instead"
    mode=--headless
    "$bin/tavo" $mode PACSIM >"$work/tavo.log" 2>&1 &
    tavo_pid=$!
  fi
fi
if [[ -n "$mode" ]]; then
  # The engine's log as it happens.
  tail -n +1 -f --pid="$tavo_pid" "$work/tavo.log" &
fi

end=$((SECONDS + seconds))
while ((SECONDS < end)) && kill -0 "$tavo_pid" 2>/dev/null; do
  sleep 1
done
if kill -0 "$tavo_pid" 2>/dev/null; then
  kill -TERM "$tavo_pid"
  # The end-of-session procedure and the TNC leave sequence take a moment.
  for _ in $(seq 1 100); do
    kill -0 "$tavo_pid" 2>/dev/null || break
    sleep 0.1
  done
fi
wait "$tavo_pid" 2>/dev/null || true
tavo_pid=""
kill -TERM "$satsim_pid" 2>/dev/null || true
wait "$satsim_pid" 2>/dev/null || true
satsim_pid=""

echo
echo "== What the satellite did"
grep -v 'frames dropped' "$work/satsim.log" | tail -n 15 || true
echo
echo "== What the station received (in $sat)"
ls -l "$sat"
shopt -s nullglob nocaseglob
stores=("$sat"/TAVO*.PFH)
if ((${#stores[@]})); then
  echo "-- directory entries heard:"
  "$bin/satsim" --describe "${stores[@]}" || true
else
  echo "-- no directory entries stored"
fi
# The mail processor moves the downloads it has filed into POSTED/.
downloads=("$sat"/*.DL "$sat"/*.DL1 "$sat"/POSTED/*.DL "$sat"/POSTED/*.DL1)
if ((${#downloads[@]})); then
  echo "-- files downloaded:"
  for f in "${downloads[@]}"; do
    printf '%s: ' "$(basename "$f")"
    "$bin/satsim" --describe "$f" | head -n 1 || true
  done
else
  echo "-- no file downloaded in this pass"
fi
messages=("$sat"/*.MSG "$sat"/MSG/*.MSG "$sat"/MYMSG/*.MSG)
if ((${#messages[@]})); then
  echo "-- messages filed by the mail processor for the browser: ${messages[*]##*/}"
fi
uploaded=("$sat"/*.UL)
if ((${#uploaded[@]})); then
  echo "-- uploaded and accepted by the satellite: ${uploaded[*]##*/}"
fi
waiting=("$sat"/*.OUT "$sat"/*.PUL)
if ((${#waiting[@]})); then
  echo "-- still waiting for upload: ${waiting[*]##*/}"
fi
partial=("$sat"/*.ACT)
if ((${#partial[@]})); then
  echo "-- files still arriving (hole lists saved): ${partial[*]##*/}"
fi
if [[ -z "$mode" ]]; then
  echo "-- the engine's log:"
  cat "$work/tavo.log"
fi
declare -F helmsman_report >/dev/null && helmsman_report
echo
echo "The demo folder stays for a look: $work"
