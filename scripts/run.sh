#!/usr/bin/env bash
# Installs what is missing, builds the engine, its resource file and the
# sample data (not the tests: scripts/test.sh builds everything), and runs
# the engine. Extra arguments go to the engine; without "-iwad" it plays the
# generated sample data file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
BUILD_TARGET=ostrel_run "$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
args=("$@")
iwad=0
for a in "$@"; do
  if [ "${a,,}" = "-iwad" ]; then iwad=1; fi
done
if [ "$iwad" = 0 ]; then
  args=(-iwad "$build/ostrel-sample.wad" "${args[@]}")
fi
exec "$build/ostrel" "${args[@]}"
