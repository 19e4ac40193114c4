#!/usr/bin/env python3
"""The compiler refuses a toolkit header in engine/, shared/, tools/ and platform/base.

For one unit of each folder, takes its compile command from compile_commands.json and compiles a
one-line file that includes one header, for each header of the table: a toolkit header, or one of
platform/'s own toolkit-facing headers, must stop the compile (the stand-ins name the rule; Qt's
folders are not even on the path). A facade header and a standard header must compile with the
same command, so a broken command cannot pass for a refusal.
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

CHECKED_FOLDERS = ("engine", "shared", "tools", "platform/base")
RULE = "only through the facades of platform/"

# (include line, what the compile must do): "rule" fails naming the rule, "fails" fails in any
# way, "compiles" succeeds.
CASES = [
    ("<SDL2/SDL.h>", "rule"),
    ("<SDL2/SDL_mixer.h>", "rule"),
    ("<jpeglib.h>", "rule"),
    ("<xcb/xcb.h>", "rule"),
    ("<xcb/xcb_keysyms.h>", "rule"),
    ("<libavformat/avformat.h>", "rule"),
    ("<libavcodec/avcodec.h>", "rule"),
    ("<libswscale/swscale.h>", "rule"),
    ("<libswresample/swresample.h>", "rule"),
    ("<cdio/cdio.h>", "rule"),
    ("<qt6/QtWidgets/QWidget>", "rule"),
    ('"platform/ui/host.h"', "rule"),
    ('"platform/testsupport/widgets.h"', "rule"),
    ("<QWidget>", "fails"),
    ("<QtCore/QString>", "fails"),
    ('"platform/ui/forms.h"', "compiles"),
    ("<vector>", "compiles"),
]


def compile_args(entry, source):
    """The unit's own command, compiling source instead, checking syntax only."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    unit = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a == "-c" or a.startswith(("-MD", "-MMD")):
            continue
        if os.path.realpath(os.path.join(entry["directory"], a)) == unit:
            continue
        out.append(a)
    return out + ["-fsyntax-only", source]


def one_unit_per_folder(entries, source_root):
    chosen = {}
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        rel = os.path.relpath(path, source_root)
        parts = rel.split(os.sep)
        folder = "/".join(parts[:2]) if parts[0] == "platform" else parts[0]
        if folder in CHECKED_FOLDERS and folder not in chosen and rel.endswith(".cpp"):
            chosen[folder] = (rel, entry)
    return chosen


def main():
    commands, source_root = sys.argv[1], os.path.realpath(sys.argv[2])
    with open(commands) as f:
        entries = json.load(f)
    units = one_unit_per_folder(entries, source_root)
    failures = []
    missing = [f for f in CHECKED_FOLDERS if f not in units]
    if missing:
        failures.append("no unit of %s in %s" % (missing, commands))
    with tempfile.TemporaryDirectory(prefix="vesk-fence-") as scratch:
        def probe(job):
            index, (folder, (rel, entry)), (header, want) = job
            source = os.path.join(scratch, "probe%d.cpp" % index)
            with open(source, "w") as f:
                f.write("#include %s\n" % header)
            done = subprocess.run(compile_args(entry, source), cwd=entry["directory"], capture_output=True,
                                  text=True, timeout=300)
            if want == "compiles":
                ok = done.returncode == 0
            elif want == "rule":
                ok = done.returncode != 0 and RULE in done.stderr
            else:
                ok = done.returncode != 0
            return folder, rel, header, want, ok, done

        jobs = [(i, unit, case) for i, (unit, case) in
                enumerate((u, c) for u in sorted(units.items()) for c in CASES)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for folder, rel, header, want, ok, done in pool.map(probe, jobs):
                print("%s  %s with the flags of %s: want %s, status %d" %
                      ("ok  " if ok else "FAIL", header, rel, want, done.returncode))
                if not ok:
                    print(done.stderr[-2000:])
                    failures.append("%s in %s" % (header, folder))
    for line in failures:
        print("FAIL", line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
