#!/usr/bin/env python3
"""Checks the committed sample game against its generator and its own scenario.

- Running games/sample/tools/make-sample.py again gives the committed files: byte for
  byte, JPEGs within a small pixel difference (encoders of other ImageMagick versions
  may round differently). razezivi.ini is left out: playing the game rewrites it.
- Every scenario (story.zns and ending.zns, which story.zns loads) is Shift-JIS with CR LF
  line ends only.
- Every picture and sound the scenarios and settings name, and every scenario a "load" names,
  exists in the game folder, found as the engine finds it: backslashes as folder separators,
  letter case ignored.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

PICTURE_COMMANDS = ("pic", "p", "picture", "chara", "bpic", "bpicture", "endpic")
MEDIA_COMMANDS = ("bgm", "bgmfadein", "bgmfadeout", "wav", "endbgm")
SCENARIOS = ("story.zns", "ending.zns")
# Commands the sample may leave out: sound, and "save" (the SAVE/LOAD window, which S opens too).
NOT_REQUIRED = {"bgm", "bgmfadein", "bgmfadeout", "bgmfadetime", "cd", "wav", "bgmloop", "wavloop", "endbgm",
                "save"}
FIXED_PICTURES = ["frame\\frame.bmp", "frame\\frame2.bmp", "wait_next.bmp", "wait_ent.bmp", "wait_mouse.bmp",
                  "wait_q.bmp"]

failures = 0


def report(name, good, detail):
    global failures
    print("%s %s: %s" % ("PASS" if good else "FAIL", name, detail))
    if not good:
        failures += 1


def decoded(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=60).stdout


def compare_with_generator(game):
    with tempfile.TemporaryDirectory(prefix="vesk-sample-") as tmp:
        subprocess.run([sys.executable, os.path.join(game, "tools", "make-sample.py"), "--out", tmp], check=True,
                       capture_output=True, timeout=300)
        for folder, _, files in os.walk(tmp):
            for name in sorted(files):
                made = os.path.join(folder, name)
                rel = os.path.relpath(made, tmp)
                committed = os.path.join(game, rel)
                if not os.path.exists(committed):
                    report("generated", False, "%s is made by the generator but not in the game folder" % rel)
                    continue
                if rel == "razezivi.ini":
                    report("generated", True, "razezivi.ini: not compared, the engine rewrites it at every exit")
                    continue
                if name.endswith(".jpg"):
                    a, b = decoded(made), decoded(committed)
                    diff = sum(abs(x - y) for x, y in zip(a, b)) / max(1, len(a))
                    report("generated", len(a) == len(b) and diff < 2.0,
                           "%s: mean pixel difference %.2f to a fresh encoding (want below 2)" % (rel, diff))
                else:
                    with open(made, "rb") as f1, open(committed, "rb") as f2:
                        same = f1.read() == f2.read()
                    report("generated", same, "%s %s the generator's output" % (rel, "equals" if same else "differs from"))


def find_case_insensitive(game, name):
    path = game
    for part in name.replace("\\", "/").split("/"):
        try:
            entries = os.listdir(path)
        except OSError:
            return None
        match = [e for e in entries if e.lower() == part.lower()]
        if not match:
            return None
        path = os.path.join(path, match[0])
    return path if os.path.isfile(path) else None


def named_files(story):
    """The files the scenario's picture and sound commands name."""
    for line in story.split(b"\n"):
        text = line.strip(b" \t")
        if text.startswith(b"[load]"):
            yield text[len(b"[load]"):].strip(b" \t")
        for command in MEDIA_COMMANDS:
            tag = b"[" + command.encode() + b"]"
            if text.startswith(tag):
                argument = text[len(tag):].split(b"//")[0].replace(b" ", b"").replace(b"\t", b"")
                # a CD track number or a movie at a position is no plain file name
                if argument and not argument.isdigit() and b"," not in argument:
                    yield argument
        for command in PICTURE_COMMANDS:
            tag = b"[" + command.encode() + b"]"
            if text.startswith(tag):
                argument = text[len(tag):].split(b"//")[0].replace(b" ", b"").replace(b"\t", b"")
                if command == "chara":
                    yield from (n for n in argument.split(b",") if n)
                elif command in ("bpic", "bpicture") and argument.count(b",") >= 2:
                    name = argument.split(b",", 2)[2]
                    yield name.split(b":")[0] if command == "bpic" else name
                elif command != "endpic" or argument not in (b"VESK", b""):
                    yield argument


def ending_sound(game):
    with open(os.path.join(game, "razezivi.ini"), "rb") as f:
        section = None
        for line in f.read().decode("cp932").splitlines():
            line = line.strip()
            if line.startswith("["):
                section = line.strip("[]").upper()
            elif section == "END" and line.upper().startswith("BGM="):
                return line[4:].strip()
    return "se\\sleep.wav"


def read_scenario(game, name):
    with open(os.path.join(game, name), "rb") as f:
        raw = f.read()
    lone = raw.replace(b"\r\n", b"").count(b"\n") + raw.replace(b"\r\n", b"").count(b"\r")
    report("story-crlf", lone == 0 and raw.endswith(b"\r\n"), "%s: %d line ends that are not CR LF" % (name, lone))
    try:
        raw.decode("cp932")
        report("story-shift-jis", True, "%s decodes as Shift-JIS" % name)
    except UnicodeDecodeError as e:
        report("story-shift-jis", False, "%s: %s" % (name, e))
    return raw.replace(b"\r\n", b"\n")


def check_story(game):
    names = FIXED_PICTURES + [ending_sound(game)]
    scenarios = [read_scenario(game, scenario) for scenario in SCENARIOS]
    check_every_command(game, scenarios)
    for story in scenarios:
        names += [n.decode("cp932") for n in named_files(story)]
    for name in names:
        found = find_case_insensitive(game, name)
        report("file-exists", found is not None, "%s -> %s" % (name, os.path.relpath(found, game) if found
                                                                   else "not found"))
    differs = [n for n in names if find_case_insensitive(game, n) and
               os.path.relpath(find_case_insensitive(game, n), game) != n.replace("\\", "/")]
    report("windows-style-names", bool(differs),
           "%d names written in another letter case than on disk: %s" % (len(differs), differs))


def check_every_command(game, scenarios):
    """The sample is the authors' reference: each command of the interpreter's table shows up."""
    table = os.path.join(game, "..", "..", "engine", "core", "interpreter.cpp")
    with open(table, encoding="utf-8") as f:
        keywords = re.findall(r'\{"([a-z]+)", ArgForm::', f.read())
    used = set(re.findall(rb"\[([a-z]+)\]", b"\n".join(scenarios)))
    missing = [k for k in keywords if k not in NOT_REQUIRED and k.encode() not in used]
    report("every-command", len(keywords) == 55 and not missing,
           "%d keywords in the interpreter's table; not in the sample: %s" % (len(keywords), missing or "none"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True)
    args = parser.parse_args()
    compare_with_generator(args.game)
    check_story(args.game)
    print("%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
