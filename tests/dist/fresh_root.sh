#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package as a new user of Debian 12 meets it: mmdebstrap makes a fresh
# bookworm root (apt variant, the packages from Debian's archive), and in it
# fresh_root_inside.sh installs the package, works the demo pass as a user
# who is not root, removes and purges the package and checks that nothing is
# left behind. The downloaded packages are kept in CACHE_DIR for the next run.
# Needs root (mmdebstrap's root mode). Usage: fresh_root.sh DEB [CACHE_DIR]
# mmdebstrap's own pty mount gives a new pty to uid 5: a fresh instance with
# the group tty, as a booted system has it, lets a user open one.
set -euo pipefail
deb=$(readlink -f "${1:?usage: fresh_root.sh DEB [CACHE_DIR]}")
cache=${2:-${XDG_CACHE_HOME:-$HOME/.cache}/corvan/fresh-root-apt}
here=$(cd "$(dirname "$0")" && pwd)
[[ $(id -u) == 0 ]] || { echo "fresh_root.sh: needs root (mmdebstrap makes the root with mounts)" >&2; exit 77; }
command -v mmdebstrap >/dev/null || { echo "fresh_root.sh: mmdebstrap is missing" >&2; exit 77; }
mkdir -p "$cache"

start=$SECONDS
mmdebstrap --quiet --mode=root --variant=apt --include=passwd --skip=essential/unlink \
  --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
  --setup-hook="sync-in '$cache' /var/cache/apt/archives/" \
  --customize-hook="copy-in '$deb' '$here/fresh_root_inside.sh' /tmp/" \
  --customize-hook='mount -t devpts -o newinstance,gid=5,mode=620,ptmxmode=666 devpts "$1/dev/pts"
    chroot "$1" bash /tmp/fresh_root_inside.sh /tmp/'"${deb##*/}"'; status=$?
    umount "$1/dev/pts"; exit $status' \
  --customize-hook="sync-out /var/cache/apt/archives '$cache'" \
  bookworm /dev/null \
  "deb http://deb.debian.org/debian bookworm main" \
  "deb http://deb.debian.org/debian bookworm-updates main" \
  "deb http://deb.debian.org/debian-security bookworm-security main"
echo "fresh root check passed in $((SECONDS - start)) s"
