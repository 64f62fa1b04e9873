#!/usr/bin/env bash
# Installs what is missing, builds the project twice (plain and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both build trees. With CI set in the
# environment, warnings are errors. HEX_JOBS caps the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${HEX_JOBS:-$(nproc)}
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEX_WERROR="$werror"
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHEX_SANITIZE=ON -DHEX_BENCHMARKS=OFF -DHEX_WERROR="$werror"
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$jobs" --timeout 600)
