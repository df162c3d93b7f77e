#!/usr/bin/env bash
# The web service's figures, on loopback: verified daily submissions and board
# reads per second at 64 connections on SQLite and on PostgreSQL (a throwaway
# cluster with fsync on), each the median of --runs runs with its p99; the
# replay's cost (Google Benchmark); kill -9 under load; bad input refused.
#
#   benchmarks/server.sh [--runs N] [--seconds S] [--skip-crash]
#
# Everything is started and stopped here, in temporary folders.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
seconds=10
crash=1
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --skip-crash) crash=0; shift ;;
    *) echo "usage: $0 [--runs N] [--seconds S] [--skip-crash]" >&2; exit 2 ;;
  esac
done
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target rillmark-server server_load bench_server >/dev/null
bin=build/dev/server/rillmark-server
load=build/dev/benchmarks/server_load
work=$(mktemp -d /tmp/rillmark-server-bench.XXXXXX)
# Beside it, not in it: the cluster's unprivileged owner must reach its folder.
pgdir=$(mktemp -u /tmp/rillmark-bench-pg.XXXXXX)
server_pid=
cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  scripts/pg_cluster.sh stop "$pgdir" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

port=18790
start() {  # start ENGINE-ARGS...
  "$bin" --port "$port" --quiet --address-rate 0 --player-rate 1000/1000 "$@" >"$work/server.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    grep -q listening "$work/server.out" && return 0
    sleep 0.1
  done
  cat "$work/server.out" >&2
  exit 1
}
stop() {
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=
}

# The median rate and the median p99 of the runs' "... = 1234/s; ... p99 5.67 ..." lines.
median() {  # median FILE LABEL
  sed -nE 's/.* = ([0-9]+)\/s.*p99 ([0-9.]+).*/\1 \2/p' "$1" >"$1.pairs"
  local m
  m=$(( ($(wc -l <"$1.pairs") + 1) / 2 ))
  echo "$2: median $(cut -d' ' -f1 "$1.pairs" | sort -n | sed -n "${m}p")/s," \
    "median p99 $(cut -d' ' -f2 "$1.pairs" | sort -g | sed -n "${m}p") ms, over $(wc -l <"$1.pairs") runs"
}

engine_figures() {  # engine_figures LABEL ENGINE-ARGS...
  local label=$1
  shift
  : >"$work/submit" && : >"$work/board"
  for r in $(seq "$runs"); do
    # A fresh database each run, so every run stores new rows.
    if [[ "$label" == sqlite ]]; then rm -rf "$work/data"; start --data "$work/data"; else start "$@"; fi
    "$load" submit --port "$port" --seconds "$seconds" --players 20000 --days 7 | tee -a "$work/submit"
    "$load" board --port "$port" --seconds "$seconds" | tee -a "$work/board"
    stop
  done
  median "$work/submit" "$label daily submissions (64 connections)"
  median "$work/board" "$label daily board reads (64 connections)"
}

echo "== SQLite"
engine_figures sqlite
echo "== PostgreSQL 15 (fsync on)"
url=$(scripts/pg_cluster.sh start "$pgdir")
engine_figures postgresql --database "$url" --connections 32

# The cluster stays up for the crash check at the end.
echo "== wrk on the board (SQLite), for comparison"
rm -rf "$work/data"
start --data "$work/data"
wrk -t4 -c64 -d"${seconds}s" --latency "http://127.0.0.1:$port/v1/daily/board?date=$(date -u +%F)" | grep -E 'Requests/sec|99%'
echo "== bad input"
"$load" abuse --port "$port"
stop

echo "== replay cost"
build/dev/benchmarks/bench_server --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E 'median'

if ((crash)); then
  echo "== kill -9 under load, 20 times (SQLite)"
  "$load" crash --server "$bin" --data "$work/crash" --players 30000 --days 3 --rounds 20 | tail -1
  echo "== kill -9 under load, 20 times (PostgreSQL)"
  "$load" crash --server "$bin" --database "$url" --players 20000 --days 3 --rounds 20 | tail -1
fi
