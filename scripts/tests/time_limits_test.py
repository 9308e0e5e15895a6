#!/usr/bin/env python3
"""Every test of the build has a time limit of its own, so that a hung test fails in minutes.

It also keeps the running suite's log whole: ctest writes Testing/Temporary/LastTest.log in the
folder it lists, even for a listing, so the list is read from a copy of the build's test files,
and a test that runs ctest on the build itself fails here.

Usage: time_limits_test.py <ctest> <build folder>
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def copy_test_files(build, to):
    """The build's CTestTestfile.cmake files in their folders; what they include is read in place."""
    for folder, dirs, files in os.walk(build):
        # The build's own Testing folder holds no test file, and the suite may be writing in it.
        dirs[:] = [d for d in dirs if not (folder == build and d == "Testing")]
        if "CTestTestfile.cmake" in files:
            target = os.path.join(to, os.path.relpath(folder, build))
            os.makedirs(target, exist_ok=True)
            shutil.copy2(os.path.join(folder, "CTestTestfile.cmake"), target)


def finished_logs(build):
    """The logs a finished ctest run leaves, each with what would show a rewrite. The running
    suite writes LastTest.log.tmp and renames it only when it ends."""
    temporary = os.path.join(build, "Testing", "Temporary")
    logs = {}
    if os.path.isdir(temporary):
        for name in os.listdir(temporary):
            if name.startswith("LastTest") and name.endswith(".log"):
                st = os.stat(os.path.join(temporary, name))
                logs[name] = (st.st_ino, st.st_size, st.st_mtime_ns)
    return logs


def runs_ctest(command, ctest):
    return any(os.path.basename(part) == "ctest" or part == ctest for part in command)


def main():
    ctest, build = sys.argv[1], os.path.abspath(sys.argv[2])
    before = finished_logs(build)
    with tempfile.TemporaryDirectory() as copy:
        copy_test_files(build, copy)
        listing = subprocess.run([ctest, "--test-dir", copy, "--show-only=json-v1"], capture_output=True, text=True,
                                 check=True)
    after = finished_logs(build)
    tests = json.loads(listing.stdout)["tests"]
    failures = []
    if before != after:
        failures.append(f"listing the tests wrote into {build}/Testing/Temporary: {before} became {after}")
    unlimited = []
    for test in tests:
        limits = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
        if not limits or float(limits[0]) <= 0:
            unlimited.append(test["name"])
    if not tests:
        failures.append("ctest lists no test")
    if unlimited:
        failures.append(f"{len(unlimited)} of {len(tests)} tests have no time limit, among them:\n  " +
                        "\n  ".join(unlimited[:20]))
    # This test names ctest to list from its copy; any other that runs it would write over the log.
    this = os.path.realpath(__file__)
    overwriting = [t["name"] for t in tests if runs_ctest(t.get("command", []), ctest) and
                   this not in map(os.path.realpath, t.get("command", []))]
    if overwriting:
        failures.append("these tests run ctest, which writes over the running suite's LastTest.log: " +
                        ", ".join(overwriting))
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print(f"all {len(tests)} tests have a time limit, and listing them left the build's log alone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
