"""Windows with a dialog border under a window manager (openbox): the settings tool's dialog and
the engine's version box offer their close box and no resizing, minimising or maximising in the
hints they give the window manager (_MOTIF_WM_HINTS, a fixed WM_NORMAL_HINTS size), and the
window manager allows them neither resizing nor maximising (_NET_WM_ALLOWED_ACTIONS).

openbox keeps its own minimise action on every window of the normal and dialog kinds whatever
the hints say; that action is reported here, not checked.
"""
import argparse
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import check, game_folder, run, run_script, visible_window, wait_until  # noqa: E402

MOTIF_FUNCTIONS, MOTIF_DECORATIONS = 1, 2
FUNC_ALL, FUNC_RESIZE, FUNC_MINIMIZE, FUNC_MAXIMIZE, FUNC_CLOSE = 1, 2, 8, 16, 32
DECOR_ALL, DECOR_RESIZEH, DECOR_MINIMIZE, DECOR_MAXIMIZE = 1, 4, 32, 64
WAITING = "#START\r\n[textnw]待っています\r\n[wait]600000\r\n"


def prop(window, name, env):
    return run(["xprop", "-id", window, name], env).stdout


def wait_managed(window, env):
    """Until openbox has taken the window on and told the actions it allows."""
    wait_until("openbox to manage window %s" % window,
               lambda: "_NET_WM_ACTION_CLOSE" in prop(window, "_NET_WM_ALLOWED_ACTIONS", env), 60)


def frame_checks(label, window, env):
    motif = prop(window, "_MOTIF_WM_HINTS", env)
    values = [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", motif)]
    check(len(values) >= 3, "%s: _MOTIF_WM_HINTS is set (%s)" % (label, motif.strip()))
    flags, functions, decorations = values[:3]
    check(flags & MOTIF_FUNCTIONS and not functions & (FUNC_ALL | FUNC_RESIZE | FUNC_MINIMIZE | FUNC_MAXIMIZE)
          and functions & FUNC_CLOSE,
          "%s: the hints offer closing and neither resizing, minimising nor maximising (functions 0x%x)"
          % (label, functions))
    check(flags & MOTIF_DECORATIONS and not decorations & (DECOR_ALL | DECOR_RESIZEH | DECOR_MINIMIZE |
                                                            DECOR_MAXIMIZE),
          "%s: the frame asked for has no resize handles, minimise or maximise box (decorations 0x%x)"
          % (label, decorations))
    sizes = prop(window, "WM_NORMAL_HINTS", env)
    low = re.search(r"minimum size: (\d+) by (\d+)", sizes)
    high = re.search(r"maximum size: (\d+) by (\d+)", sizes)
    check(low and high and low.groups() == high.groups(),
          "%s: the size is fixed (%s / %s)" % (label, low and low.groups(), high and high.groups()))
    actions = prop(window, "_NET_WM_ALLOWED_ACTIONS", env)
    refused = [a for a in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT")
               if a in actions]
    check("_NET_WM_ACTION_CLOSE" in actions and not refused,
          "%s: openbox allows closing, and neither resizing nor maximising (%s)" % (label, refused))
    if "_NET_WM_ACTION_MINIMIZE" in actions:
        print("note  %s: openbox keeps its minimise action, as it does for every dialog" % label)


def settings_dialog(runner, env, program):
    game = game_folder(runner, program, "veskconf")
    conf = runner.start("veskconf", ["./veskconf"], cwd=game, env=env)
    try:
        window = wait_until("the settings dialog", lambda: visible_window("Ver.1.04", env))
        wait_managed(window, env)
        frame_checks("veskconf's dialog", window, env)
    finally:
        # Gone before the engine starts, so that the engine's window gets the keys.
        xsession.stop_program(conf)


def version_box(runner, env, veskadv, sample):
    game = os.path.join(runner.root, "engine-game")
    shutil.copytree(sample, game, ignore=shutil.ignore_patterns("tools", "veskadv", "veskadv.dat", "DATA*.znd"))
    os.symlink(os.path.abspath(veskadv), os.path.join(game, "veskadv"))
    with open(os.path.join(game, "story.zns"), "wb") as f:
        f.write(WAITING.encode("cp932"))
    engine = runner.start("veskadv", ["./veskadv"], cwd=game, env=env)

    def main_window():
        # The title window, shown first, has the same caption.
        for w in run(["xdotool", "search", "--onlyvisible", "--name", "^VESK Adventure SYSTEM$"], env).stdout.split():
            info = xsession.geometry(w, env)
            if (info.get("Width"), info.get("Height")) == ("640", "480"):
                return w
        return None
    main = wait_until("the main window", main_window, 90)

    def box():
        if engine.poll() is not None:
            raise xsession.Failed("the engine ended (status %s)" % engine.returncode)
        return visible_window("^バージョン情報$", env)
    # Escape given while the engine types its first text is dropped with it.
    window = xsession.press_until(main, "Escape", env, box, "the version box", 90)
    wait_managed(window, env)
    frame_checks("the version box", window, env)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--veskconf", required=True)
    parser.add_argument("--veskadv", required=True)
    parser.add_argument("--game", required=True)
    args = parser.parse_args()

    def body(runner):
        env = runner.env(runner.start_xvfb(window_manager=True).display)
        env["QT_QPA_PLATFORM"] = "xcb"
        failed = 0
        for name, steps in (("veskconf's dialog", lambda: settings_dialog(runner, env, args.veskconf)),
                            ("the version box", lambda: version_box(runner, env, args.veskadv, args.game))):
            try:
                steps()
            except xsession.Failed as e:
                if not str(e).startswith(name):  # a check has printed its own line
                    print("FAIL  %s: %s" % (name, e), flush=True)
                failed += 1
        return 1 if failed else 0
    return run_script(body, "vesk-e2e-border-")


if __name__ == "__main__":
    sys.exit(main())
