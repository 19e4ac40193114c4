"""veskadv started from a terminal: without any display, or with one that no X server answers,
it says so in one line and ends with status 1; on a display, Ctrl+C (SIGINT) closes the window
and the settings are written; an error naming a file whose name holds terminal control
sequences reaches standard error with them escaped.

Usage: terminal.py nodisplay|deaddisplay|sigint|controlname <veskadv>
"""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import check, game_folder, run_script, wait_until  # noqa: E402

SIGINT_SCENARIO = b"#START\n[wait]600000\n"
SIGINT_SETTINGS = b"[SCREEN]\r\nFULL=0\r\n[TEXT]\r\nTELOWAIT=7\r\n[GAME]\r\nOWN=kept\r\n"


def one_line_refusal(runner, engine, env, what):
    done = runner.run_program("veskadv", [engine], env=env, timeout=30)
    print("status %d, standard error: %r" % (done.returncode, done.stderr))
    check(done.returncode == 1 and done.stderr.count("\n") == 1 and done.stderr.strip(),
          "%s: one line on standard error and status 1" % what)


def dead_display():
    """A display number that no X server answers."""
    n = 950
    while os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
        n += 1
    return ":%d" % n


def waits_for_events(pid):
    """The engine has its SIGINT handler (SigCgt holds bit 2) and sleeps in its message loop."""
    try:
        with open("/proc/%d/status" % pid) as f:
            caught = [line.split()[1] for line in f if line.startswith("SigCgt:")]
        with open("/proc/%d/wchan" % pid) as f:
            wchan = f.read()
    except OSError:
        return False
    return bool(caught) and int(caught[0], 16) & 2 != 0 and "poll" in wchan


def interrupted(runner, engine):
    game = game_folder(runner, engine, "veskadv")
    with open(os.path.join(game, "story.zns"), "wb") as f:
        f.write(SIGINT_SCENARIO)
    ini = os.path.join(game, "razezivi.ini")
    with open(ini, "wb") as f:
        f.write(SIGINT_SETTINGS)
    env = runner.env()
    env["QT_QPA_PLATFORM"] = "offscreen"
    # Started by its full path from another folder: the program folder is the link's folder.
    proc = runner.start("veskadv", [os.path.join(game, "veskadv")], cwd="/", env=env)
    wait_until("the engine to wait in its message loop",
               lambda: waits_for_events(proc.pid) or proc.poll() is not None, 60)
    check(proc.poll() is None, "the engine runs its script's wait")
    time.sleep(0.5)
    proc.send_signal(signal.SIGINT)
    status = proc.wait(timeout=60)
    with open(ini, "rb") as f:
        written = f.read()
    print(written.decode("cp932", "replace"))
    check(status == 0, "status %d after SIGINT, want 0" % status)
    lines = written.replace(b"\r\n", b"\n").split(b"\n")
    for line in (b"TELOWAIT=7", b"INTERVAL=500", b"OWN=kept"):
        check(line in lines, "settings written at exit hold %s" % line.decode())


CONTROL_NAME = b"\x1b]0;owned\x07\x1b[2J\x08.wav"
CONTROL_SCENARIO = b"#START\n[wav]" + CONTROL_NAME + b"\n[wait]600000\n"


def control_name(runner, engine):
    """A sound named with a title sequence, a screen clear and a backspace: the error that
    names it is printed with every control byte as \\xNN."""
    game = game_folder(runner, engine, "veskadv")
    with open(os.path.join(game, "story.zns"), "wb") as f:
        f.write(CONTROL_SCENARIO)
    env = runner.env()
    env["QT_QPA_PLATFORM"] = "offscreen"
    runner.start("veskadv", [os.path.join(game, "veskadv")], cwd=game, env=env)
    log = lambda: open(os.path.join(runner.root, "veskadv.log"), "rb").read()
    wait_until("the error that names the sound", lambda: b"Cannot open the file" in log(), 60)
    printed = log()
    print("standard error: %r" % printed)
    check(b"\x1b" not in printed and b"\x07" not in printed and b"\x08" not in printed,
          "no raw control byte of the name reaches standard error")
    check(b"\\x1b]0;owned\\x07\\x1b[2J\\x08.wav" in printed, "the name is printed with its control bytes escaped")


def main():
    what, engine = sys.argv[1], sys.argv[2]

    def body(runner):
        if what == "nodisplay":
            one_line_refusal(runner, engine, runner.env(), "without a display")
        elif what == "deaddisplay":
            one_line_refusal(runner, engine, runner.env(dead_display()), "with a display no server answers")
        elif what == "sigint":
            interrupted(runner, engine)
        elif what == "controlname":
            control_name(runner, engine)
        else:
            return 2
        return 0
    return run_script(body, "vesk-e2e-term-")


if __name__ == "__main__":
    sys.exit(main())
