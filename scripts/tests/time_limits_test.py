#!/usr/bin/env python3
"""Every test of the build has a time limit of its own, so that a hung test fails in minutes.

Usage: time_limits_test.py <ctest> <build folder>
"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], capture_output=True, text=True,
                             check=True)
    tests = json.loads(listing.stdout)["tests"]
    unlimited = []
    for test in tests:
        limits = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
        if not limits or float(limits[0]) <= 0:
            unlimited.append(test["name"])
    if not tests:
        print("FAIL: ctest lists no test")
        return 1
    if unlimited:
        print(f"FAIL: {len(unlimited)} of {len(tests)} tests have no time limit, among them:")
        for name in unlimited[:20]:
            print("  " + name)
        return 1
    print(f"all {len(tests)} tests have a time limit")
    return 0


if __name__ == "__main__":
    sys.exit(main())
