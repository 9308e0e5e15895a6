#!/bin/bash
# Builds the driver against one checkout and its build folder.
#   build_driver.sh SOURCE_DIR [BUILD_DIR] [OUTPUT]
# SOURCE_DIR is a VELQOR checkout (its headers); BUILD_DIR (default SOURCE_DIR/build) must hold the
# built static libraries corvane/libcorvane.a and qz-engine/libqz_engine.a.
set -euo pipefail
src=$(cd "${1:?source dir}" && pwd)
build=${2:-$src/build}
here=$(cd "$(dirname "$0")" && pwd)
out=${3:-$here/driver-$(basename "$src")}
for lib in "$build/corvane/libcorvane.a" "$build/qz-engine/libqz_engine.a"; do
  [ -f "$lib" ] || { echo "missing $lib: build the corvane target first" >&2; exit 1; }
done
g++ -std=c++20 -O2 -Wall -Wextra -I"$src/qz-engine/include" -I"$src/corvane/include" "$here/driver.cpp" \
  "$build/corvane/libcorvane.a" "$build/qz-engine/libqz_engine.a" \
  $(pkg-config --libs gmpxx gmp libpcre2-8 icu-uc) -lmpfr -pthread -o "$out.new.$$"
# renamed into place, so that a run of the old driver goes on undisturbed
mv -f "$out.new.$$" "$out"
echo "$out"
