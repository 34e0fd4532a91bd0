#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The system unit as it runs: a fresh Debian 12 root with systemd and the
# package (mmdebstrap), booted in a container (systemd-nspawn), in which
# boot_unit_inside.sh starts a confined station against the simulator over
# KISS TCP and over a pty, talks to it over the program bus and stops it.
# The downloaded packages are kept in CACHE_DIR for the next run. Needs root.
# Usage: boot_unit.sh DEB [CACHE_DIR]
set -euo pipefail
deb=$(readlink -f "${1:?usage: boot_unit.sh DEB [CACHE_DIR]}")
cache=${2:-${XDG_CACHE_HOME:-$HOME/.cache}/corvan/fresh-root-apt}
here=$(cd "$(dirname "$0")" && pwd)
[[ $(id -u) == 0 ]] || { echo "boot_unit.sh: needs root" >&2; exit 77; }
for tool in mmdebstrap systemd-nspawn nsenter; do
  command -v "$tool" >/dev/null || { echo "boot_unit.sh: $tool is missing" >&2; exit 77; }
done
mkdir -p "$cache"

start=$SECONDS
work=$(mktemp -d /var/tmp/corvan-boot.XXXXXX)
root=$work/root console=$work/console
mkdir "$root"
nspawn_pid=""
cleanup() {
  if [[ -n $nspawn_pid ]] && kill -0 "$nspawn_pid" 2>/dev/null; then
    kill -TERM "$nspawn_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$nspawn_pid" 2>/dev/null || break; sleep 0.2; done
    kill -KILL "$nspawn_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A booted Debian 12 has /etc/hosts (the installer writes it): the station's
# port names localhost.
mmdebstrap --quiet --mode=root --variant=apt --include=systemd,systemd-sysv,dbus,passwd \
  --skip=essential/unlink \
  --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
  --setup-hook="sync-in '$cache' /var/cache/apt/archives/" \
  --customize-hook="copy-in '$deb' /tmp/" \
  --customize-hook="chroot \"\$1\" apt-get install -y -qq --no-install-recommends /tmp/${deb##*/} >/dev/null" \
  --customize-hook='printf "127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n" >"$1/etc/hosts"' \
  --customize-hook="copy-in '$here/boot_unit_inside.sh' /root/" \
  --customize-hook="sync-out /var/cache/apt/archives '$cache'" \
  bookworm "$root" \
  "deb http://deb.debian.org/debian bookworm main" \
  "deb http://deb.debian.org/debian bookworm-updates main" \
  "deb http://deb.debian.org/debian-security bookworm-security main"

# No registration with a machine manager, no scope of its own: the host need
# not run systemd.
systemd-nspawn --quiet --directory="$root" --boot --register=no --keep-unit \
  --console=read-only --machine="corvan-boot-$$" >"$console" 2>&1 &
nspawn_pid=$!
leader=""
for _ in $(seq 1 100); do
  leader=$(pgrep -P "$nspawn_pid" | head -n 1 || true)
  [[ -n $leader && $(cat "/proc/$leader/comm" 2>/dev/null) == systemd ]] && break
  leader=""
  sleep 0.2
done
[[ -n $leader ]] || { cat "$console" >&2; echo "FAIL: the container did not boot" >&2; exit 1; }
state=$(timeout 90 nsenter -t "$leader" -a systemctl is-system-running --wait 2>&1 || true)
echo "container booted: $state"
status=0
timeout 300 nsenter -t "$leader" -a bash /root/boot_unit_inside.sh || status=$?
nsenter -t "$leader" -a systemctl poweroff 2>/dev/null || true
for _ in $(seq 1 150); do kill -0 "$nspawn_pid" 2>/dev/null || break; sleep 0.2; done
((status == 0)) && echo "the system unit ran confined in a booted Debian 12 ($((SECONDS - start)) s)"
exit $status
