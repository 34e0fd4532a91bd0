#!/usr/bin/env bash
# Puts the licence line "SPDX-License-Identifier: GPL-3.0-or-later" at the top
# of every source file git tracks (C++, CMake, shell, Python, linker
# scripts, man pages):
# after a "#!" line, else first. Files that have one already are left alone,
# so it can run again at any time.
#   scripts/spdx.sh          add the missing lines
#   scripts/spdx.sh --check  list the files without one; exit status 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."
check=no
[[ ${1-} == --check ]] && check=yes
id="SPDX-License-Identifier: GPL-3.0-or-later"
missing=0

comment_for() {
  case $1 in
    *.cpp | *.h | *.c | *.cc | *.hpp) echo "//" ;;
    *.1) echo '.\"' ;;
    *.map) echo "/*" ;;  # linker version scripts: C comments only
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | run | .ci/run) echo "#" ;;
    *)
      # Scripts without an extension (the compressor wrappers).
      if head -c 2 "$1" | grep -q '^#!'; then echo "#"; fi
      ;;
  esac
}

while IFS= read -r -d '' f; do
  [[ -f $f && ! -L $f ]] || continue
  case $f in fuzz/corpus/* | tests/data/*) continue ;; esac
  c=$(comment_for "$f")
  [[ -n $c ]] || continue
  head -n 3 "$f" | grep -q "SPDX-License-Identifier" && continue
  missing=$((missing + 1))
  if [[ $check == yes ]]; then
    echo "$f"
    continue
  fi
  line="$c $id"
  [[ $c == "/*" ]] && line="$line */"
  tmp=$(mktemp)
  if head -n 1 "$f" | grep -q '^#!'; then
    { head -n 1 "$f"; echo "$line"; tail -n +2 "$f"; } >"$tmp"
  else
    { echo "$line"; cat "$f"; } >"$tmp"
  fi
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
done < <(git ls-files -z)

if [[ $check == yes ]]; then
  ((missing == 0)) || exit 1
else
  echo "licence line added to $missing files"
fi
