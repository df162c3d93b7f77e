#!/usr/bin/env bash
# Rillmark against the puzzle games a player would pick instead, each started in
# turn in a real window under one Xvfb: median time from exec to the first
# painted frame, idle CPU (% of one core over the idle period after it) and peak
# resident memory. Net (sgt-puzzles) is the reference for the ratios.
#   benchmarks/startup.sh [--runs N] [--idle S] [--binary PATH] [--old PATH] [--no-peers]
# --old PATH also runs an earlier build of the game in turn with the others.
# Needs scripts/setup.sh benchmarks (Xvfb, the peers, the probe's X libraries).
set -euo pipefail
# A desktop has a session bus; KNetWalk will not start without one.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session > /dev/null; then
  exec dbus-run-session -- "$0" "$@"
fi
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/dev"
binary="$build/rillmark"
probe="$build/benchmarks/paint_probe"
runs=5
idle=10
peers=1
old=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --old) old="$2"; shift 2 ;;
    --no-peers) peers=0; shift ;;
    *) echo "usage: $0 [--runs N] [--idle S] [--binary PATH] [--old PATH] [--no-peers]" >&2; exit 2 ;;
  esac
done
[ -x "$probe" ] || { echo "no $probe: run scripts/setup.sh benchmarks, then build" >&2; exit 2; }

work="$(mktemp -d)"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -br > "$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
# There is no sound card here: the game's sound goes to SDL's file driver, so
# that its music and effects still load and play.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-disk}" SDL_DISKAUDIOFILE=/dev/null

# A player who has seen the intro: the game opens on the menu. Its pictures are
# kept in a cache folder of the run's own, not the machine's.
data="$work/data"
mkdir -p "$data"
export RILLMARK_CACHE_DIR="$work/cache"
printf '{\n"intro": {"i": 1}\n}\n' > "$data/prefs.json"

declare -A cmd
names=(menu play)
cmd[menu]="$binary --data-dir $data"
cmd[play]="$binary --data-dir $data --scene PlayScene"
if [ -n "$old" ]; then
  # Its own data folder, so neither build reads what the other left there.
  mkdir -p "$work/old-data"
  cp "$data/prefs.json" "$work/old-data/"
  names+=(old-menu old-play)
  cmd[old-menu]="$old --data-dir $work/old-data"
  cmd[old-play]="$old --data-dir $work/old-data --scene PlayScene"
fi
if ((peers)); then
  if [ -x /usr/games/sgt-net ]; then names+=(net); cmd[net]=/usr/games/sgt-net; fi
  if [ -x /usr/games/knetwalk ]; then names+=(knetwalk); cmd[knetwalk]=/usr/games/knetwalk; fi
fi

# One start of each that is not counted: files in the page cache, first-start work done.
for n in "${names[@]}"; do "$probe" --settle 0 --idle 0.5 -- ${cmd[$n]} > /dev/null 2>&1 || true; done

for r in $(seq "$runs"); do
  for n in "${names[@]}"; do
    line="$("$probe" --idle "$idle" -- ${cmd[$n]} 2>/dev/null || true)"
    echo "$n $line" >> "$work/results"
    echo "run $r $n $line" >&2
  done
done

median() {  # name field
  awk -v n="$1" -v f="$2" '$1 == n { for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == f) print kv[2] } }' \
    "$work/results" | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-10s %9s %9s %9s %10s %11s %8s %3s\n' program map_ms paint_ms blank_ms idle_cpu% idle_frames peak_MiB gl
for n in "${names[@]}"; do
  peak="$(median "$n" peak_kib)"
  printf '%-10s %9s %9s %9s %10s %11s %8.1f %3s\n' "$n" "$(median "$n" map_ms)" "$(median "$n" paint_ms)" \
    "$(median "$n" blank_ms)" "$(median "$n" idle_cpu)" "$(median "$n" idle_damage)" "$(echo "$peak / 1024" | bc -l)" \
    "$(median "$n" gl)"
done
if [[ " ${names[*]} " == *" net "* ]]; then
  for n in "${names[@]}"; do
    case "$n" in net | knetwalk) continue ;; esac
    printf 'ratio %s/net: first paint %.2f, peak memory %.2f\n' "$n" \
      "$(echo "$(median "$n" paint_ms) / $(median net paint_ms)" | bc -l)" \
      "$(echo "$(median "$n" peak_kib) / $(median net peak_kib)" | bc -l)"
  done
fi
