#!/usr/bin/env bash
# Installs what the benchmark scripts need beyond scripts/setup.sh: a virtual X
# server, the peers startup.sh compares against, the X libraries of its probe,
# ImageMagick for screenshot comparisons. Idempotent, Debian 12.
set -euo pipefail
"$(dirname "$0")/../scripts/setup.sh"
packages=(
  xvfb xauth dbus-daemon bc imagemagick
  libx11-dev libxdamage-dev
  sgt-puzzles knetwalk
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "benchmarks/setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
