#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice: the normal
# build, and a build with AddressSanitizer and UBSan. Warnings are errors. The fuzz targets
# are built with clang and run over their stored corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)

# run_suite DIR CTEST_ARGUMENTS CMAKE_ARGUMENTS...
run_suite() {
  local dir=$1 ctest_arguments=$2; shift 2
  cmake -S . -B "$dir" -DDUPLORA_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300 $ctest_arguments)
}

echo "== normal build"
run_suite build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUPLORA_BENCH=ON
echo "== AddressSanitizer and UBSan build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan "-LE scale" -DCMAKE_BUILD_TYPE=Debug -DDUPLORA_SANITIZE=ON

if compgen -G "fuzz/*Fuzz.cpp" >/dev/null; then
  echo "== fuzz targets over their corpora"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DDUPLORA_WERROR=ON -DDUPLORA_TESTS=OFF \
    -DDUPLORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
  cmake --build build-fuzz -j "$jobs"
  for source in fuzz/*Fuzz.cpp; do
    name=$(basename "$source" .cpp)
    corpus=fuzz/corpus/$name
    [ -d "$corpus" ] || continue
    ./build-fuzz/fuzz/"$name" -runs=0 "$corpus"
  done
fi
