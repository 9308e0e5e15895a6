#!/bin/bash
# Measures one build of the question reader on the question sets.
#   run.sh NAME SOURCE_DIR [BUILD_DIR]      e.g. run.sh main /work/wt-reader-sets
# Writes results-NAME.txt, failures-NAME-*.txt, classes-NAME.jsonl and answers-NAME.jsonl here.
# Set BASELINE=classes-main.jsonl to list what changed against an earlier run.
# Set QUESTIONS=questions-heldout.jsonl to measure the held-out set instead (made by wordings.py
# --heldout when missing; give the run its own NAME, e.g. main-heldout), and DRIVER=path to use a
# driver already built instead of building one against SOURCE_DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=${1:?name}
src=${2:?source dir}
build=${3:-$src/build}
questions=${QUESTIONS:-questions.jsonl}
cd "$here"
if [ ! -f "$questions" ]; then
  if [ "$questions" = questions-heldout.jsonl ]; then
    python3 wordings.py --heldout --package "$src/corvane/data/package.json" --out "$questions"
  else
    python3 gen.py --package "$src/corvane/data/package.json" --per 4 --out "$questions"
  fi
fi
if [ -n "${DRIVER:-}" ]; then
  drv=$DRIVER
else
  drv=$(bash build_driver.sh "$src" "$build" "$here/driver-$name")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -c "import json,sys; [print(json.loads(l)['q']) for l in open(sys.argv[1])]" "$questions" > "$work/questions.txt"
# three processes share the questions; each keeps the order of its part
split -n l/3 -d "$work/questions.txt" "$work/part-"
for p in "$work"/part-0?; do "$drv" < "$p" > "$p.out" & done
wait
cat "$work"/part-0?.out > "$work/answers.jsonl"
mv -f "$work/answers.jsonl" "answers-$name.jsonl"
python3 score.py "$questions" "answers-$name.jsonl" "$name" ${BASELINE:+--baseline "$BASELINE"}
