#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures of every window and dialog of the suite, in one folder, for a
# reviewer to look at side by side: each as the desktop shows it (plain-),
# at 200 % scaling (scale2-) and in a dark palette (dark-).
#   scripts/screenshots.sh BIN_DIR OUT_DIR
set -uo pipefail
bin=$1
out=$2
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen CORVAN_SOURCE_DIR="$top"
failed=0

shoot() {  # variant, then the environment for it
  local variant=$1
  shift
  local dir="$work/$variant"
  mkdir -p "$dir"
  for prog in cabinet_screenshots quill_screenshots engine_dialog_screens testprogs_screenshots helmsman_screenshots; do
    [ -x "$bin/$prog" ] || continue
    env "$@" timeout 120 "$bin/$prog" "$dir" >/dev/null 2>"$work/$variant-$prog.err" || {
      echo "$variant: $prog failed (see below)" >&2
      sed 's/^/  /' "$work/$variant-$prog.err" | tail -5 >&2
      failed=1
    }
  done
  if [ -x "$bin/lectern_screenshot" ]; then
    env "$@" timeout 60 "$bin/lectern_screenshot" "$dir/lectern.png" >/dev/null 2>&1 || failed=1
    env "$@" timeout 60 "$bin/lectern_screenshot" "$dir/lectern-printer-setup.png" --setup >/dev/null 2>&1 || failed=1
  fi
  find "$dir" -name '*.png' | while read -r f; do
    rel=${f#"$dir"/}
    mv "$f" "$out/$variant-${rel//\//-}"
  done
}

shoot plain QT_SCALE_FACTOR=1
shoot scale2 QT_SCALE_FACTOR=2
shoot dark QT_SCALE_FACTOR=1 CORVAN_SHOT_PALETTE=dark
# The web view's pages in headless chromium, at a phone's and a desktop's width.
if command -v node >/dev/null && [ -d "$top/tests/web/browser/node_modules/puppeteer-core" ] && [ -x "$bin/corvan-web" ]; then
  (bindir=$(cd "$bin" && pwd) && cd "$top/tests/web/browser" && CORVAN_BIN_DIR="$bindir" timeout 180 node screenshots.mjs "$out" >/dev/null 2>"$work/web.err") || {
    echo "web: screenshots.mjs failed (see below)" >&2
    tail -5 "$work/web.err" >&2
    failed=1
  }
fi
echo "$(find "$out" -name '*.png' | wc -l) pictures in $out"
exit $failed
