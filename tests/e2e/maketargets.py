"""What `make run` and `make check` build, read from `make -n` (which runs nothing): `make run`
builds only the programs it plays with (the engine, the two tools, the sample's movie maker), never
the tests, fuzz targets or benchmarks, so the game shows up as soon as the engine is linked; `make
check` still builds the whole tree. The targets named must be targets of the tree under test.
"""
import argparse
import shlex
import subprocess
import sys

PLAYED = {"veskadv", "veskpack", "veskconf", "sample_make_movie"}


def dry_run(source, goal, build):
    done = subprocess.run(["make", "-n", "-C", source, goal, "BUILD=" + build, "JOBS=2"],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise SystemExit("make -n %s failed: %s" % (goal, done.stderr))
    return done.stdout


def builds_of(text):
    """The target lists of the `cmake --build` commands in a dry run: None for a whole-tree build."""
    found = []
    for line in text.replace("\\\n", " ").splitlines():
        words = shlex.split(line)
        if words[:2] != ["cmake", "--build"]:
            continue
        found.append(set(words[words.index("--target") + 1:]) if "--target" in words else None)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what, flush=True)
        if not ok:
            failures.append(what)

    run_builds = builds_of(dry_run(args.source, "run", args.build))
    check(len(run_builds) == 1 and run_builds[0] is not None,
          "make run builds named targets only, in one command (got %s)" % run_builds)
    named = run_builds[0] if run_builds and run_builds[0] else set()
    check(named == PLAYED, "make run builds %s (want %s)" % (sorted(named), sorted(PLAYED)))
    # A dry run of the build tool (-n) builds nothing and fails on a target the tree does not have.
    unknown = [t for t in sorted(named) if subprocess.run(["cmake", "--build", args.build, "--target", t, "--", "-n"],
                                                          capture_output=True, timeout=120).returncode != 0]
    check(not unknown, "the tree knows every target make run names (unknown: %s)" % unknown)
    check_builds = builds_of(dry_run(args.source, "check", args.build))
    check(None in check_builds, "make check builds the whole tree (builds %s)" % check_builds)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
