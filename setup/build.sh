#!/usr/bin/env bash
# Builds the program, its ROM, picture and manual page and the tests in
# build/: configured once (Release), then only what changed is rebuilt.
# JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "${JOBS:-$(nproc)}"
