#!/usr/bin/env bash
# Pixel differences (ImageMagick `compare -metric AE`) between the screenshots
# two builds take of the same scripted session (see frame_times.sh --shots).
#   benchmarks/compare_shots.sh OLD_BINARY [NEW_BINARY]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 OLD_BINARY [NEW_BINARY]" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$here/frame_times.sh" --binary "$1" --shots "$work/old" > /dev/null
if [ $# -ge 2 ]; then "$here/frame_times.sh" --binary "$2" --shots "$work/new" > /dev/null
else "$here/frame_times.sh" --shots "$work/new" > /dev/null; fi
for run in cold warm; do
  for f in "$work/old/$run"/*.png; do
    n="$(basename "$f")"
    printf '%s %-20s %s\n' "$run" "$n" "$(compare -metric AE "$f" "$work/new/$run/$n" null: 2>&1 || true)"
  done
done
