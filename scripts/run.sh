#!/usr/bin/env bash
# Sets up, builds and runs the program; arguments are passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --run
# The same build folder and type as scripts/test.sh, so that each reuses the other's work.
build=${BUILD_DIR:-build}
bash scripts/check_build_dir.sh "$build" "bash scripts/run.sh"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target velqor
exec "$build/desktop/velqor" "$@"
