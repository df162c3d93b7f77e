#!/usr/bin/env bash
# Frame times of a scripted session (intro, level select, menu, section map,
# level 1 solved with its completion panel, claim, next level, garden) on SDL's
# software renderer in a real window under Xvfb. Prints p50, p99 and the worst
# frame for a first start (empty data folder) and a second start (same folder).
#   benchmarks/frame_times.sh [--binary PATH] [--shots DIR] [--keep DIR]
# --shots DIR saves a screenshot at the end of every step (DIR/cold, DIR/warm);
# the session then rests 1.5 s more at each step, so its times are not the same.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/dev"
binary="$build/rillmark"
shots=""
work=""
while (($#)); do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --shots) shots="$2"; shift 2 ;;
    --keep) work="$2"; shift 2 ;;
    *) echo "usage: $0 [--binary PATH] [--shots DIR] [--keep DIR]" >&2; exit 2 ;;
  esac
done
if [ -z "$work" ]; then work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT; fi
mkdir -p "$work"
rm -rf "$work/data" "$work/cache"
# The game keeps its pictures in the cache folder (an older build, in the data folder).
export RILLMARK_CACHE_DIR="$work/cache"

report() {  # name file
  sort -n "$2" | awk -v name="$1" '
    { t[NR] = $1; if ($1 > 16.7) over++ }
    END {
      p50 = t[int(NR * 0.50 + 0.999)]; p99 = t[int(NR * 0.99 + 0.999)]
      printf "%-6s frames=%d p50_ms=%.2f p99_ms=%.2f max_ms=%.2f over_16.7ms=%d\n", name, NR, p50, p99, t[NR], over + 0
    }'
}

# A game from before --frame-times can still take the screenshots.
times=(--frame-times)
"$binary" --help | grep -q -- --frame-times || times=()

for run in cold warm; do
  # A second start keeps the rasters its first one made, and nothing else.
  if [ -d "$work/data" ]; then find "$work/data" -mindepth 1 -maxdepth 1 ! -name raster-cache -exec rm -rf {} +; fi
  out=""
  if [ -n "$shots" ]; then out="$shots/$run"; mkdir -p "$out"; fi
  "$build/tools/rillmark-levels" solve 1 | "$build/benchmarks/session_script" $out > "$work/session.txt"
  # No vsync: the times are the work of each frame, not the wait for the display.
  SDL_RENDER_DRIVER=software SDL_RENDER_VSYNC=0 SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-disk}" SDL_DISKAUDIOFILE=/dev/null \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    "$binary" --data-dir "$work/data" --script "$work/session.txt" ${times[@]+"${times[@]}" "$work/$run.txt"} \
    > "$work/$run.log" 2>&1
  if ((${#times[@]})); then report "$run" "$work/$run.txt"; fi
done
