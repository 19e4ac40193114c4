"""veskconf started for real under Xvfb from a game folder (a symbolic link to the program in it):
its window has a 232 x 318 client area, a screenshot is kept, a click on OK writes the settings
and ends the program, keeping the game's other keys. Without a display it says so and exits 1.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

BEFORE = (b"[SCREEN]\r\nFULL=0\r\n[TEXT]\r\nTELOWAIT=20\r\n[MAIN]\r\nSCENARIO=first.zns\r\n"
          b"[POS]\r\nMESSAGEX=40\r\n")


class Failed(Exception):
    pass


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        raise Failed(what)


def free_display():
    for n in range(140, 240):
        if not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n):
            return n
    raise Failed("no free X display number")


def wait_until(what, test, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.2)
    raise Failed("timed out waiting for " + what)


def run(cmd, env):
    return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=30)


def window_of(env):
    out = run(["xdotool", "search", "--onlyvisible", "--name", "Ver.1.04"], env).stdout.split()
    return out[0] if out else None


def geometry(window, env):
    info = {}
    for line in run(["xwininfo", "-id", window], env).stdout.splitlines():
        if ":" in line:
            k, v = line.split(":", 1)
            info[k.strip()] = v.strip()
    return info


def memo_pixels(left, top, env):
    """The raw pixels of the help memos' place (8, 200, 217 x 81)."""
    grab = subprocess.run(["import", "-window", "root", "-crop", "217x81+%d+%d" % (left + 8, top + 200),
                           "+repage", "rgb:-"], env=env, capture_output=True, timeout=30)
    return grab.stdout


def hover_help(window, left, top, env):
    """The pointer over an area shows its help; over the controls inside an area the help stays."""
    def move(x, y):
        run(["xdotool", "mousemove", "--window", window, str(x), str(y)], env)
        time.sleep(0.5)
        return memo_pixels(left, top, env)

    general = memo_pixels(left, top, env)
    cd_help = move(180, 40)  # Panel1, right of the drive edit
    check(cd_help and cd_help != general, "the CD drive area shows its own help")
    debug_help = move(60, 184)  # Check_DEBUG
    check(debug_help not in (general, cd_help), "the debug check box shows its own help")
    check(move(50, 150) == debug_help, "over the script edit inside its area the help stays")
    check(move(20, 26) == debug_help, "over the label inside the CD drive area the help stays")
    check(move(180, 40) == cd_help, "back over the CD drive area its help returns")


def no_display(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    p = subprocess.run([program], env=env, capture_output=True, text=True, timeout=30)
    check(p.returncode == 1 and p.stderr.count("\n") == 1 and "display" in p.stderr,
          "without a display: one line on stderr and status 1 (got %d, %r)" % (p.returncode, p.stderr))


def dialog(program, out):
    root = tempfile.mkdtemp(prefix="vesk-e2e-conf-")
    game = os.path.join(root, "game")
    os.makedirs(game)
    os.symlink(os.path.abspath(program), os.path.join(game, "veskconf"))
    ini = os.path.join(game, "razezivi.ini")
    with open(ini, "wb") as f:
        f.write(BEFORE)
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=":%d" % display)
    env.pop("QT_QPA_PLATFORM", None)
    conf = None
    try:
        wait_until("Xvfb", lambda: os.path.exists("/tmp/.X11-unix/X%d" % display), 30)
        conf = subprocess.Popen(["./veskconf"], cwd=game, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        window = wait_until("the dialog's window", lambda: window_of(env))
        time.sleep(1.0)  # let it paint
        info = geometry(window, env)
        check(info.get("Width") == "232" and info.get("Height") == "318",
              "client area 232 x 318 (got %s x %s)" % (info.get("Width"), info.get("Height")))
        left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
        os.makedirs(out, exist_ok=True)
        shot = os.path.join(out, "veskconf-dialog.png")
        run(["import", "-window", "root", "-crop", "232x318+%d+%d" % (left, top), "+repage", shot], env)
        check(os.path.getsize(shot) > 0, "screenshot " + shot)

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
    finally:
        if conf and conf.poll() is None:
            conf.kill()
            conf.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--veskconf", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    try:
        no_display(args.veskconf)
        dialog(args.veskconf, args.out)
    except Failed:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
