#!/usr/bin/env python3
"""Every test that ctest knows carries a time-out, and every unit test the environment that
tests/CMakeLists.txt declares, as ctest itself reports them (ctest --show-only=json-v1)."""
import json
import subprocess
import sys

UNIT_VARIABLES = ("QT_QPA_PLATFORM", "SDL_AUDIODRIVER", "VESK_SOURCE_DIR", "VESK_BINARY_DIR", "LSAN_OPTIONS",
                  "UBSAN_OPTIONS")


def main():
    build = sys.argv[1]
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                             check=True, timeout=300).stdout
    faults, units = [], 0
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if not properties.get("TIMEOUT"):
            faults.append("%s has no time-out" % test["name"])
        if "SKIP_REGULAR_EXPRESSION" not in properties:  # set on GoogleTest cases only
            continue
        units += 1
        names = [v.split("=", 1)[0] for v in properties.get("ENVIRONMENT", [])]
        missing = [v for v in UNIT_VARIABLES if v not in names]
        if missing or properties.get("TIMEOUT") != 300:
            faults.append("%s: environment %s lacks %s, time-out %s (want 300)" % (
                test["name"], names, missing, properties.get("TIMEOUT")))
    for fault in faults[:20]:
        print("FAIL " + fault)
    print("%d unit tests checked, %d faults" % (units, len(faults)))
    return 1 if faults or units == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
