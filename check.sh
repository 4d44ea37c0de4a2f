#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. JOBS sets the
# number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
setup/packages.sh build test
setup/build.sh
ctest --test-dir build --output-on-failure -j "${JOBS:-$(nproc)}"
