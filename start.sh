#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lorvane on the built-in ROM
# in its run folder, build/run. Arguments go to the program:
#
#   ./start.sh -speed 100
set -euo pipefail
cd "$(dirname "$0")"
setup/packages.sh build
setup/build.sh
cd build/run
exec ./lorvane "$@"
