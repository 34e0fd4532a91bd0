#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Run inside a fresh Debian 12 root by fresh_root.sh, as root:
#   1. the package's dependencies are installed first, and the tree is listed;
#   2. the package installs; the user corvan is there (in the group dialout),
#      no unit is enabled or started;
#   3. a new user who is not root works the demo pass from the installed files;
#   4. a system station is set up in /etc/corvan and /var/lib/corvan;
#   5. remove, then purge; the tree listed again holds nothing new that no
#      installed package owns (the test user's home and the account files aside).
# Usage: fresh_root_inside.sh /tmp/corvan_VERSION_ARCH.deb
set -euo pipefail
deb=${1:?}
export DEBIAN_FRONTEND=noninteractive
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
listing() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/cache/apt -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \
    -o -path /root -o -path /home \) -prune -o -print | sort
}

apt-get update -qq
apt-get satisfy -y -qq --no-install-recommends "$(dpkg-deb -f "$deb" Depends)" >/dev/null
listing >/tmp/before.txt

echo "== install"
apt-get install -y -qq --no-install-recommends "$deb" >/tmp/install.log 2>&1 || { cat /tmp/install.log; fail "apt-get install"; }
id corvan || fail "no user corvan after the install"
id -nG corvan | grep -qw dialout || fail "the user corvan is not in the group dialout"
[[ $(getent passwd corvan | cut -d: -f7) == */nologin ]] || fail "the user corvan has a login shell"
find /etc/systemd -name 'corvan*' | grep . && fail "a unit was enabled on install"
for p in tavo satsim corvan-demo cabinet helmsman; do
  command -v "$p" >/dev/null || fail "$p is not on PATH"
done
[[ -f /usr/share/doc/corvan/examples/TAVO.EQN ]] || fail "no example equations"
man -w corvan.7 >/dev/null 2>&1 || [[ -f /usr/share/man/man7/corvan.7.gz ]] || fail "no corvan(7)"

echo "== the demo pass as a user"
useradd --create-home --shell /bin/bash ham
runuser -u ham -- env -u DISPLAY -u WAYLAND_DISPLAY corvan-demo 15 >/tmp/demo.out 2>&1 || { cat /tmp/demo.out; fail "corvan-demo"; }
grep -q -- "-- files downloaded:" /tmp/demo.out || { cat /tmp/demo.out; fail "no file downloaded"; }
grep -q -- "-- uploaded and accepted by the satellite:" /tmp/demo.out || { cat /tmp/demo.out; fail "nothing uploaded"; }
grep -E -- "^-- (files downloaded|uploaded)" /tmp/demo.out
demo_dir=$(sed -n 's/^The demo folder stays for a look: //p' /tmp/demo.out)
[[ $(stat -c %U "$demo_dir") == ham ]] || fail "the demo folder is not the user's"
rm -rf "$demo_dir"

echo "== a station of the system unit, which the purge takes with it"
tavo --init --config /etc/corvan/PACSIM --data /var/lib/corvan --callsign N0CALL \
  --port tcp:localhost:8001 --satellite PACSIM >/dev/null || fail "tavo --init of a system station"
[[ -f /etc/corvan/PACSIM/CORVAN.INI && -d /var/lib/corvan/PACSIM ]] || fail "no system station made"

echo "== remove and purge"
apt-get remove -y -qq corvan >/dev/null
[[ ! -e /usr/bin/tavo && ! -e /usr/lib/corvan ]] || fail "remove left the programs"
apt-get purge -y -qq corvan >/dev/null
dpkg-query -W -f='${Status}' corvan 2>/dev/null | grep -q installed && fail "corvan is still known to dpkg"
listing >/tmp/after.txt
left=()
while IFS= read -r path; do
  case $path in
    /etc/passwd- | /etc/group- | /etc/shadow- | /etc/gshadow- | /etc/subuid* | /etc/subgid*) continue ;;
  esac
  dpkg -S "$path" >/dev/null 2>&1 || left+=("$path")
done < <(comm -13 /tmp/before.txt /tmp/after.txt)
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
echo "nothing left behind after the purge (the user corvan stays, as Debian keeps system users)"
