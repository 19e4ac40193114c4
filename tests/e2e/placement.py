"""Where the windows stand under a window manager (openbox frames them, so frame and client area
differ as on a desktop). Every position is that of the outer rectangle, frame included, measured
on the X server:
  - the debug monitor opens with its frame at DEBUG_X, DEBUG_Y and writes that same place back at
    exit, so the next run opens it there again (it used to creep up and left by the frame);
  - the question box of "get", the version box (Esc) and veskconf stand centred by their outer
    size (veskconf halves by an arithmetic shift).
Without --wm the same checks run on a bare X server, where frame and client area coincide.
"""
import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (main_window, SCREEN_H, SCREEN_W, Failed, check, game_folder, geometry, keep_screenshot,  # noqa: E402
                      outer_rect, press_key, repeat_until, run, run_script, visible_window, wait_until)

DEBUG_X, DEBUG_Y = 660, 20
SCENARIO = b"#START\r\n[get]name,Name?,Taro\r\n[text]after\r\n"
QUESTION = "^\u8cea\u554f$"            # 質問
VERSION = "^\u30d0\u30fc\u30b8\u30e7\u30f3\u60c5\u5831$"  # バージョン情報
MONITOR = "^Form_DEBUG$"


def settled_outer_rect(window, env):
    """The outer rectangle once it has stayed the same for a second (the window manager and the
    program may still move a window that has just appeared)."""
    last, since = None, time.monotonic()
    end = time.monotonic() + 20
    while time.monotonic() < end:
        rect = outer_rect(window, env)
        if rect != last:
            last, since = rect, time.monotonic()
        elif time.monotonic() - since >= 1.0:
            return rect
        time.sleep(0.1)
    return last


def centre_of(rect, shift):
    half = (lambda v: v >> 1) if shift else (lambda v: int(v / 2))
    return half(SCREEN_W - rect[2]), half(SCREEN_H - rect[3])


def check_centred(what, rect, shift=False):
    check(rect[:2] == centre_of(rect, shift), "%s centred by its outer size %dx%d: at %d,%d (want %d,%d)" % (
        (what, rect[2], rect[3]) + rect[:2] + centre_of(rect, shift)))


def ini_number(path, key):
    with open(path, "rb") as f:
        found = re.search(rb"^" + key.encode() + rb"=(-?\d+)", f.read(), re.M)
    return int(found.group(1)) if found else None


def press(window, key, env, wm):
    press_key(window, key, env, activate=wm)


def open_and_measure(what, name, env, wm, keys_to=None, key=None):
    """Waits for the window called name; with keys_to, opens it by pressing key there, again
    every few seconds: the engine drops keys that come while it types a text."""
    shown = lambda: visible_window(name, env)  # noqa: E731
    if keys_to:
        window = repeat_until(lambda: press(keys_to, key, env, wm), shown, what)
    else:
        window = wait_until(what, shown)
    return window, settled_outer_rect(window, env)


def close_with_return(what, window, name, env, wm):
    """Presses Return on the box until it has gone: a box that has just taken the focus may
    not have its default button ready yet."""
    repeat_until(lambda: press(window, "Return", env, wm), lambda: not visible_window(name, env),
                 what + " to close", 30)


def engine_run(args, runner, game, label, number):
    env = runner.env(runner.xvfb.display)
    proc = runner.start("veskadv-%d" % number, ["./veskadv"], cwd=game, env=env)
    monitor, rect = open_and_measure("the debug monitor", MONITOR, env, args.wm)
    check(rect[:2] == (DEBUG_X, DEBUG_Y), "%s run %d: the debug monitor's frame at %d,%d (got %d,%d, %dx%d)" % (
        (label, number, DEBUG_X, DEBUG_Y) + rect))
    question, rect = open_and_measure("the question box", QUESTION, env, args.wm)
    check_centred("%s run %d: the question box" % (label, number), rect)
    if number == 1:
        keep_screenshot(args.out, "placement-%s-question.png" % label, SCREEN_W, SCREEN_H, 0, 0, env)
    close_with_return("the question box", question, QUESTION, env, args.wm)
    main = wait_until("the main window", lambda: main_window(proc.pid, env))
    version, rect = open_and_measure("the version box", VERSION, env, args.wm, keys_to=main, key="Escape")
    check_centred("%s run %d: the version box" % (label, number), rect)
    if number == 1:
        keep_screenshot(args.out, "placement-%s-version.png" % label, SCREEN_W, SCREEN_H, 0, 0, env)
    close_with_return("the version box", version, VERSION, env, args.wm)
    proc.terminate()
    try:
        status = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        status = None
    check(status == 0, "%s run %d: the engine ends on SIGTERM with status 0 (got %s)" % (label, number, status))
    ini = os.path.join(game, "razezivi.ini")
    got = (ini_number(ini, "DEBUG_X"), ini_number(ini, "DEBUG_Y"))
    check(got == (DEBUG_X, DEBUG_Y), "%s run %d: the monitor's place written back unchanged (got %s)" % (
        label, number, got))


def engine(args, runner, label):
    game = game_folder(runner, args.veskadv, "veskadv")
    with open(os.path.join(game, "razezivi.ini"), "wb") as f:
        f.write(b"[SCREEN]\r\nFULL=0\r\n[SYSTEM]\r\nDEBUG=1\r\nDEBUG_X=%d\r\nDEBUG_Y=%d\r\n" % (DEBUG_X, DEBUG_Y))
        f.write(b"[POS]\r\nTOP=100\r\nLEFT=10\r\n[MAIN]\r\nSCENARIO=story.zns\r\n")
    with open(os.path.join(game, "story.zns"), "wb") as f:
        f.write(SCENARIO)
    for number in (1, 2):
        engine_run(args, runner, game, label, number)
    return game


def veskconf(args, runner, label, game):
    os.symlink(os.path.abspath(args.veskconf), os.path.join(game, "veskconf"))
    env = runner.env(runner.xvfb.display)
    runner.start("veskconf", ["./veskconf"], cwd=game, env=env)
    window = wait_until("the veskconf dialog", lambda: visible_window("Ver\\.", env))
    rect = settled_outer_rect(window, env)
    check_centred("%s: veskconf" % label, rect, shift=True)
    keep_screenshot(args.out, "placement-%s-veskconf.png" % label, SCREEN_W, SCREEN_H, 0, 0, env)


def placement_run(args, runner):
    label = "openbox" if args.wm else "bare"
    runner.start_xvfb(window_manager=args.wm)
    try:
        game = engine(args, runner, label)
        veskconf(args, runner, label, game)
    except Failed as e:
        if str(e).startswith("timed out"):  # a check has printed itself, a wait has not
            print("FAIL  " + str(e), flush=True)
        raise
    print("all placement checks passed (%s)" % label)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--veskadv", required=True)
    parser.add_argument("--veskconf", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--wm", action="store_true", help="under openbox")
    args = parser.parse_args()
    return run_script(lambda runner: placement_run(args, runner), prefix="vesk-e2e-place-")


if __name__ == "__main__":
    sys.exit(main())
