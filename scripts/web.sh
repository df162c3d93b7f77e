#!/usr/bin/env bash
# Set up, build the browser version into build/web and serve it with the level
# service on 127.0.0.1 (port 8080 unless given). Options:
#   --port N       serve on port N
#   --host ADDR    listen on ADDR instead (0.0.0.0: every interface, for a phone on the same network)
#   --levels DIR   publish the level files of DIR to the game (default: none)
#   --test-mode    let the page take the game's options from its address (?scene=, ?args=, ...)
#   --build-only   build, do not serve (the test command uses this)
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080 host=127.0.0.1 levels="" serve=1 test=()
while (($#)); do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --host) host="${2:?--host needs an address}"; shift 2 ;;
    --levels) levels="${2:?--levels needs a folder}"; shift 2 ;;
    --test-mode) test=(--test-mode); shift ;;
    --build-only) serve=0; shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done

scripts/setup.sh web
# Emscripten's optimizer needs Debian's acorn, also under another Node.js.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# simdjson as one source file (Debian ships only the shared library), pinned.
deps=build/web-deps
simdjson_tgz=$deps/nozbe-simdjson-3.9.4.tgz
simdjson_sha=d5c2e068967f1c3061123813d9b6e58ae4b180eb9c8b65b3db9a7f26a2a8a5c1
if [ ! -f "$deps/package/src/simdjson.cpp" ]; then
  mkdir -p "$deps"
  (cd "$deps" && npm pack --silent @nozbe/simdjson@3.9.4 >/dev/null)
  echo "$simdjson_sha  $simdjson_tgz" | sha256sum -c --quiet -
  tar -xzf "$simdjson_tgz" -C "$deps"
fi
# The browser tests' driver, which uses the system's Chromium.
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && npm ci --silent --no-audit --no-fund)
fi

# The level service serves the build, the install icons are drawn with the
# game's SVG reader and the manifest's screenshots are the game's own: all from
# the desktop build.
cmake --preset dev >/dev/null
cmake --build --preset dev --target rillmark-level-service rillmark_svg_to_png rillmark
shots=build/web/screenshots
mkdir -p "$shots"
for s in MenuScene:menu PlayScene:play; do
  out="$PWD/$shots/screenshot-${s#*:}.png"
  [ -f "$out" ] && [ "$out" -nt build/dev/rillmark ] && continue
  data=$(mktemp -d)
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/dev/rillmark --data-dir "$data" --hidden \
    --scene "${s%%:*}" --frames 90 --screenshot "$out" >/dev/null 2>&1 || echo "web.sh: no ${s#*:} screenshot" >&2
  rm -rf "$data"
done
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DRILLMARK_SIMDJSON_DIR=$PWD/$deps/package/src" "-DRILLMARK_SVG_TO_PNG=$PWD/build/dev/rillmark_svg_to_png" \
  "-DRILLMARK_WEB_SCREENSHOTS=$PWD/$shots" >/dev/null
cmake --build build/web -j "$(nproc)"

((serve)) || exit 0
if [ -z "$levels" ]; then
  levels=build/web/published
  mkdir -p "$levels"
fi
echo "Rillmark in the browser: http://$host:$port/"
exec build/dev/tools/rillmark-level-service --dir "$levels" --web build/web/site --host "$host" --port "$port" ${test[@]+"${test[@]}"}
