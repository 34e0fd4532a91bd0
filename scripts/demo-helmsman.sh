# SPDX-License-Identifier: GPL-3.0-or-later
# Helmsman in the demo, sourced by demo.sh once the demo station's CORVAN.INI
# is written (it uses $bin, $work, $home and $files of demo.sh):
#   1. the simulated satellite's keps (the set of its sample bulletin) go
#      into the station's keps store CORVAN.KEP through the keps updater;
#      during the pass the engine captures the satellite's newer set from the
#      air, rewrites the store and tells Helmsman, which reads it again;
#   2. Helmsman lists the satellite's passes over the demo station;
#   3. it tracks the next pass on a clock started just before its AOS and
#      running 12 times as fast, steering hamlib's dummy rotor and retuning
#      its dummy radio (rotctld, rigctld on loopback) through Skybus and the
#      hamlib driver, while the engine works the simulated satellite.
# helmsman_stop ends what this started; helmsman_report prints what it did.

helmsman_pid=""
rotctld_pid=""
rigctld_pid=""
rotctld_port=""

# Helmsman first: it parks the antenna through the rotor daemon before it ends.
helmsman_end() {
  if [[ -n "$helmsman_pid" ]]; then
    kill -TERM "$helmsman_pid" 2>/dev/null || true
    wait "$helmsman_pid" 2>/dev/null || true
  fi
  helmsman_pid=""
}

helmsman_stop() {
  local p
  helmsman_end
  for p in $rotctld_pid $rigctld_pid; do
    kill -TERM "$p" 2>/dev/null || true
  done
  for p in $rotctld_pid $rigctld_pid; do
    wait "$p" 2>/dev/null || true
  done
  helmsman_pid="" rotctld_pid="" rigctld_pid=""
}

# A loopback port nothing listens on.
helmsman_free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}

helmsman_start() {
  # 1. The sample bulletin's element set, in the updater's Verbose layout.
  local l1 l2
  l1=$(grep -a -o '1 [0-9]\{5\}U.\{61\}' "$files/3-keps.pfh" | head -n 1 || true)
  l2=$(grep -a -o '2 [0-9]\{5\} .\{61\}' "$files/3-keps.pfh" | head -n 1 || true)
  if [[ -z "$l1" || -z "$l2" ]]; then
    echo "== Helmsman: no keps in the sample bulletin; left out"
    return
  fi
  awk -v l1="$l1" -v l2="$l2" 'BEGIN {
    printf "Satellite: PACSIM\nCatalog number: %d\nEpoch time: %s\nElement set: %d\n", substr(l1, 3, 5), substr(l1, 19, 14), substr(l1, 65, 4)
    printf "Inclination: %s deg\nRA of node: %s deg\nEccentricity: 0.%s\n", substr(l2, 9, 8), substr(l2, 18, 8), substr(l2, 27, 7)
    printf "Arg of perigee: %s deg\nMean anomaly: %s deg\nMean motion: %s rev/day\n", substr(l2, 35, 8), substr(l2, 44, 8), substr(l2, 53, 11)
    printf "Decay rate: %s rev/day^2\nEpoch rev: %d\n", substr(l1, 34, 10), substr(l2, 64, 5)
  }' >"$work/PACSIM.TXT"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/orrery" "F~$work/PACSIM.TXT K~A" >/dev/null 2>&1 || true

  # 3. The dummy rotor and radio, when hamlib's daemons are there.
  local devices="Rotor=0
Radio=0"
  # The driver lies beside the programs in a build, in lib/corvan/ when installed.
  if command -v rotctld >/dev/null && command -v rigctld >/dev/null &&
    [[ -e "$bin/libcorvan_hamlib.so" || -e "$bin/../lib/corvan/libcorvan_hamlib.so" ]]; then
    rotctld_port=$(helmsman_free_port)
    local rig_port
    rig_port=$(helmsman_free_port)
    rotctld -m 1 -T 127.0.0.1 -t "$rotctld_port" >/dev/null 2>&1 &
    rotctld_pid=$!
    rigctld -m 1 -T 127.0.0.1 -t "$rig_port" >/dev/null 2>&1 &
    rigctld_pid=$!
    cat >"$home/skybus.ini" <<EOT
[Drivers]
Rotor=corvan_hamlib
Radio=corvan_hamlib

[Hamlib]
RotorHost=127.0.0.1
RotorPort=$rotctld_port
RadioHost=127.0.0.1
RadioPort=$rig_port
EOT
    devices="Rotor=1
Radio=1"
    for _ in $(seq 1 50); do
      (exec 3<>"/dev/tcp/127.0.0.1/$rotctld_port") 2>/dev/null && (exec 3<>"/dev/tcp/127.0.0.1/$rig_port") 2>/dev/null && break
      sleep 0.1
    done
  else
    echo "== Helmsman: no rotctld/rigctld (libhamlib-utils) or hamlib driver: predicting only"
  fi
  cat >>"$home/CORVAN.INI" <<EOT

[Helmsman]
$devices
Dead Band=2
Lead=2
Park Azimuth=180
Switching=1
EOT

  # 2. The passes, and the clock started 20 seconds before the next AOS.
  echo "== Helmsman: the passes of PACSIM over the demo station, from its keps"
  local passes
  passes=$("$bin/helmsman" --passes PACSIM 24 2>&1 || true)
  echo "$passes"
  local aos
  aos=$(echo "$passes" | awk '$1 == "PACSIM" { print $2 " " $3; exit }' | tr -d '<')
  if [[ -z "$aos" ]]; then
    echo "== Helmsman: no pass to track"
    return
  fi
  local aos_s
  aos_s=$(TZ=UTC date -d "$aos" +%s 2>/dev/null || true)
  if [[ -z "$aos_s" ]]; then
    echo "== Helmsman: no pass to track"
    return
  fi
  local from=$((aos_s - 20))
  echo "== Helmsman --headless tracks the pass of $aos UTC on a clock running 12 times as fast"
  "$bin/helmsman" --headless --from "$from" --speed 12 >"$work/helmsman.log" 2>&1 &
  helmsman_pid=$!
}

helmsman_report() {
  [[ -n "$helmsman_pid" ]] || return 0
  echo
  echo "== What Helmsman did (its log, $work/helmsman.log)"
  local az="" el=""
  # Where the rotor stands once Helmsman has parked it and ended.
  helmsman_end
  if [[ -n "$rotctld_port" ]] && exec 4<>"/dev/tcp/127.0.0.1/$rotctld_port" 2>/dev/null; then
    echo p >&4
    read -r -t 2 az <&4 || true
    read -r -t 2 el <&4 || true
    exec 4>&-
  fi
  helmsman_stop
  # Each line starts with the time of Helmsman's clock.
  grep -v ' Antenna to' "$work/helmsman.log" || true
  echo "-- antenna moves: $(grep -c ' Antenna to' "$work/helmsman.log" || true), the last ones:"
  grep ' Antenna to' "$work/helmsman.log" | tail -n 4 || true
  [[ -n "$az" ]] && echo "-- the dummy rotor stands at azimuth $az, elevation $el"
  return 0
}

helmsman_start
