"""veskconf started for real under Xvfb from a game folder (a symbolic link to the program in it):
its window has a 232 x 318 client area, a screenshot is kept, a click on OK writes the settings
and ends the program, keeping the game's other keys. Without a display it says so and exits 1.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (check, game_folder, geometry, keep_screenshot, run, tool_script_main,  # noqa: E402
                      visible_window, wait_until)

BEFORE = (b"[SCREEN]\r\nFULL=0\r\n[TEXT]\r\nTELOWAIT=20\r\n[MAIN]\r\nSCENARIO=first.zns\r\n"
          b"[POS]\r\nMESSAGEX=40\r\n")


def memo_pixels(left, top, env):
    """The raw pixels of the help memos' place (8, 200, 217 x 81)."""
    grab = subprocess.run(["import", "-window", "root", "-crop", "217x81+%d+%d" % (left + 8, top + 200),
                           "+repage", "rgb:-"], env=env, capture_output=True, timeout=30)
    return grab.stdout


def painted(pixels):
    """More than one colour: text is drawn there."""
    return len({pixels[i:i + 3] for i in range(0, len(pixels) - 2, 3)}) > 1


def hover_help(window, left, top, env):
    """The pointer over an area shows its help; over the controls inside an area the help stays."""
    def move(x, y, shown=None, what=""):
        """Moves the pointer; with shown, waits until the memos show what it accepts. Without it,
        the memos a moment later: that the help stays cannot be waited for."""
        run(["xdotool", "mousemove", "--window", window, str(x), str(y)], env)
        if shown is None:
            time.sleep(0.5)
            return memo_pixels(left, top, env)
        return wait_until(what, lambda: (lambda p: p if p and shown(p) else None)(memo_pixels(left, top, env)), 60)

    general = memo_pixels(left, top, env)
    cd_help = move(180, 40, lambda p: p != general, "the CD drive area's help")  # Panel1, right of the drive edit
    check(cd_help and cd_help != general, "the CD drive area shows its own help")
    debug_help = move(60, 184, lambda p: p not in (general, cd_help), "the debug check box's help")  # Check_DEBUG
    check(debug_help not in (general, cd_help), "the debug check box shows its own help")
    check(move(50, 150) == debug_help, "over the script edit inside its area the help stays")
    check(move(20, 26) == debug_help, "over the label inside the CD drive area the help stays")
    check(move(180, 40, lambda p: p == cd_help, "the CD drive area's help again") == cd_help,
          "back over the CD drive area its help returns")


def dialog(runner, program, out):
    game = game_folder(runner, program, "veskconf")
    ini = os.path.join(game, "razezivi.ini")
    with open(ini, "wb") as f:
        f.write(BEFORE)
    env = runner.env(runner.start_xvfb().display)
    conf = runner.start("veskconf", ["./veskconf"], cwd=game, env=env)
    window = wait_until("the dialog's window", lambda: visible_window("Ver.1.04", env))
    info = geometry(window, env)
    check(info.get("Width") == "232" and info.get("Height") == "318",
          "client area 232 x 318 (got %s x %s)" % (info.get("Width"), info.get("Height")))
    left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
    wait_until("the dialog to paint its help", lambda: painted(memo_pixels(left, top, env)), 60)
    keep_screenshot(out, "veskconf-dialog.png", 232, 318, left, top, env)

    hover_help(window, left, top, env)

    # OK at 152, 288, 75 x 25.
    run(["xdotool", "mousemove", "--window", window, "189", "300", "click", "1"], env)
    status = wait_until("veskconf to end after OK", lambda: conf.poll() is not None, 30) and conf.returncode
    check(status == 0, "OK ends the program with status 0 (got %s)" % status)
    with open(ini, "rb") as f:
        after = f.read()
    for line in (b"FULL=0", b"TELOWAIT=20", b"SCENARIO=first.zns", b"MESSAGEX=40", b"TOP=0", b"LEFT=0",
                 b"DEBUG=0", b"DEBUG_X=100", b"DEBUG_Y=100", b"BGM=se\\sleep.wav", b"PIC=VESK",
                 b"CDDRIVE=", b"SCENARIOSET=0"):
        check(line + b"\r\n" in after, "written file holds %s" % line.decode())


if __name__ == "__main__":
    sys.exit(tool_script_main(__doc__, "veskconf", dialog, "vesk-e2e-conf-"))
