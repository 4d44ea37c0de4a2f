#!/bin/sh
# Builds the site into build-web/site/: first the native build's ROM, picture
# and key table (in build/), then the calculator for the browser with the
# distribution's emscripten.
#
#   web/build.sh            then: python3 -m http.server -d build-web/site 8086
set -eu
cd "$(dirname "$0")/.."

# Emscripten's JavaScript optimiser loads the distribution's acorn parser.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Nothing is fetched or built into emscripten's cache: the build uses the
# libraries the package ships, and fails rather than download a port.
export EM_FROZEN_CACHE=1
jobs="${JOBS:-$(nproc)}"

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs" --target lorvane_rom picture

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLORVANE_NATIVE_RUN_DIR="$PWD/build/run"
cmake --build build-web -j "$jobs"
echo "site: $PWD/build-web/site"
