#!/usr/bin/env bash
# Installs what is missing, builds the three programs and the manual pages, and starts
# duplora in this terminal; arguments go to duplora (a file to start with, --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
exec ./build/duplora "$@"
