#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole pass with the real programs: satsim on a pty, `tavo --headless
# PACSIM` on it, orbiter-client watching the telemetry; SIGTERM ends tavo,
# whose end-of-session procedure writes the pass record.
# Usage: headless_pass_test.sh BIN_DIR [SECONDS]
set -u
bin=${1:?usage: headless_pass_test.sh BIN_DIR [SECONDS]}
seconds=${2:-15}
work=$(mktemp -d /tmp/cvp.XXXXXX)
home=$work/home sat=$work/sat
mkdir -p "$home" "$sat" "$work/files"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- tavo"; tail -n 30 "$work/tavo.log"
  echo "--- orbiter-client"; cat "$work/client.err"; head -n 5 "$work/client.out"
  echo "--- TAVO.LOG"; cat "$sat/TAVO.LOG" 2>/dev/null
  exit 1
}

"$bin/satsim" --make-samples "$work/files" --station N0TEST >/dev/null 2>&1
# Three times real time: telemetry every five seconds.
"$bin/satsim" --pty --files "$work/files" --time-factor 3 >"$work/satsim.out" 2>"$work/satsim.log" &
pids+=($!)
pty=""
for _ in $(seq 1 50); do
  pty=$(sed -n 's/^PTY //p' "$work/satsim.out")
  [[ -n "$pty" ]] && break
  sleep 0.1
done
[[ -n "$pty" ]] || fail "satsim reported no pty"

cat >"$home/CORVAN.INI" <<INI
[General]
Corvan Directory=$home
Satellites=1
Comms Settings=1
[Station]
Callsign=N0TEST
[Ports]
COM1=$pty
[Satellite 1]
Name=PACSIM
Satellite Directory=$sat
Comms Setting=SIM
BBS Callsign=PACSIM-12
Bdcst Callsign=PACSIM-11
Use Clock=0
Run Postie=0
[Comms 1]
Name=SIM
Port=1
Speed=9600
TNC Type=8
INI
export CORVAN_HOME=$home CORVAN_RUNTIME=$work/run

"$bin/tavo" --headless PACSIM >"$work/tavo.log" 2>&1 &
tavo=$!
pids+=($tavo)
client=""
for _ in $(seq 1 50); do
  "$bin/orbiter-client" --poke "orbiter-client here" 2>/dev/null && break
  sleep 0.1
done
"$bin/orbiter-client" >"$work/client.out" 2>"$work/client.err" &
client=$!
pids+=($client)

sleep "$seconds"
kill -TERM "$tavo"
for _ in $(seq 1 100); do
  kill -0 "$tavo" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$tavo" 2>/dev/null && fail "tavo did not end on SIGTERM"
wait "$tavo"
rc=$?
[[ $rc -eq 0 ]] || fail "tavo ended with $rc"

for line in "Session started at" "TOTAL bytes received" "Average BPS" "Percent EFFICIENCY" "Session closed at"; do
  grep -q "^$line" "$sat/TAVO.LOG" || fail "TAVO.LOG has no \"$line\""
done
grep -q "orbiter-client here" "$work/tavo.log" || fail "the poked line is not in the engine's log"
frames=$(grep -c '^C0 00 .* C0$' "$work/client.out")
((frames >= 1)) || fail "orbiter-client printed no telemetry frame"
# Each frame is TLM from PACSIM-12: the destination "TLM" shifted left.
grep -q '^C0 00 A8 98 9A 40 40 40' "$work/client.out" || fail "the frames are not TLM frames"
echo "pass record:"
cat "$sat/TAVO.LOG"
echo "orbiter-client printed $frames telemetry frames"
exit 0
