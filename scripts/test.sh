#!/usr/bin/env bash
# Set up, build and run every test: the optimised build, then the sanitizer build,
# then each fuzz target for about 10 seconds on its shipped corpus, then the
# browser build and its tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc)
# The machine is reused between runs: ccache keeps the compiles of the last one,
# also from another clone (paths are taken relative to the checkout).
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
for preset in dev asan; do
  echo "== $preset build"
  cmake --preset "$preset" -DRILLMARK_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
echo "== fuzz targets"
scripts/fuzz.sh 10
echo "== web build"
scripts/web.sh --build-only
echo "== web tests"
node --test tests/web/browser.test.mjs
