#!/usr/bin/env bash
# Builds rillmark-server and runs it in the foreground: on SQLite in
# build/server-data unless --database names a PostgreSQL address.
#
#   scripts/server.sh [--port N] [--database postgresql://...] [--data DIR] [other rillmark-server options]
#
# The game then needs the service address (see the README's Online section).
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
data=build/server-data
port=8780
while (($#)); do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
cmake --preset dev >/dev/null
cmake --build --preset dev --target rillmark-server -j "$(nproc)" >/dev/null
for a in "${args[@]}"; do
  if [[ "$a" == --database ]]; then exec build/dev/server/rillmark-server --port "$port" "${args[@]}"; fi
done
exec build/dev/server/rillmark-server --port "$port" --data "$data" "${args[@]}"
