#!/usr/bin/env bash
# Builds the game if needed and runs it: in a window when a display is there, headless
# otherwise. Any arguments go to the game executable (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/app/hexisland ]; then
  bash scripts/setup.sh
  echo "run: configuring the build (first run)" >&2
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
echo "run: building hexisland" >&2
cmake --build build -j "$(nproc)" --target hexisland >/dev/null
# The repository's assets unless the arguments name other ones.
for arg in "$@"; do
  case "$arg" in
    --assets|--assets=*) exec build/app/hexisland "$@" ;;
  esac
done
exec build/app/hexisland --assets assets "$@"
