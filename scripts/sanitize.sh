#!/usr/bin/env bash
# Builds the project with clang and runs the whole test suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan, the block cache off so that every freed block stays
# poisoned), again with the block cache kept and checked (build-blocks: cached blocks and the
# bytes past a block's asked size poisoned, a block given back twice or to a larger class
# stops the run), then the tests that start threads under ThreadSanitizer (build-tsan).
# The first two run the fuzz targets' replays too (they are ctest tests). Warnings are errors in
# every build. For before a large change lands; CI runs scripts/test.sh.
# Usage: bash scripts/sanitize.sh [asan|blocks|tsan]... (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang-14 libclang-rt-14-dev llvm-14

jobs=${JOBS:-$(nproc)}
modes=("$@")
[ ${#modes[@]} -eq 0 ] && modes=(asan blocks tsan)
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14 TSAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp

configure() {  # build folder, options...
  local build=$1
  shift
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELQOR_BENCH=OFF \
    -DVELQOR_WERROR=ON "$@" ${CMAKE_EXTRA:-}
  cmake --build "$build" -j"$jobs"
}

for mode in "${modes[@]}"; do
  case $mode in
    asan)
      configure build-asan -DVELQOR_SANITIZE=ON
      ctest --test-dir build-asan -j"$jobs" --output-on-failure
      ;;
    blocks)
      configure build-blocks -DVELQOR_CHECKED_BLOCKS=ON
      ctest --test-dir build-blocks -j"$jobs" --output-on-failure
      ;;
    tsan)
      configure build-tsan -DVELQOR_TSAN=ON
      # The tests whose bodies start threads, and every test named for threads.
      threaded=$(perl -ne 'if (/^TEST(?:_F)?\((\w+),\s*(\w+)\)/) { $cur = "$1.$2" }
                           if ($cur && /std::thread|start_thread|StackThread|std::async|std::jthread/) {
                             print "$cur\n"; $cur = "" }' $(find qz-engine/tests corvane/tests desktop/tests -name '*.cpp') |
                 paste -sd'|')
      ctest --test-dir build-tsan -j"$jobs" --output-on-failure -R "^(${threaded})\$|Thread"
      ;;
    *) echo "unknown mode $mode (asan, blocks or tsan)" >&2; exit 2 ;;
  esac
done
