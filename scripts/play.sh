#!/usr/bin/env bash
# Set up, build and start the game. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
exec build/dev/rillmark "$@"
