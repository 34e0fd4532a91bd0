#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Three stations under one footprint that pool what they hear:
#   1. a mosquitto of the demo's own on a free loopback port (its
#      configuration in the demo folder, ended by its pid);
#   2. satsim serves its sample files over loopback TCP, each station a TCP
#      client of its own that loses frames on its own (--loss, 30 % by default);
#   3. three `tavo --headless` stations, each with its own CORVAN_HOME, share
#      what they hear through the broker and take what the others heard;
#   4. after the pass each station's share of the frames it took from the
#      others is printed, from the engine's own count at the end of its session.
# Usage: demo-network.sh BIN_DIR [SECONDS] [LOSS]   (./run demo-network passes the build's bin folder)
set -euo pipefail

bin=${1:?usage: demo-network.sh BIN_DIR [SECONDS] [LOSS]}
seconds=${2:-60}
loss=${3:-0.3}
stations=(N1POOL N2POOL N3POOL)
for prog in satsim tavo; do
  if [[ ! -x "$bin/$prog" ]]; then
    echo "demo-network: $bin/$prog is missing; build first (./run build)" >&2
    exit 1
  fi
done
mosquitto=""
for m in /usr/sbin/mosquitto /usr/bin/mosquitto; do
  [[ -x $m ]] && mosquitto=$m && break
done
if [[ -z "$mosquitto" ]]; then
  echo "demo-network: mosquitto is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# Short paths: the engine keeps at most 39 characters of the satellite folder.
work=$(mktemp -d /tmp/corvan-net.XXXXXX)
files=$work/files
mkdir -p "$files"

broker_pid=""
satsim_pid=""
tavo_pids=()
cleanup() {
  for pid in "${tavo_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  [[ -n "$satsim_pid" ]] && kill -TERM "$satsim_pid" 2>/dev/null || true
  [[ -n "$broker_pid" ]] && kill -TERM "$broker_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A port taken meanwhile makes the program end at once: another is tried.
random_port() { echo $((20000 + RANDOM % 40000)); }
# did_not_start WHAT LOG: says so with the program's own words and ends the demo.
did_not_start() {
  echo "demo-network: $1 did not start" >&2
  cat "$2" >&2
  exit 1
}

for _ in 1 2 3 4 5; do
  broker_port=$(random_port)
  cat >"$work/mosquitto.conf" <<EOF
listener $broker_port 127.0.0.1
allow_anonymous true
persistence false
log_dest file $work/broker.log
EOF
  "$mosquitto" -c "$work/mosquitto.conf" 2>>"$work/broker.log" &
  broker_pid=$!
  sleep 0.5
  kill -0 "$broker_pid" 2>/dev/null && break
  broker_pid=""
done
[[ -n "$broker_pid" ]] || did_not_start "the broker" "$work/broker.log"
echo "== The broker: mosquitto at mqtt://127.0.0.1:$broker_port (pid $broker_pid)"

"$bin/satsim" --make-samples "$files" --station "${stations[0]}" 2>/dev/null
for _ in 1 2 3 4 5; do
  sat_port=$(random_port)
  "$bin/satsim" --tcp "$sat_port" --files "$files" --loss "$loss" >"$work/satsim.out" 2>"$work/satsim.log" &
  satsim_pid=$!
  for _ in $(seq 1 30); do
    grep -q '^TCP ' "$work/satsim.out" 2>/dev/null && break
    kill -0 "$satsim_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^TCP ' "$work/satsim.out" 2>/dev/null && break
  satsim_pid=""
done
[[ -n "$satsim_pid" ]] || did_not_start satsim "$work/satsim.log"
echo "== satsim on 127.0.0.1:$sat_port, each station losing $loss of the frames on its own"

for call in "${stations[@]}"; do
  home=$work/$call
  mkdir -p "$home/sat"
  cat >"$home/CORVAN.INI" <<EOF
[General]
Corvan Directory=$home
Satellites=1
Comms Settings=1

[Station]
Callsign=$call

[Ports]
COM1=tcp:127.0.0.1:$sat_port

[Network]
Broker=mqtt://127.0.0.1:$broker_port

[Satellite 1]
Name=PACSIM
Satellite Directory=$home/sat
Comms Setting=SIM
BBS Callsign=PACSIM-12
Bdcst Callsign=PACSIM-11
Use Clock=0
Run Postie=0
AOS Delay=0
Auto Load CB=0

[Comms 1]
Name=SIM
Port=1
Speed=9600
TNC Type=8
Test SMACK=0
EOF
  CORVAN_HOME=$home CORVAN_RUNTIME=$home/run "$bin/tavo" --headless PACSIM >"$work/$call.log" 2>&1 &
  tavo_pids+=($!)
  echo "== $call: tavo --headless PACSIM (config in $home)"
done

echo "== The pass: $seconds seconds"
end=$((SECONDS + seconds))
while ((SECONDS < end)); do
  sleep 1
done
# SIGTERM runs each station's end of session, which says what it shared.
for pid in "${tavo_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
for pid in "${tavo_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
tavo_pids=()

echo
echo "== What each station took from the others"
for call in "${stations[@]}"; do
  log=$work/$call.log
  # "Network up: 120 published, 40 taken, 300 duplicates, 0 dropped, 0 over the rate cap"
  summary=$(sed -n 's/.*Network [a-z]*: \([0-9]*\) published, \([0-9]*\) taken.*/\1 \2/p' "$log" | tail -n 1)
  if [[ -z "$summary" ]]; then
    echo "$call: no network summary in its log ($log)"
    continue
  fi
  read -r published taken <<<"$summary"
  total=$((published + taken))
  share=0
  ((total > 0)) && share=$((100 * taken / total))
  via=$(grep -o 'heard via [A-Z0-9-]*' "$log" | sort | uniq -c | awk '{printf "%s%s %d", sep, $4, $1; sep=", "}' || true)
  downloads=$(grep -c ' downloaded' "$log" || true)
  echo "$call: $total broadcast frames, $published heard from the air and shared, $taken taken from the others" \
       "($share %); $downloads files downloaded${via:+; files first heard via: $via}"
done
echo
echo "The demo folder stays for a look (each station's log, the broker's): $work"
