#!/usr/bin/env bash
# Synthesises the game's sounds with sox into content/sounds (or the folder given):
# the effect clips as 16-bit WAV and the looping garden music as OGG Vorbis, all
# mono at 22050 Hz, peaks at -3 dBFS.
#
# Pitches are semitones from A4 (sox's %N), so %3 is C5 and %-9 is C4.
# Run: tools/art/make_sounds.sh [output-dir]
set -euo pipefail

OUT=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/content/sounds"}
RATE=22050
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$OUT"
# Scratch files are float, so that nothing clips while layers are summed.
SCRATCH=(-r "$RATE" -c 1 -e floating-point -b 32)

# kal FILE START LEN PITCH VOL: a kalimba-like note (fundamental, octave, twelfth)
# that starts START seconds into its file and rings for LEN.
kal() {
  local out=$1 start=$2 len=$3 p=$4 vol=$5
  sox -n "${SCRATCH[@]}" "$out" synth "$len" sine "%$p" sine mix "%$((p + 12))" sine mix "%$((p + 19))" \
    fade l 0.006 "$len" "$(echo "$len - 0.006" | bc -l)" vol "$vol" pad "$start"
}

# pad FILE START LEN PITCH VOL: a soft sustained tone with a slow swell.
padtone() {
  local out=$1 start=$2 len=$3 p=$4 vol=$5
  local in out_len
  in=$(echo "if ($len * 0.3 < 0.7) $len * 0.3 else 0.7" | bc -l)
  out_len=$(echo "if ($len * 0.6 < 1.1) $len * 0.6 else 1.1" | bc -l)
  sox -n "${SCRATCH[@]}" "$out" synth "$len" triangle "%$p" sine mix "%$((p + 12))" \
    lowpass 1400 fade h "$in" "$len" "$out_len" vol "$vol" pad "$start"
}

