#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every system unit among the given files (a unit that names its User=) is
# confined: `systemd-analyze security` rates it at most MAX (default 3.5, the
# top of "OK"), and a serial TNC stays reachable (ttyUSB devices allowed, the
# group dialout). Skipped (77) where systemd-analyze is missing.
# Usage: unit_exposure.sh [--max N] UNIT_FILE...
set -u
max=3.5
if [[ ${1-} == --max ]]; then
  max=$2
  shift 2
fi
command -v systemd-analyze >/dev/null || exit 77
status=0 checked=0
for unit in "$@"; do
  grep -q '^User=' "$unit" || continue
  checked=$((checked + 1))
  out=$(systemd-analyze security --offline=true --no-pager "$unit" 2>&1)
  figure=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' <<<"$out")
  if [[ -z $figure ]]; then
    echo "${unit##*/}: systemd-analyze gave no exposure level"
    echo "$out"
    status=1
    continue
  fi
  echo "${unit##*/}: exposure $figure (at most $max)"
  if ! awk -v f="$figure" -v m="$max" 'BEGIN { exit !(f <= m) }'; then
    grep '✗' <<<"$out"
    status=1
  fi
  grep -q '^DeviceAllow=char-ttyUSB rw' "$unit" || { echo "${unit##*/}: no ttyUSB device allowed"; status=1; }
  grep -q '^SupplementaryGroups=.*dialout' "$unit" || { echo "${unit##*/}: not in the group dialout"; status=1; }
done
((checked > 0)) || { echo "no system unit among: $*"; exit 1; }
exit $status
