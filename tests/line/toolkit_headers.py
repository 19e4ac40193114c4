#!/usr/bin/env python3
"""Fails when a translation unit of engine/, shared/, tools/ or platform/base reaches a toolkit header.

Runs each unit's own compile command from compile_commands.json with -M (the compiler lists
every header the unit includes, directly or through other headers) and looks for Qt, SDL,
libjpeg, xcb, FFmpeg or libcdio among them. Only platform/ may include those.
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

CHECKED_FOLDERS = ("engine", "shared", "tools", "platform/base")


def folder_of(rel):
    """engine, shared or tools; for platform/ its folder, as platform/base."""
    parts = rel.split(os.sep)
    return "/".join(parts[:2]) if parts[0] == "platform" else parts[0]

# Headers of platform/ that may still bring a toolkit header in, each with its reason. Keep it
# empty: an entry here is a hole in the line.
ALLOWED = {}


def toolkit_of(header):
    """The toolkit a header path belongs to, or None."""
    parts = os.path.normpath(header).split(os.sep)
    name = parts[-1]
    for part in parts[:-1]:
        if part in ("qt5", "qt6") or (part.startswith("Qt") and len(part) > 2):
            return "Qt"
        if part.startswith("SDL"):
            return "SDL"
        if part == "xcb":
            return "xcb"
        if part == "cdio":
            return "libcdio"
        if part.startswith(("libav", "libsw")):
            return "FFmpeg"
    if name in ("jpeglib.h", "jconfig.h", "jmorecfg.h", "jerror.h"):
        return "libjpeg"
    return None


def dependency_command(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a == "-c" or a.startswith(("-MD", "-MMD", "-MF", "-MT", "-MQ")):
            continue
        out.append(a)
    return out + ["-M"]


def headers_of(entry):
    """The headers the unit includes; None when the compiler refuses it (a toolkit header
    outside platform/ is not even found, as the toolkits' include folders stay in platform/)."""
    result = subprocess.run(dependency_command(entry), cwd=entry["directory"], capture_output=True, text=True)
    if result.returncode != 0:
        print(result.stderr, file=sys.stderr)
        return None
    text = result.stdout.replace("\\\n", " ")
    deps = text.split(":", 1)[1].split() if ":" in text else []
    return deps[1:]  # the first is the unit itself


def problem_of(entry, rel, source):
    headers = headers_of(entry)
    if headers is None:
        return f"{rel}: does not compile"
    if any(os.path.relpath(os.path.realpath(h), source) in ALLOWED for h in headers):
        return None
    for h in headers:
        kit = toolkit_of(h)
        if kit:
            return f"{rel}: reaches {kit} header {h}"
    return None


def main():
    commands, source = sys.argv[1], os.path.realpath(sys.argv[2])
    with open(commands) as f:
        entries = json.load(f)
    checked = []
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        rel = os.path.relpath(path, source)
        if folder_of(rel) in CHECKED_FOLDERS:
            checked.append((entry, rel))
    units = len(checked)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        found = pool.map(lambda c: problem_of(c[0], c[1], source), checked)
    failures = [f for f in found if f]
    if units == 0:
        print("no translation units of engine/, shared/, tools/ or platform/base in", commands)
        return 1
    for line in failures:
        print(line)
    print(f"{units} translation units checked, {len(failures)} reach a toolkit header")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
