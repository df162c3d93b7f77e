#!/usr/bin/env bash
# Builds the fuzz targets (clang + libFuzzer, with ASan and UBSan) and runs each
# on its shipped corpus.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    default: 10 seconds, every target
# New inputs the fuzzer finds go to build/fuzz/corpus/TARGET, never into the
# shipped corpus; a crash is saved as build/fuzz/crash-TARGET-* and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(fuzz_json fuzz_prefs fuzz_level fuzz_service fuzz_script); fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
run() {
  local t=$1 work=build/fuzz/corpus/$1 log=build/fuzz/$1.log
  mkdir -p "$work"
  if ! build/fuzz/tests/fuzz/$t -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/crash-$t-" "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $t failed; the input is in build/fuzz/crash-$t-*" >&2
    return 1
  fi
  echo "fuzz: $t $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
}
# Two at a time: each fuzzer is one process on one core, and CI has two.
failed=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for t in "${targets[@]:i:2}"; do run "$t" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
done
exit $failed