# mixall OUT FILE...: sums the files at full level (sox -m would scale them down).
mixall() {
  local out=$1
  shift
  local args=()
  for f in "$@"; do args+=(-v 1 "$f"); done
  if (($# == 1)); then cp "$1" "$out"; else sox -m "${args[@]}" "${SCRATCH[@]}" "$out"; fi
}

# finish IN NAME EXT [sox output options...]: normalise to -3 dB and write.
finish() {
  local in=$1 name=$2 ext=$3
  shift 3
  sox "$in" -r "$RATE" -c 1 "$@" "$OUT/$name.$ext" gain -n -3
}

# ---- click: a light wooden tap
sox -n "${SCRATCH[@]}" "$T/c1.wav" synth 0.09 sine 1250 sine mix 2500 fade l 0.001 0.09 0.085
sox -n "${SCRATCH[@]}" "$T/c2.wav" synth 0.02 pinknoise highpass 3000 fade l 0.0005 0.02 0.018 vol 0.35
mixall "$T/click.wav" "$T/c1.wav" "$T/c2.wav"
sox "$T/click.wav" "${SCRATCH[@]}" "$T/click_r.wav" reverb 20 50 30 pad 0 0.06
finish "$T/click_r.wav" click wav -b 16

# ---- tile-turn: a short swish and the knock of the tile settling
sox -n "${SCRATCH[@]}" "$T/t1.wav" synth 0.32 pinknoise sinc 900-4200 fade h 0.12 0.32 0.2 vol 0.5
sox -n "${SCRATCH[@]}" "$T/t2.wav" synth 0.08 sine 420 sine mix 840 fade l 0.002 0.08 0.075 vol 0.9 pad 0.24
sox -n "${SCRATCH[@]}" "$T/t3.wav" synth 0.05 sine 980 fade l 0.001 0.05 0.048 vol 0.3 pad 0.245
mixall "$T/turn.wav" "$T/t1.wav" "$T/t2.wav" "$T/t3.wav"
sox "$T/turn.wav" "${SCRATCH[@]}" "$T/turn_r.wav" reverb 25 50 40 pad 0 0.1
finish "$T/turn_r.wav" tile-turn wav -b 16

# ---- water-flow: a running rill with bubbles, about 3 s
sox -n "${SCRATCH[@]}" "$T/w1.wav" synth 3 brownnoise lowpass 700 tremolo 3.1 35 vol 0.3
sox -n "${SCRATCH[@]}" "$T/w2.wav" synth 3 pinknoise sinc 1800-5200 tremolo 7.3 60 vol 0.04
bubbles=("$T/w1.wav" "$T/w2.wav")
k=0
for at in 0.12 0.31 0.44 0.63 0.85 0.97 1.18 1.36 1.52 1.71 1.9 2.02 2.23 2.41 2.58; do
  lo=$((380 + (k * 137) % 420))
  sox -n "${SCRATCH[@]}" "$T/b$k.wav" synth 0.05 sine "$lo-$((lo * 2 + 150))" fade q 0.005 0.05 0.03 \
    vol 0.3 pad "$at"
  bubbles+=("$T/b$k.wav")
  k=$((k + 1))
done
mixall "$T/water.wav" "${bubbles[@]}"
sox "$T/water.wav" "${SCRATCH[@]}" "$T/water_r.wav" reverb 40 60 60 fade q 0.25 3 0.9
finish "$T/water_r.wav" water-flow wav -b 16

# ---- star: a bright double chime
kal "$T/s1.wav" 0 0.7 27 0.7
kal "$T/s2.wav" 0.07 0.7 34 0.5
sox -n "${SCRATCH[@]}" "$T/s3.wav" synth 0.25 sine 5200-6400 fade l 0.002 0.25 0.24 vol 0.06 pad 0.02
mixall "$T/star.wav" "$T/s1.wav" "$T/s2.wav" "$T/s3.wav"
sox "$T/star.wav" "${SCRATCH[@]}" "$T/star_r.wav" reverb 50 40 60 pad 0 0.3
finish "$T/star_r.wav" star wav -b 16

# ---- win: a rising arpeggio that lands on a chord
win=()
i=0
for p in 3 7 10 15; do
  kal "$T/a$i.wav" "$(echo "$i * 0.12" | bc -l)" 0.9 "$p" 0.6
  win+=("$T/a$i.wav")
  i=$((i + 1))
done
for p in 15 19 22; do
  kal "$T/a$i.wav" 0.5 1.3 "$p" 0.45
  win+=("$T/a$i.wav")
  i=$((i + 1))
done
padtone "$T/apad.wav" 0.45 1.4 -9 0.25
win+=("$T/apad.wav")
mixall "$T/win.wav" "${win[@]}"
sox "$T/win.wav" "${SCRATCH[@]}" "$T/win_r.wav" reverb 55 45 70 pad 0 0.4
finish "$T/win_r.wav" win wav -b 16

# ---- game-over: a soft falling phrase
lose=()
i=0
for p in -2 -6 -9; do
  sox -n "${SCRATCH[@]}" "$T/g$i.wav" synth 0.6 triangle "%$p" sine mix "%$((p - 12))" lowpass 1800 \
    fade h 0.02 0.6 0.45 vol 0.6 pad "$(echo "$i * 0.28" | bc -l)"
  lose+=("$T/g$i.wav")
  i=$((i + 1))
done
sox -n "${SCRATCH[@]}" "$T/g3.wav" synth 0.9 triangle 247-220 lowpass 1400 fade h 0.03 0.9 0.7 vol 0.55 pad 0.84
lose+=("$T/g3.wav")
mixall "$T/lose.wav" "${lose[@]}"
sox "$T/lose.wav" "${SCRATCH[@]}" "$T/lose_r.wav" reverb 50 60 60 pad 0 0.3
finish "$T/lose_r.wav" game-over wav -b 16

# ---- music: 16 bars of 2.4 s over C Am F G / C Em F G / Am F C G / F G C G.
# Rendered twice in a row and cut from the middle, so that the reverb tail of
# the end runs on into the start and the loop has no seam.
BEAT=0.6
BAR=2.4
LOOP=38.4
# Chords as pad pitches and bass roots (root, fifth).
chords=("-9 -5 -2" "-12 -9 -5" "-16 -12 -9" "-14 -10 -7"
        "-9 -5 -2" "-17 -14 -10" "-16 -12 -9" "-14 -10 -7"
        "-12 -9 -5" "-16 -12 -9" "-9 -5 -2" "-14 -10 -7"
        "-16 -12 -9" "-14 -10 -7" "-9 -5 -2" "-14 -10 -7")
bass=("-21 -26" "-24 -17" "-28 -21" "-26 -19"
      "-21 -26" "-29 -22" "-28 -21" "-26 -19"
      "-24 -17" "-28 -21" "-21 -26" "-26 -19"
      "-28 -21" "-26 -19" "-21 -26" "-26 -19")
# Melody per bar: pitch:beats, in order; "r" rests.
melody=("7:1 10:1 12:2" "10:1 7:1 3:2" "5:1 7:1 10:1 7:1" "5:3 r:1"
        "7:1 10:1 12:1 15:1" "10:2 7:2" "12:1 10:1 7:1 5:1" "5:1 7:1 5:2"
        "15:1 12:1 7:2" "12:1 10:1 8:1 12:1" "10:2 7:1 3:1" "5:2 -2:2"
        "12:1 15:1 12:1 10:1" "10:1 5:1 2:1 5:1" "7:2 3:2" "5:1 7:1 10:2")
# A few bird calls: bar, beat offset, start and end frequency.
birds=("2 1.5 3100 4300" "6 3.2 3600 2900" "10 0.7 3300 4600" "13 2.6 2900 3900")

parts=()
n=0
for copy in 0 1; do
  for b in $(seq 0 15); do
    t0=$(echo "$copy * $LOOP + $b * $BAR" | bc -l)
    for p in ${chords[$b]}; do
      padtone "$T/m$n.wav" "$t0" 3.4 "$p" 0.08
      parts+=("$T/m$n.wav")
      n=$((n + 1))
    done
    read -r root fifth <<< "${bass[$b]}"
    kal "$T/m$n.wav" "$t0" 1.6 "$root" 0.32
    parts+=("$T/m$n.wav")
    n=$((n + 1))
    kal "$T/m$n.wav" "$(echo "$t0 + 2 * $BEAT" | bc -l)" 1.4 "$fifth" 0.24
    parts+=("$T/m$n.wav")
    n=$((n + 1))
    beat=0
    for note in ${melody[$b]}; do
      pitch=${note%%:*}
      beats=${note##*:}
      if [[ $pitch != r ]]; then
        at=$(echo "$t0 + $beat * $BEAT" | bc -l)
        ring=$(echo "$beats * $BEAT + 0.9" | bc -l)
        kal "$T/m$n.wav" "$at" "$ring" "$pitch" 0.42
        parts+=("$T/m$n.wav")
        n=$((n + 1))
        # a quiet echo an octave up, half a beat later
        kal "$T/m$n.wav" "$(echo "$at + $BEAT / 2" | bc -l)" 0.8 "$((pitch + 12))" 0.07
        parts+=("$T/m$n.wav")
        n=$((n + 1))
      fi
      beat=$(echo "$beat + $beats" | bc -l)
    done
  done
  for bird in "${birds[@]}"; do
    read -r bb off f1 f2 <<< "$bird"
    at=$(echo "$copy * $LOOP + $bb * $BAR + $off * $BEAT" | bc -l)
    for k in 0 1 2; do
      sox -n "${SCRATCH[@]}" "$T/m$n.wav" synth 0.07 sine "$f1-$f2" fade q 0.01 0.07 0.04 vol 0.05 \
        pad "$(echo "$at + $k * 0.11" | bc -l)"
      parts+=("$T/m$n.wav")
      n=$((n + 1))
    done
  done
done
mixall "$T/music2.wav" "${parts[@]}"
sox "$T/music2.wav" "${SCRATCH[@]}" "$T/music_r.wav" reverb 60 50 80 highpass 60
sox "$T/music_r.wav" "${SCRATCH[@]}" "$T/music.wav" trim "$LOOP" "$LOOP"
finish "$T/music.wav" music ogg -C 4

ls -l "$OUT"
