"""veskadv started from a terminal: without any display, or with one that no X server answers,
it says so in one line and ends with status 1; on a display, Ctrl+C (SIGINT) closes the window
and the settings are written; an error naming a file whose name holds terminal control
sequences reaches standard error with them escaped. With no sound device the engine plays on
silently and the sound library's complaints stay off the terminal, unless VESK_AUDIO_DEBUG asks
for them.

Usage: terminal.py nodisplay|deaddisplay|sigint|controlname|nosound <veskadv>
"""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import check, game_folder, geometry, run_script, visible_windows, wait_until  # noqa: E402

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


def main_window_shown(env, proc):
    """The engine's 640x480 window is viewable: FormCreate, which opens the sound, has run."""
    if proc.poll() is not None:
        return True
    for window in visible_windows(env, "VESK Adventure SYSTEM"):
        info = geometry(window, env)
        if info.get("Width") == "640" and info.get("Height") == "480":
            return True
    return False


def no_sound_device(runner, engine):
    """ALSA is asked for a card that no machine has, so the run is the same with or without one."""
    game = game_folder(runner, engine, "veskadv")
    with open(os.path.join(game, "story.zns"), "wb") as f:
        f.write(SIGINT_SCENARIO)
    with open(os.path.join(game, "razezivi.ini"), "wb") as f:
        f.write(b"[SCREEN]\r\nFULL=0\r\n[TITLE]\r\nTIME=0\r\n")
    env = runner.env(runner.start_xvfb().display)
    env.update({"QT_QPA_PLATFORM": "xcb", "SDL_AUDIODRIVER": "alsa", "ALSA_CARD": "vesk-no-such-card"})
    for debug in ("1", None):
        run_env = dict(env)
        run_env.pop("VESK_AUDIO_DEBUG", None)
        if debug:
            run_env["VESK_AUDIO_DEBUG"] = debug
        name = "veskadv-debug" if debug else "veskadv-quiet"
        proc = runner.start(name, [os.path.join(game, "veskadv")], cwd=game, env=run_env)
        wait_until("the engine's window", lambda: main_window_shown(run_env, proc), 120)
        check(proc.poll() is None, "%s: the engine runs on without a sound device" % name)
        proc.send_signal(signal.SIGINT)
        status = proc.wait(timeout=60)
        check(status == 0, "%s: status %d after SIGINT, want 0" % (name, status))
        alsa = [line for line in runner.log_text(name).splitlines() if line.startswith("ALSA lib")]
        if debug:
            check(len(alsa) > 0, "%s: VESK_AUDIO_DEBUG=1 shows the sound library's lines (%d)" % (name, len(alsa)))
        else:
            check(not alsa, "%s: no sound library lines on the terminal (got %r)" % (name, alsa[:3]))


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
        elif what == "nosound":
            no_sound_device(runner, engine)
        else:
            return 2
        return 0
    return run_script(body, "vesk-e2e-term-")


if __name__ == "__main__":
    sys.exit(main())
