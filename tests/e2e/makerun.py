"""`make run` plays the sample game without changing the game folder of the source tree: it
plays a copy in the build folder, where the engine writes its settings at exit. Runs `make play`,
the half of `make run` that plays and builds nothing, on the tree under test under Xvfb (other
tests run that tree's programs meanwhile, so it is neither rebuilt nor reconfigured), closes the
engine's window as a window manager does, and compares every file of games/sample (tracked or
not) before and after; where the source is a git work tree, git too must see games/sample
unchanged. A second play keeps the settings the first one wrote.
"""
import argparse
import hashlib
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import check, geometry, run, run_script, wait_until  # noqa: E402

CAPTION = "VESK Adventure SYSTEM"


def snapshot(folder):
    """Every entry under folder: a link's target, a file's hash, or a folder mark."""
    seen = {}
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(top, name)
            key = os.path.relpath(path, folder)
            if os.path.islink(path):
                seen[key] = "link " + os.readlink(path)
            elif os.path.isdir(path):
                seen[key] = "folder"
            else:
                with open(path, "rb") as f:
                    seen[key] = hashlib.sha256(f.read()).hexdigest()
    return seen


def git_changes(source):
    done = subprocess.run(["git", "-C", source, "status", "--porcelain", "--ignored", "--", "games/sample"],
                          capture_output=True, text=True, timeout=60)
    return None if done.returncode else done.stdout.strip()


def main_window(env):
    """The engine's 640x480 window once it is viewable; the title window comes before it."""
    found = run(["xdotool", "search", "--onlyvisible", "--name", CAPTION], env).stdout.split()
    for window in found:
        info = geometry(window, env)
        if info.get("Width") == "640" and info.get("Height") == "480":
            return window
    return None


def play_once(runner, args, play, env, n):
    engine = os.path.join(args.build, "engine", "veskadv")
    built = os.stat(engine).st_mtime_ns
    make = runner.start("make-play-%d" % n, ["make", "-C", args.source, "play", "BUILD=" + args.build,
                                              "PLAY=" + play], env=env)
    window = wait_until("the engine's window", lambda: main_window(env) or make.poll() is not None,
                        120)
    check(make.poll() is None, "make play opened the engine's window %s" % window)
    run([args.closer, window], env)
    status = make.wait(timeout=60)
    check(status == 0, "closing the window ends make play with status %d (want 0)" % status)
    check(os.stat(engine).st_mtime_ns == built, "make play left the engine of the tree under test as it was")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source", required=True, help="the source tree, where the Makefile is")
    parser.add_argument("--build", required=True, help="the build folder that holds the engine")
    parser.add_argument("--closer", required=True)
    args = parser.parse_args()
    game = os.path.join(args.source, "games", "sample")

    def body(runner):
        env = runner.env(runner.start_xvfb().display)
        env["QT_QPA_PLATFORM"] = "xcb"
        play = os.path.join(runner.root, "play")
        before, git_before = snapshot(game), git_changes(args.source)
        play_once(runner, args, play, env, 1)
        after = snapshot(game)
        changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
        check(not changed, "games/sample unchanged after make run (changed: %s)" % changed)
        if git_before is not None:
            git_after = git_changes(args.source)
            check(git_after == git_before, "git status of games/sample the same after the play: %r" % git_after)
        ini = os.path.join(play, "razezivi.ini")
        with open(ini, "rb") as f:
            written = f.read()
        check(b"[POS]" in written and b"TOP=" in written, "the engine wrote its settings into the played copy")
        # The player's settings stay: the copy is refreshed only from files newer in the source.
        with open(ini, "ab") as f:
            f.write(b"[PLAYER]\r\nMARK=kept\r\n")
        play_once(runner, args, play, env, 2)
        with open(ini, "rb") as f:
            check(b"MARK=kept" in f.read(), "a second make run plays on with the settings the first one left")
        check(snapshot(game) == before, "games/sample still unchanged after the second play")
        return 0
    return run_script(body, "vesk-e2e-makerun-")


if __name__ == "__main__":
    sys.exit(main())
