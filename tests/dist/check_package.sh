#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Holds the binary package against Debian's checkers:
#   lintian -I --pedantic   no error (E) and no warning (W) tag;
#   every ELF file          stack protector, _FORTIFY_SOURCE, full RELRO with
#                           immediate binding, PIE (hardening-check);
#   the system units        confined (unit_exposure.sh);
#   the maintainer scripts  make the corvan user on install (systemd-sysusers).
# Usage: check_package.sh corvan_VERSION_ARCH.deb
set -uo pipefail
deb=$(readlink -f "${1:?usage: check_package.sh DEB}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/corvan-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

lintian -I --pedantic "$deb" >"$work/lintian" 2>&1
grep -v '^running with root privileges' "$work/lintian" | sed 's/^/  /'
errors=$(grep -c '^E:' "$work/lintian")
warnings=$(grep -c '^W:' "$work/lintian")
echo "lintian: $errors errors, $warnings warnings, $(grep -c '^I:' "$work/lintian") notes, $(grep -c '^P:' "$work/lintian") pedantic"
((errors == 0 && warnings == 0)) || fail "lintian found errors or warnings"

dpkg-deb -R "$deb" "$work/root" || { fail "dpkg-deb cannot open $deb"; exit 1; }
elves=0
while IFS= read -r -d '' f; do
  [[ $(head -c 4 "$f" | tr -d '\0') == $'\x7fELF' ]] || continue
  elves=$((elves + 1))
  # Control-flow protection (x86 CET) is left out: Debian 12's C start files
  # carry no CET note, so no program linked there can have it.
  if ! out=$(hardening-check --nocfprotection "$f" 2>&1); then
    echo "$out"
    fail "${f#"$work/root"} is not fully hardened"
  fi
done < <(find "$work/root" -path "$work/root/DEBIAN" -prune -o -type f -print0)
((elves >= 10)) || fail "only $elves ELF files in the package"
echo "hardening-check: $elves ELF files checked"

mapfile -t units < <(find "$work/root/lib/systemd/system" "$work/root/usr/lib/systemd/system" -name '*.service' 2>/dev/null)
if ((${#units[@]})); then
  "$here/unit_exposure.sh" "${units[@]}"
  case $? in
    0 | 77) ;;
    *) fail "a system unit is not confined" ;;
  esac
else
  fail "no system unit in the package"
fi

conf=$(find "$work/root/usr/lib/sysusers.d" -name '*.conf' -printf '%f\n' 2>/dev/null | head -n 1)
[[ -n $conf ]] || fail "no sysusers.d file"
grep -q "systemd-sysusers.*$conf" "$work/root/DEBIAN/postinst" 2>/dev/null ||
  fail "postinst does not make the users of $conf"
grep -q 'systemd | systemd-standalone-sysusers' <(dpkg-deb -f "$deb" Depends) ||
  fail "no dependency on a systemd-sysusers"

((status == 0)) && echo "the package passes lintian, hardening-check and the unit checks"
exit $status
