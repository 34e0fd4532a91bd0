#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by debian/rules (dpkg-buildpackage -us -uc -b) on a
# copy of the source tree, so that the tree and its parent folder stay clean:
# corvan_<version>_<arch>.deb and its debug symbols land in OUT_DIR.
# Usage: package.sh OUT_DIR [JOBS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:?usage: package.sh OUT_DIR [JOBS]}" && cd "$1" && pwd)
jobs=${2:-$(nproc)}
stage=$out/package
src=$stage/corvan

rm -rf "$stage"
mkdir -p "$src"
# What git knows (committed or new, not ignored); without git, all but the
# build folders.
if git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$src"
else
  tar -C "$top" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$src"
fi

# Debian's way to a compiler cache, where one is installed.
[[ -d /usr/lib/ccache ]] && export PATH=/usr/lib/ccache:$PATH
(cd "$src" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$stage/build.log" 2>&1 || {
  tail -n 40 "$stage/build.log" >&2
  echo "package.sh: dpkg-buildpackage failed; the whole log is $stage/build.log" >&2
  exit 1
}
rm -f "$out"/corvan_*.deb "$out"/corvan-dbgsym_*.deb
mv "$stage"/*.deb "$out"/
# The copy and its build folder go (the compiler cache keeps the work); the
# log stays.
rm -rf "$src"
ls "$out"/corvan_*.deb
