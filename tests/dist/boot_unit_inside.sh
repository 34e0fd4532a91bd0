#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Run as root inside a booted Debian 12 with the package, by boot_unit.sh:
#   1. nothing of the suite was started or enabled by the install;
#   2. a station of the system unit works the simulator over KISS TCP: it
#      starts (ready notice), downloads into /var/lib/corvan as the user
#      corvan, answers over the program bus, and ends cleanly when stopped;
#   3. the same over a pty (a software TNC's), through the unit's device list;
#   4. the running unit is still rated at most 3.5 by systemd-analyze.
set -euo pipefail
unit=corvan-tavo@PACSIM.service
fail() {
  echo "FAIL: $*" >&2
  journalctl --no-pager -n 30 -u "$unit" >&2 || true
  exit 1
}
# Waits up to 60 s for a file the mail processor has filed.
wait_for_download() {
  for _ in $(seq 1 120); do
    compgen -G '/var/lib/corvan/PACSIM/POSTED/*.DL' >/dev/null && return 0
    sleep 0.5
  done
  fail "no download filed in /var/lib/corvan/PACSIM over $1"
}
stop_cleanly() {
  systemctl stop "$unit"
  [[ $(systemctl show -p Result --value "$unit") == success ]] || fail "the station did not end cleanly ($1)"
}
init_station() {
  tavo --init --force --config /etc/corvan/PACSIM --data /var/lib/corvan --callsign N0CALL \
    --port "$1" --satellite PACSIM --position 52.2,-1.5,120 >/dev/null || fail "tavo --init"
  rm -rf /var/lib/corvan/PACSIM/POSTED
}

echo "== after the install"
[[ -z $(systemctl list-units --all --no-legend 'corvan-tavo@*') ]] || fail "an instance runs after the install"
for user_unit in /usr/lib/systemd/user/corvan*.service; do
  [[ $(systemctl --global is-enabled "${user_unit##*/}" 2>&1) != enabled ]] ||
    fail "the user unit ${user_unit##*/} is enabled for every user"
done

echo "== KISS over TCP"
systemd-run --quiet --unit=pacsim-tcp /usr/bin/satsim --make-samples /var/tmp/pacsim-tcp --tcp 18001
sleep 1
init_station tcp:localhost:18001
systemctl start "$unit" || fail "the instance did not start"
wait_for_download TCP
[[ $(stat -c %U /var/lib/corvan/PACSIM) == corvan ]] || fail "the station's folder is not the user corvan's"
runuser -u corvan -- env CORVAN_HOME=/etc/corvan/PACSIM CORVAN_RUNTIME=/run/corvan-tavo-PACSIM \
  timeout 20 corvan-dde poke Orbiter Receive TLM "poked over the bus" || fail "the bus refused the poke"
for _ in $(seq 1 20); do
  journalctl --no-pager -u "$unit" -o cat | grep -q "poked over the bus" && break
  sleep 0.5
done
journalctl --no-pager -u "$unit" -o cat | grep -q "poked over the bus" || fail "the poke did not reach the engine's log"
figure=$(systemd-analyze security --no-pager "$unit" | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
echo "running unit: exposure $figure"
awk -v f="$figure" 'BEGIN { exit !(f != "" && f <= 3.5) }' || fail "the running unit is rated $figure"
stop_cleanly TCP
systemctl stop pacsim-tcp

echo "== KISS over a pty"
systemd-run --quiet --uid=corvan --unit=pacsim-pty /usr/bin/satsim --make-samples /var/tmp/pacsim-pty --pty
pty=""
for _ in $(seq 1 20); do
  pty=$(journalctl --no-pager -o cat -u pacsim-pty | sed -n 's/^PTY //p' | tail -n 1)
  [[ -n $pty ]] && break
  sleep 0.5
done
[[ -n $pty ]] || fail "satsim gave no pty"
init_station "$pty"
systemctl start "$unit" || fail "the instance did not start on $pty"
wait_for_download "the pty $pty"
stop_cleanly pty
systemctl stop pacsim-pty
echo "the confined station worked over TCP, a pty and the bus"
