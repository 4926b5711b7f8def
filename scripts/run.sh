#!/usr/bin/env bash
# Installs what is missing, builds, and runs the engine. Extra arguments go to
# the engine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "${BUILD_DIR:-$top/build}/ostrel" "$@"
