#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks every systemd unit of dist/systemd with systemd-analyze verify: a unit
# that names its User= as a system unit (a template through an instance), the
# others as user units. Their programs are pointed at the build's (verify
# wants the command to exist). Skipped (77) without systemd.
# Usage: verify_units.sh UNIT_DIR BIN_DIR
set -u
src=$1 bin=$2
command -v systemd-analyze >/dev/null || exit 77
[ -x "$bin/tavo" ] || exit 77
work=$(mktemp -d /tmp/cvu-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
status=0
check() {
  # Any complaint counts, also the warnings verify prints with status 0.
  local out
  out=$(cd "$work" && XDG_RUNTIME_DIR="$work/run" systemd-analyze verify --man=no "$@" 2>&1)
  local rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "systemd-analyze verify $*: status $rc"
    echo "$out"
    status=1
  fi
}
units=0
for path in "$src"/*.service; do
  unit=${path##*/}
  program=$(sed -n 's|^ExecStart=/usr/bin/\([A-Za-z0-9_-]*\).*|\1|p' "$path")
  if [[ -n $program && ! -x $bin/$program ]]; then
    echo "$unit: $program is not built here; not verified"
    continue
  fi
  sed "s|/usr/bin/\([A-Za-z0-9_-]*\)|$bin/\1|g" "$path" > "$work/$unit"
  units=$((units + 1))
  if ! grep -q '^User=' "$path"; then
    check --user "./$unit"
  elif [[ $unit == *@.service ]]; then
    ln -s "$unit" "$work/${unit%@.service}@AO16.service"
    check "./${unit%@.service}@AO16.service"
  else
    check "./$unit"
  fi
done
((units > 0)) || { echo "no unit in $src"; exit 1; }
# The statuses the units do not restart after are the ones tavo gives a
# configuration that must be fixed first.
for s in 2 3 4 5 6 7; do
  "$bin/tavo" --help | grep -q "^  $s  " || { echo "tavo --help lists no exit status $s"; status=1; }
done
exit $status
