#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the suite builds, tests and demonstrates with.
# Idempotent: when everything is there already it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth socat zip unzip jlha-utils time
  libhamlib-utils
  libsystemd-dev
  mosquitto mosquitto-clients libmosquitto-dev openssl
  dpkg-dev file
  debhelper lintian devscripts mmdebstrap systemd systemd-container
  poppler-utils
  qt6-httpserver-dev qt6-websockets-dev libssl-dev chromium openssl
  python3 llvm-14
)
# The browser tests run on node with puppeteer-core from npm. A node of
# another origin (with its own npm) is left as it is: Debian's are added
# only where none is there.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

top=$(cd "$(dirname "$0")/.." && pwd)
# puppeteer-core as its lock file names it, for the browser tests (no
# browser is downloaded: the tests drive Debian's chromium).
browser_tests() {
  local dir=$top/tests/web/browser
  [ -f "$dir/package-lock.json" ] || return 0
  if [ ! -d "$dir/node_modules/puppeteer-core" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  browser_tests
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root (or with sudo) to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
browser_tests
