#!/usr/bin/env bash
# Installs what is missing, builds duplora and starts it in this terminal, in the folder the
# caller stands in, so that file names are taken from there and recovery files land there;
# arguments go to duplora (a file to start with, --help). Only the program is built (the tools
# and the tests are built by scripts/test.sh or cmake --build build), and only what changed:
# a second run starts at once. DUPLORA_BUILD_DIR names another build folder (build by default).
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
build=${DUPLORA_BUILD_DIR:-$checkout/build}
"$checkout"/scripts/install-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$checkout" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target duplora -j "$(nproc)"
exec "$build"/duplora "$@"
