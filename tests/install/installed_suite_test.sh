#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The suite as installed: `cmake --install` into a scratch root, then, from the
# installed files alone,
#   help   every installed program answers --help and --version (exit status 0,
#          first line "Usage: NAME" and "NAME (Corvan) VERSION") without
#          touching its configuration or runtime folder;
#   demo   the installed corvan-demo (satsim and tavo --headless) downloads
#          files and uploads the waiting message.
# In a hardened build every installed ELF file is checked for its hardening.
# The build and source trees are hidden from the programs (a private mount
# namespace covers them with empty folders) where the system allows it; in
# every case no installed file may name either tree.
# Usage: installed_suite_test.sh BUILD_DIR SOURCE_DIR VERSION help|demo
set -euo pipefail

build=${1:?}
source=${2:?}
version=${3:?}
mode=${4:?}

work=$(mktemp -d /tmp/corvan-installed.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
prefix=$root/usr
[[ -x $prefix/bin/tavo ]] || fail "tavo is not installed"

# Nothing installed may point back into the trees it was built from: no run
# path, no string a program reads (debug information may name the sources).
while IFS= read -r -d '' f; do
  if [[ $(head -c 4 "$f") == $'\x7fELF' && ${CORVAN_INSTALL_RUN_PATHS_ONLY:-0} == 1 ]]; then
    text=$(readelf -d "$f" 2>/dev/null || true)
  elif [[ $(head -c 4 "$f") == $'\x7fELF' ]]; then
    text=$( (readelf -d "$f"; readelf -p .rodata "$f") 2>/dev/null || true)
  else
    text=$(cat "$f")
  fi
  if grep -qF -e "$build" -e "$source" <<<"$text"; then
    fail "$f names the build or source tree"
  fi
done < <(find "$prefix/bin" "$prefix/lib" -type f -print0)

# A hardened build: every installed ELF file is bound at start (BIND_NOW) with
# read-only relocations, and calls the stack protector's and the checked libc
# functions' failure paths (a file without either would be unprotected).
if [[ ${CORVAN_EXPECT_HARDENED:-0} == 1 ]]; then
  elves=0
  while IFS= read -r -d '' f; do
    [[ $(head -c 4 "$f" | tr -d '\0') == $'\x7fELF' ]] || continue
    elves=$((elves + 1))
    readelf -d "$f" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "$f is not bound at start"
    readelf -lW "$f" | grep -q GNU_RELRO || fail "$f has no read-only relocations"
    symbols=$(readelf --dyn-syms -W "$f")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$f has no stack protector"
    grep -qE '__[a-z0-9_]+_chk(@|$| )' <<<"$symbols" || fail "$f calls no checked libc function"
  done < <(find "$prefix/bin" "$prefix/lib" -type f -print0)
  ((elves >= 10)) || fail "only $elves ELF files installed"
  echo "$elves installed ELF files hardened"
fi

# Runs a command with the build and source trees hidden when that is possible.
hidden=no
if unshare -m true 2>/dev/null; then
  hidden=yes
fi
run_hidden() {
  if [[ $hidden == yes ]]; then
    unshare -m bash -c 'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec "$@"' \
      hide "$build" "$source" "$@"
  else
    "$@"
  fi
}
echo "build and source trees hidden: $hidden"

case $mode in
  help)
    mapfile -t programs < "$build/installed-programs.txt"
    ((${#programs[@]} >= 10)) || fail "the list of installed programs is short: ${programs[*]}"
    export CORVAN_HOME=$work/home CORVAN_RUNTIME=$work/run
    unset DISPLAY WAYLAND_DISPLAY
    for p in "${programs[@]}"; do
      name=${p##*/}
      for option in --help --version; do
        status=0
        run_hidden "$prefix/$p" "$option" >"$work/out" 2>"$work/err" || status=$?
        ((status == 0)) || fail "$name $option: exit status $status ($(head -c 300 "$work/err"))"
        first=$(head -n 1 "$work/out")
        if [[ $option == --help ]]; then
          shopt -s nocasematch
          [[ $first == "usage: $name"* ]] || fail "$name --help begins \"$first\""
          shopt -u nocasematch
        else
          [[ $first == "$name (Corvan) $version" ]] || fail "$name --version says \"$first\""
        fi
      done
    done
    [[ ! -e $CORVAN_HOME && ! -e $CORVAN_RUNTIME ]] || fail "a program touched its folders while answering"
    echo "${#programs[@]} installed programs answer --help and --version"
    ;;
  demo)
    run_hidden env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/corvan-demo" 15 >"$work/demo.out" 2>&1 ||
      { cat "$work/demo.out" >&2; fail "the demo pass failed"; }
    grep -q -- "-- files downloaded:" "$work/demo.out" || { cat "$work/demo.out" >&2; fail "no file downloaded"; }
    grep -q -- "-- uploaded and accepted by the satellite:" "$work/demo.out" ||
      { cat "$work/demo.out" >&2; fail "the waiting message was not uploaded"; }
    rm -rf "$(sed -n 's/^The demo folder stays for a look: //p' "$work/demo.out")"
    echo "the installed suite worked the demo pass"
    ;;
  *)
    fail "mode $mode"
    ;;
esac
