#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# RelWithDebInfo in build/, as scripts/run.sh, so that each reuses the other's work; another
# type gets a folder of its own unless BUILD_DIR names one.
type=${BUILD_TYPE:-RelWithDebInfo}
if [ "$type" = RelWithDebInfo ]; then build=${BUILD_DIR:-build}; else build=${BUILD_DIR:-build-${type,,}}; fi
bash scripts/check_build_dir.sh "$build" "bash scripts/test.sh"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$type" ${CMAKE_EXTRA:-}
cmake --build "$build" -j"$(nproc)"
# Every source must compile with clang 14 as well (it lacks some of what g++ 12 accepts); a
# clang build has just shown that itself.
if ! grep -qs 'CMAKE_CXX_COMPILER_ID "Clang"' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake; then
  python3 scripts/clang_syntax.py "$build" "$(nproc)"
fi
# Each test has its own time limit; --timeout stands for one that a later test might lack.
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --timeout 600
