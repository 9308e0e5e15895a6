#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a given time. Usage: bash scripts/fuzz.sh [seconds per target] [target...]
# Targets: json expression sympify question solve figures units regex (default: all).
# New inputs go to build-fuzz/corpus/<target>; a crash, time-out or leak leaves its input in
# build-fuzz/findings/<target>. Copy a fixed one to fuzz/reproducers/<target>/ so that the
# normal test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang-14 libclang-rt-14-dev llvm-14

seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(json expression sympify question solve figures units regex)
build=${BUILD_DIR:-build-fuzz}
jobs=${JOBS:-4}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELQOR_FUZZ=ON -DVELQOR_BENCH=OFF ${CMAKE_EXTRA:-}
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}"

# Most of a run's memory is AddressSanitizer's quarantine of freed blocks (256 MB by default,
# with its shadow); 64 MB still catches a use shortly after a free at a fraction of the peak.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/bin/llvm-symbolizer-14}
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t" findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  # The seeds and reproducers are read, never written: new inputs go to the build's corpus.
  dirs=("$corpus" "fuzz/corpus/$t")
  [ -d "fuzz/reproducers/$t" ] && dirs+=("fuzz/reproducers/$t")
  echo "== $t: $seconds s"
  rc=0
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="${TIMEOUT:-20}" -rss_limit_mb="${RSS_MB:-2048}" \
    -max_len="${MAX_LEN:-4096}" -print_final_stats=1 -dict="fuzz/$t.dict" -artifact_prefix="$findings/" \
    "${dirs[@]}" > "$build/$t.log" 2>&1 || rc=$?
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|peak_rss_mb)|^SUMMARY|Test unit written' \
    "$build/$t.log" || true
  [ $rc -eq 0 ] || { echo "$t: fuzzer stopped with status $rc (see $build/$t.log)"; status=1; }
done
exit $status
