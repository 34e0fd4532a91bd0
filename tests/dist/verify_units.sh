#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the systemd units with systemd-analyze verify, pointed at the built
# tavo (verify wants the command to exist). Skipped (77) without systemd.
set -u
src=$1 tavo=$2
command -v systemd-analyze >/dev/null || exit 77
[ -x "$tavo" ] || exit 77
work=$(mktemp -d /tmp/cvu-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
for unit in corvan-tavo.service corvan-tavo@.service; do
  sed "s|/usr/bin/tavo|$tavo|" "$src/$unit" > "$work/$unit"
done
ln -s corvan-tavo@.service "$work/corvan-tavo@AO16.service"
web=$(dirname "$tavo")/corvan-web
[ -x "$web" ] && sed "s|/usr/bin/corvan-web|$web|" "$src/corvan-web.service" > "$work/corvan-web.service"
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
check ./corvan-tavo@AO16.service
check --user ./corvan-tavo.service
[ -f "$work/corvan-web.service" ] && check --user ./corvan-web.service
# The statuses the units do not restart after are the ones tavo gives a
# configuration that must be fixed first.
for s in 2 3 4 5 6 7; do
  "$tavo" --help | grep -q "^  $s  " || { echo "tavo --help lists no exit status $s"; status=1; }
done
exit $status
