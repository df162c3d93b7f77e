#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the game;
# `scripts/setup.sh package` also what checking the Debian package needs,
# `scripts/setup.sh web` also what the browser build and its tests need,
# `scripts/setup.sh benchmarks` also what the scripts in benchmarks/ need
# (wrk for the web service's), `scripts/setup.sh web-figures` also the browser
# build's and Lighthouse (pinned in benchmarks/web/package.json) for
# benchmarks/web/figures.mjs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libglm-dev libsimdjson-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  clang libclang-rt-14-dev libfuzzer-14-dev
  # the web service: its two databases (the tests run a PostgreSQL 15 cluster
  # of their own), hashing and names
  libsqlite3-dev libpq-dev postgresql-15 libssl-dev libicu-dev
  # installing and packaging, and their tests
  dpkg-dev file desktop-file-utils appstream xvfb xauth x11-utils libx11-dev
)
if [[ "${1:-}" == package ]]; then packages+=(lintian); fi
if [[ "${1:-}" == web || "${1:-}" == web-figures ]]; then
  packages+=(emscripten chromium)
  # A Node.js from elsewhere may already be first in PATH; Debian's is then not needed.
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then packages+=(nodejs npm); fi
fi
# The peer games, the first-paint probe's X libraries, screenshot comparison.
if [[ "${1:-}" == benchmarks ]]; then
  packages+=(dbus-daemon bc imagemagick libx11-dev libxdamage-dev sgt-puzzles knetwalk wrk)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  # Another apt (unattended upgrades, a second shell) may hold the locks: an
  # installer waits for it. Installing waits through dpkg's own lock timeout;
  # the package lists' lock has none, so updating them is tried again.
  wait_s="${RILLMARK_APT_WAIT:-900}"
  apt_get() { "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$wait_s" "$@"; }
  for ((waited = 0; ; waited += 5)); do
    if out="$(apt_get update -qq 2>&1)"; then break; fi
    if ! grep -q "Could not get lock" <<<"$out" || ((waited >= wait_s)); then
      printf '%s\n' "$out" >&2
      exit 1
    fi
    ((waited % 60)) || echo "setup: another package manager holds the lock; waiting (up to ${wait_s} s)"
    sleep 5
  done
  apt_get install -y -qq "${missing[@]}"
fi

if [[ "${1:-}" == web-figures && ! -d "$(dirname "$0")/../benchmarks/web/node_modules/lighthouse" ]]; then
  (cd "$(dirname "$0")/../benchmarks/web" && npm ci --silent --no-audit --no-fund)
fi
