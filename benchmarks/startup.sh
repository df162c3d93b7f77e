#!/usr/bin/env bash
# Rillmark against the puzzle games a player would pick instead, each started in
# turn in a real window under one Xvfb, as on a desktop: a client (xprop) holds
# the display open for the whole run, so the X server never resets between
# starts and what a toolkit keeps on the root window stays there.
#
# Starts: in every round each program is started twice, a first start (the
# game with a fresh data and cache folder) and a later start (the same folders
# again). For each: exec to the first painted frame, exec to the first complete
# frame (see paint_probe), peak resident memory. Net (sgt-puzzles) keeps
# nothing between starts, so its two starts differ only in order.
# Idle: one later start of each screen held for --idle seconds after it has
# settled (the garden after 5 s without input): CPU, frames drawn, peak memory.
# Medians over the rounds, and ratios to Net and to sdl_floor (an SDL window
# with a picture and nothing else).
#   benchmarks/startup.sh [--runs N] [--idle S] [--idle-runs K] [--binary PATH] [--old PATH] [--no-peers] [--knetwalk]
# --old PATH also runs an earlier build of the game in turn with the others.
# Needs scripts/setup.sh benchmarks (Xvfb, xprop, the peers, the probe's X libraries).
set -euo pipefail
# A desktop has a session bus; KNetWalk will not start without one.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session > /dev/null; then
  exec dbus-run-session -- "$0" "$@"
fi
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/dev"
binary="$build/rillmark"
probe="$build/benchmarks/paint_probe"
floor="$build/benchmarks/sdl_floor"
runs=5
idle=20
idle_runs=1
peers=1
knetwalk=0
old=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --idle-runs) idle_runs="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --old) old="$2"; shift 2 ;;
    --no-peers) peers=0; shift ;;
    --knetwalk) knetwalk=1; shift ;;
    *) echo "usage: $0 [--runs N] [--idle S] [--idle-runs K] [--binary PATH] [--old PATH] [--no-peers] [--knetwalk]" >&2
       exit 2 ;;
  esac
done
[ -x "$probe" ] || { echo "no $probe: run scripts/setup.sh benchmarks, then build" >&2; exit 2; }
command -v xprop > /dev/null || { echo "no xprop: run scripts/setup.sh benchmarks" >&2; exit 2; }

work="$(mktemp -d)"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -br > "$work/xvfb.log" 2>&1 &
xvfb=$!
holder=""
trap '[ -n "$holder" ] && kill $holder 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
# The desktop's other clients: while one is connected the server keeps its state.
xprop -root -spy > /dev/null 2>&1 &
holder=$!
echo "display $DISPLAY held open by xprop -root -spy (pid $holder) for the whole run" >&2
# There is no sound card here: the game's sound goes to SDL's file driver, so
# that its music and effects still load and play.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-disk}" SDL_DISKAUDIOFILE=/dev/null

# A player who has seen the intro: the game opens on the menu. $1: folder,
# with the pictures' cache folder of its own, not the machine's.
fresh() {
  rm -rf "$1"
  mkdir -p "$1/data" "$1/cache"
  printf '{\n"intro": {"i": 1}\n}\n' > "$1/data/prefs.json"
}

declare -A cmd game
names=(menu play)
cmd[menu]="$binary"; cmd[play]="$binary --scene PlayScene"; game[menu]=1; game[play]=1
if [ -n "$old" ]; then
  names+=(old-menu old-play)
  cmd[old-menu]="$old"; cmd[old-play]="$old --scene PlayScene"; game[old-menu]=1; game[old-play]=1
fi
[ -x "$floor" ] && { names+=(floor); cmd[floor]="$floor"; }
if ((peers)); then
  if [ -x /usr/games/sgt-net ]; then names+=(net); cmd[net]=/usr/games/sgt-net; fi
  if ((knetwalk)) && [ -x /usr/games/knetwalk ]; then names+=(knetwalk); cmd[knetwalk]=/usr/games/knetwalk; fi
fi

