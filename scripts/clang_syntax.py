#!/usr/bin/env python3
"""Checks that every source of a build compiles with clang 14 too, warnings counted as errors.

Reads the build's compile_commands.json (made by g++'s configure) and runs each command again
with clang and -fsyntax-only, in parallel: clang's front end judges everything g++ accepts and
clang 14 does not (parenthesised aggregate initialisation, for one) at a fraction of a build's
time. Exits 1 and shows clang's words for every source that fails.
Usage: python3 scripts/clang_syntax.py <build folder> [jobs]
"""
import json
import os
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

CLANG = {"c": "clang-14", "c++": "clang++-14"}
# g++'s own warning switches, which clang would report as unknown.
GCC_ONLY = {"-Wno-restrict", "-Wno-maybe-uninitialized"}
# Outputs and dependency files: nothing is written.
WITH_ARGUMENT = {"-o", "-MF", "-MT", "-MQ"}
ALONE = {"-c", "-MD", "-MMD"}


def clang_command(entry):
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    # A launcher (ccache) may stand before the compiler.
    while words and os.path.basename(words[0]) in ("ccache", "sccache"):
        words.pop(0)
    source = entry["file"]
    kind = "c" if source.endswith(".c") else "c++"
    out = [CLANG[kind]]
    skip = False
    for w in words[1:]:
        if skip:
            skip = False
        elif w in WITH_ARGUMENT:
            skip = True
        elif w in ALONE or w in GCC_ONLY or w == source:
            pass
        else:
            out.append(w)
    return out + ["-fsyntax-only", "-Werror", source]


def check(entry):
    command = clang_command(entry)
    run = subprocess.run(command, cwd=entry["directory"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    return entry["file"], run.returncode, run.stdout


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    # A source built into several targets with the same flags is judged once.
    seen, unique = set(), []
    for e in entries:
        key = tuple(clang_command(e))
        if key not in seen:
            seen.add(key)
            unique.append(e)
    missing = sorted({clang_command(e)[0] for e in unique if not shutil.which(clang_command(e)[0])})
    if missing:
        print(f"clang syntax check: {' and '.join(missing)} not found: install clang 14 with "
              "`apt-get install clang-14` as root, or run `bash scripts/setup.sh`")
        sys.exit(1)
    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, status, text in pool.map(check, unique):
            if status != 0 or text.strip():
                failed.append(source)
                print(f"clang 14 does not accept {source}:\n{text}", flush=True)
    if failed:
        print(f"clang syntax check: {len(failed)} of {len(unique)} sources fail with clang 14")
        sys.exit(1)
    print(f"clang syntax check: all {len(unique)} sources compile with clang 14")


if __name__ == "__main__":
    main()
