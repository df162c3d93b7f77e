#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for tests and benchmarks, from Debian's
# packages: its data and its socket in DIR, no TCP port, run by an unprivileged
# user (PostgreSQL refuses root).
#
#   scripts/pg_cluster.sh start DIR [--fast]   # prints the connection address
#   scripts/pg_cluster.sh stop DIR             # stops it and removes DIR
#
# --fast turns fsync off: for tests, where a lost machine loses nothing of worth.
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop DIR [--fast]" >&2
  exit 2
fi
owner=()
if [ "$(id -u)" -eq 0 ]; then owner=(runuser -u nobody --); fi

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 ||
      "${owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$cmd" in
  start)
    stop  # a cluster left by a run that was cut short
    mkdir -p "$dir"
    chmod 700 "$dir"
    if ((${#owner[@]})); then chown nobody "$dir"; fi
    "${owner[@]}" "$bin/initdb" -D "$dir/data" -U rillmark -A trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2
      exit 1
    }
    opts="-k $dir -c listen_addresses= -c max_connections=300 -c shared_buffers=128MB"
    if [[ "${3:-}" == --fast ]]; then opts+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"; fi
    "${owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$opts" start >/dev/null || {
      cat "$dir/server.log" >&2
      exit 1
    }
    echo "postgresql:///postgres?host=$dir&user=rillmark"
    ;;
  stop) stop ;;
  *)
    echo "usage: $0 start|stop DIR [--fast]" >&2
    exit 2
    ;;
esac
