#!/usr/bin/env bash
# Where clang 14 is missing, the clang check says so in one line, with the way to install it,
# and fails.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/compile_commands.json" <<JSON
[{"directory": "$tmp", "command": "g++ -c -o a.o a.cpp", "file": "$tmp/a.cpp"}]
JSON
# PATH holds python3 alone.
mkdir "$tmp/bin"
ln -s "$(python3 -c "import sys; print(sys.executable)")" "$tmp/bin/python3"
PATH=$tmp/bin "$tmp/bin/python3" "$here/scripts/clang_syntax.py" "$tmp" 1 >"$tmp/out" 2>&1
status=$?
lines=$(wc -l <"$tmp/out")
if [ "$status" -eq 0 ] || [ "$lines" -ne 1 ] || ! grep -q "clang++-14" "$tmp/out" ||
   ! grep -q "apt-get install clang-14" "$tmp/out" || grep -q Traceback "$tmp/out"; then
  echo "FAIL: status $status, $lines lines:"
  cat "$tmp/out"
  exit 1
fi
echo "clang missing: $(cat "$tmp/out")"
