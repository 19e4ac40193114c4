"""A held shortcut key opens its window once. S is held down on the game window: the SAVE/LOAD
window opens; it is closed while S is still held, so the keyboard's repeats of S reach the game
window again. No second SAVE/LOAD window may open from them: one press, one window. A busy engine
(two busy loops on its two cores) reads a repeat's release and press apart, and the toolkit then
no longer marks the press as a repeat. A tap of S afterwards opens the window again.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (main_window, check, check_no_key_held, engine_script_main, game_folder, geometry,  # noqa: E402
                      repeat_until, run, visible_window, wait_until)

SAVELOAD = "^SAVE/LOAD$"
SAVELOAD_CLOSE = (205, 148)  # 閉じる
ROUNDS = 4
# How long the repeats of the held key are watched after the window has closed.
WATCH_S = 8.0
ENGINE_CORES = "0,1"


def busy_loops(seconds):
    """Two busy loops on the engine's cores for at most seconds; None where stress-ng is missing."""
    try:
        return subprocess.Popen(["stress-ng", "--cpu", "2", "--taskset", ENGINE_CORES, "--timeout", str(seconds)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except OSError:
        return None


def close_box(box, env):
    run(["xdotool", "mousemove", "--window", box, str(SAVELOAD_CLOSE[0]), str(SAVELOAD_CLOSE[1])], env)
    run(["xdotool", "click", "1"], env)


def held_key_run(args, runner):
    label = args.label
    xvfb = runner.start_xvfb(window_manager=args.wm)
    env = runner.env(xvfb.display)
    game = game_folder(runner, args.veskadv, "veskadv")
    with open(os.path.join(game, "razezivi.ini"), "wb") as f:
        f.write(b"[SCREEN]\r\nFULL=0\r\n[TITLE]\r\nTIME=0\r\n[TEXT]\r\nTELOWAIT=0\r\n[MAIN]\r\nSCENARIO=s.zns\r\n")
    with open(os.path.join(game, "s.zns"), "wb") as f:
        f.write(b"#A\r\n[fill]0,0,128\r\n[flip]\r\n[text]hold S\r\n[text]end\r\n")
    load = busy_loops(120)
    if load is None:
        print("stress-ng missing: the run has no load")
    try:
        proc = runner.start("veskadv", ["taskset", "-c", ENGINE_CORES, "./veskadv"], cwd=game, env=env)
        main = wait_until("the game window", lambda: main_window(proc.pid, env))
        focus = "windowactivate" if args.wm else "windowfocus"
        # A press that comes before the page's wait icon is dropped with the queued input, on
        # purpose, and the repeats of a key held from then on are repeats: a tap opens the window
        # first, and once it has, the game waits and no press may be lost.
        run(["xdotool", focus, "--sync", main], env)
        box = repeat_until(lambda: run(["xdotool", "key", "--delay", "200", "s"], env),
                           lambda: visible_window(SAVELOAD, env), "the SAVE/LOAD window of a tap of S", 90)
        close_box(box, env)
        wait_until("the SAVE/LOAD window to close", lambda: not visible_window(SAVELOAD, env), 30)
        for number in range(1, ROUNDS + 1):
            run(["xdotool", focus, "--sync", main], env)
            run(["xdotool", "keydown", "s"], env)
            try:
                box = wait_until("the SAVE/LOAD window of the held S", lambda: visible_window(SAVELOAD, env), 30)
                close_box(box, env)
                wait_until("the SAVE/LOAD window to close", lambda: not visible_window(SAVELOAD, env), 30)
                again = wait_until("a second SAVE/LOAD window", lambda: visible_window(SAVELOAD, env), WATCH_S,
                                   quiet=True)
            finally:
                run(["xdotool", "keyup", "s"], env)
            check(not again, "%s round %d: S held through the SAVE/LOAD window and after it opened no second one"
                  % (label, number))
        check_no_key_held(xvfb.display, label)
        run(["xdotool", focus, "--sync", main], env)
        run(["xdotool", "key", "--delay", "200", "s"], env)
        box = wait_until("the SAVE/LOAD window of a tap of S", lambda: visible_window(SAVELOAD, env), 30, quiet=True)
        check(box is not None, "%s: a tap of S after the held ones opens the SAVE/LOAD window" % label)
        close_box(box, env)
    finally:
        if load is not None:
            load.terminate()
            load.wait()
    return 0


def main():
    return engine_script_main(__doc__, held_key_run, "vesk-e2e-heldkey-", "held-key")


if __name__ == "__main__":
    sys.exit(main())
