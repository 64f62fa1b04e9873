#!/usr/bin/env bash
# Installs what is missing, builds the project twice (plain and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both build trees. With CI set in the
# environment, warnings are errors. HEX_JOBS caps the parallel jobs (default: every core).
# Then, when clang is installed, it builds the libFuzzer targets (build-fuzz) and runs each
# for a bounded time.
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

if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DHEX_FUZZ=ON -DHEX_BENCHMARKS=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzzers
  bash tests/fuzz/run.sh build-fuzz 20 100000
else
  echo "test: clang++ is not installed, the fuzz targets are not run (scripts/setup.sh installs it)"
fi