# One start of a program: $1 name, $2 its folder, then the probe's options.
start() {
  local n="$1" dir="$2"
  shift 2
  if [ -n "${game[$n]:-}" ]; then
    # Its own folders, so that no build reads what another left there.
    RILLMARK_CACHE_DIR="$dir/cache" XDG_CACHE_HOME="$dir/cache" "$probe" "$@" -- ${cmd[$n]} --data-dir "$dir/data" \
      2> /dev/null || true
  else
    "$probe" "$@" -- ${cmd[$n]} 2> /dev/null || true
  fi
}

# One start of each that is not counted: files in the page cache, and what a
# desktop's toolkits do once per display done.
for n in "${names[@]}"; do fresh "$work/$n"; start "$n" "$work/$n" --settle 0 --idle 0.5 > /dev/null; done

for r in $(seq "$runs"); do
  for n in "${names[@]}"; do
    fresh "$work/$n"
    for kind in first later; do
      line="$(start "$n" "$work/$n" --settle 1.5 --idle 0)"
      echo "$n-$kind $line" >> "$work/results"
      echo "round $r $n $kind: $line" >&2
    done
  done
done

idle_names=()
for n in "${names[@]}"; do
  case "$n" in floor | knetwalk) continue ;; esac
  idle_names+=("$n")
  if [ -n "${game[$n]:-}" ] && [[ "$n" == *menu ]]; then
    g="${n%menu}garden"; idle_names+=("$g"); game[$g]=1; cmd[$g]="${cmd[$n]} --scene GardenScene"
  fi
done
for r in $(seq "$idle_runs"); do
  for n in "${idle_names[@]}"; do
    settle=1.5
    [[ "$n" == *garden ]] && settle=5
    dir="$work/$n"
    [[ "$n" == *garden ]] && dir="$work/${n%garden}menu"
    line="$(start "$n" "$dir" --settle "$settle" --idle "$idle")"
    echo "$n-idle $line" >> "$work/results"
    echo "idle $r $n: $line" >&2
  done
done

median() {  # name (a regular expression) field
  awk -v n="^($1)\$" -v f="$2" '$1 ~ n { for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == f) print kv[2] } }' \
    "$work/results" | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0 && a + 0 > 0) printf "%.2f", a / b; else printf "-" }'; }
mib() { awk -v k="$1" 'BEGIN { if (k + 0 > 0) printf "%.1f", k / 1024; else printf "-" }'; }

echo "starts: medians of $runs rounds, ms from exec (first = empty data and cache folders, later = the same again)"
printf '%-10s %11s %14s %11s %14s %9s %9s\n' program first_paint first_complete later_paint later_complete peak_MiB blank_ms
for n in "${names[@]}"; do
  printf '%-10s %11s %14s %11s %14s %9s %9s\n' "$n" "$(median "$n-first" paint_ms)" "$(median "$n-first" complete_ms)" \
    "$(median "$n-later" paint_ms)" "$(median "$n-later" complete_ms)" "$(mib "$(median "$n-later" peak_kib)")" \
    "$(median "$n-later" blank_ms)"
done
# The references keep nothing between starts: all their starts count.
for ref in net floor; do
  [[ " ${names[*]} " == *" $ref "* ]] || continue
  base="$(median "$ref-first|$ref-later" paint_ms)"
  for n in "${names[@]}"; do
    [ -n "${game[$n]:-}" ] || continue
    printf 'ratio %s/%s (its first paint, %s ms) first paint: first %s later %s; complete frame: first %s later %s; peak memory %s\n' "$n" "$ref" "$base" \
      "$(ratio "$(median "$n-first" paint_ms)" "$base")" "$(ratio "$(median "$n-later" paint_ms)" "$base")" \
      "$(ratio "$(median "$n-first" complete_ms)" "$base")" "$(ratio "$(median "$n-later" complete_ms)" "$base")" \
      "$(ratio "$(median "$n-later" peak_kib)" "$(median "$ref-first|$ref-later" peak_kib)")"
  done
done
echo
echo "idle: ${idle} s after settling (garden: 5 s without input), medians of $idle_runs"
printf '%-12s %10s %12s %9s %3s\n' program idle_cpu% idle_frames peak_MiB gl
for n in "${idle_names[@]}"; do
  printf '%-12s %10s %12s %9s %3s\n' "$n" "$(median "$n-idle" idle_cpu)" "$(median "$n-idle" idle_damage)" \
    "$(mib "$(median "$n-idle" peak_kib)")" "$(median "$n-idle" gl)"
done
