"""What the end-to-end scripts share: the runner that sets a run up and tears it down (a
temporary folder, a private Xvfb, the programs with their output in log files, and the scan of
that output for sanitizer reports), checks that print what they compared, and the xdotool,
xwininfo and import calls that find, measure and photograph a window.

Scripts run from ctest by their path; they put their own folder on sys.path to import this.
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

SCREEN_W, SCREEN_H = 1024, 768


class Failed(Exception):
    pass


class CheckFailed(Failed):
    pass


class Reported(CheckFailed):
    """A failed check that has been printed already."""


class Skipped(Exception):
    """The rest of a run cannot be checked here (a tool or an area is missing)."""


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        raise Failed(what)


def wait_until(what, test, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.2)
    raise Failed("timed out waiting for " + what)


class Xvfb:
    """An X server of its own; Xvfb picks a free display number and tells it through a pipe,
    so scripts running side by side never race for one."""

    def __init__(self, size=(SCREEN_W, SCREEN_H)):
        self.size = size
        self.wm = None
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % size,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                os.close(read_fd)
                self.stop()
                raise Failed("Xvfb did not start")
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        print("Xvfb %s (pid %d), screen %dx%d" % ((self.display, self.proc.pid) + size))

    def start_window_manager(self):
        """openbox on this display, so frame and client positions differ as on a desktop."""
        env = dict(os.environ, DISPLAY=self.display)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env).stdout
            if "window id" in out:
                print("openbox (pid %d) manages %s" % (self.wm.pid, self.display))
                return
            if self.wm.poll() is not None:
                break
            time.sleep(0.1)
        raise Failed("openbox did not start on %s" % self.display)

    def stop(self):
        for proc in (self.wm, self.proc):
            if proc is None or proc.poll() is not None:
                continue
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


# Lines by which AddressSanitizer, LeakSanitizer and UBSan report a fault.
SANITIZER_MARKS = ("runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer")
SUPPRESSIONS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lsan.supp")


def sanitizer_faults(text):
    return [line for line in text.splitlines() if any(mark in line for mark in SANITIZER_MARKS)]


class Runner:
    """One end-to-end run: a temporary root folder, at most one private X server, and every
    program the run starts, each writing its output into a log file in the root. close() stops
    them, shows their output and scans it for sanitizer reports, which fail the run: a sanitizer
    build reports a fault and may still end with the status the script wants."""

    def __init__(self, prefix="vesk-e2e-"):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.xvfb = None
        self.programs = []  # (name, Popen, log file)
        self.outputs = []  # (name, text) of programs run to their end by run_program

    def start_xvfb(self, size=(SCREEN_W, SCREEN_H), window_manager=False):
        self.xvfb = Xvfb(size)
        if window_manager:
            self.xvfb.start_window_manager()
        return self.xvfb

    def env(self, display=None):
        """The environment of a program under test: the display (or none), SDL's dummy audio
        driver, a private runtime folder, and the leak suppressions of the system libraries."""
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({"SDL_AUDIODRIVER": "dummy", "XDG_RUNTIME_DIR": runtime})
        env.setdefault("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" % SUPPRESSIONS)
        if display:
            env["DISPLAY"] = display
        return env

    def start(self, name, command, cwd=None, env=None):
        """Starts a program with its standard output and error in the log file name.log."""
        log = open(os.path.join(self.root, name + ".log"), "w")
        proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=log, stderr=subprocess.STDOUT)
        self.programs.append((name, proc, log))
        return proc

    def run_program(self, name, command, cwd=None, env=None, timeout=60):
        """Runs a program to its end; its output is returned and scanned like that of the others."""
        done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, errors="replace",
                              timeout=timeout)
        self.outputs.append((name, done.stdout + done.stderr))
        return done

    def log_text(self, name):
        with open(os.path.join(self.root, name + ".log"), errors="replace") as f:
            return f.read()

    def close(self):
        """Tears the run down and returns the sanitizer reports found in the programs' output."""
        faults = []
        for name, proc, log in self.programs:
            stop_program(proc)
            log.close()
            self.outputs.append((name, self.log_text(name)))
        self.programs = []
        for name, text in self.outputs:
            text = text.strip()
            if text:
                print("--- %s output ---\n%s" % (name, text[-4000:]))
            faults += ["%s: %s" % (name, line) for line in sanitizer_faults(text)]
        self.outputs = []
        if self.xvfb:
            self.xvfb.stop()
            self.xvfb = None
        shutil.rmtree(self.root, ignore_errors=True)
        return faults


def run_script(body, prefix="vesk-e2e-"):
    """Runs body(runner), which returns the script's exit status (0 passed, 1 failed, 77 all
    skipped), with the runner's teardown after it in every case; a sanitizer report in the output
    of any program it ran makes the status 1."""
    runner = Runner(prefix)
    status = 1
    try:
        status = body(runner)
    except Failed:
        status = 1
    except Exception as e:  # a broken tool or helper counts as a failed run, with its text
        traceback.print_exc()
        print("FAIL harness: %s: %s" % (type(e).__name__, e))
        status = 1
    finally:
        faults = runner.close()
    if faults:
        print("FAIL sanitizer: %d report line(s), the first: %s" % (len(faults), faults[0]), flush=True)
        status = 1
    sys.stdout.flush()
    return status


def run_checks(report, steps):
    """Runs steps(), the checks of one run printing into report, and gives the run's exit status:
    a skip counts as one skipped check for the rest of the run, a failure printed already as
    nothing more, any other failure (the window never opened, a tool broke) as a failed check."""
    try:
        steps()
    except Skipped as e:
        report.skip(report.run_name + "-rest", str(e))
    except Reported:
        pass
    except Failed as e:
        report.fail(report.run_name, str(e))
    return report.status()


def game_folder(runner, program, name):
    """A game folder in the run's root holding program as a symbolic link called name."""
    game = os.path.join(runner.root, "game")
    os.makedirs(game)
    os.symlink(os.path.abspath(program), os.path.join(game, name))
    return game


def run(cmd, env):
    """A helper tool (xdotool, xwininfo, import, xprop); its output is not the program's."""
    return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=30)


def stop_program(proc):
    if proc and proc.poll() is None:
        proc.kill()
        proc.wait()


def visible_windows(env, name="."):
    """The viewable windows whose names match name, oldest first."""
    return run(["xdotool", "search", "--onlyvisible", "--name", name], env).stdout.split()


def visible_window(name, env):
    """The first viewable window whose name matches name, or None."""
    out = visible_windows(env, name)
    return out[0] if out else None


def geometry(window, env):
    info = {}
    for line in run(["xwininfo", "-id", window], env).stdout.splitlines():
        if ":" in line:
            k, v = line.split(":", 1)
            info[k.strip()] = v.strip()
    return info


def client_size(window, env):
    info = geometry(window, env)
    return int(info.get("Width", 0)), int(info.get("Height", 0))


def window_name(window, env):
    return run(["xdotool", "getwindowname", window], env).stdout.rstrip("\n")


def wait_window(what, test, env, proc=None, seconds=60):
    """The first viewable window for which test(window) holds; fails at once when proc, the
    program that is to show it, has ended."""
    def find():
        if proc is not None and proc.poll() is not None:
            raise Failed("the program ended (status %s) before %s" % (proc.returncode, what))
        return next((w for w in visible_windows(env) if test(w)), None)
    return wait_until(what, find, seconds)


def frame_extents(window, env):
    """(left, right, top, bottom): the frame a window manager has put around the window, as
    _NET_FRAME_EXTENTS tells it; zeros while it has none."""
    out = run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env).stdout
    extents = re.findall(r"-?\d+", out.split("=", 1)[1]) if "=" in out else []
    return tuple(int(v) for v in extents[:4]) if len(extents) >= 4 else (0, 0, 0, 0)


def outer_rect(window, env):
    """(left, top, width, height) of the window with the frame the window manager gives it."""
    info = geometry(window, env)
    left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
    width, height = int(info["Width"]), int(info["Height"])
    fl, fr, ft, fb = frame_extents(window, env)
    return left - fl, top - ft, width + fl + fr, height + ft + fb


# How long press_key holds a key down, as a player's finger does. A box that opens on the press
# takes the focus while the key is still down.
KEY_HOLD_MS = 100


def press_key(window, name, env, activate=False):
    """Gives window the focus (activate: through the window manager) and presses the key there.
    The key goes in through the X server's test extension to the focused window, so its release
    reaches the server however the focus moves meanwhile. (Named with --window, xdotool sends
    each event by itself to that window once it has lost the focus, and the server then never
    hears of the release: the key stays held, repeating, into the next program on the display.)"""
    run(["xdotool", "windowactivate" if activate else "windowfocus", "--sync", window], env)
    run(["xdotool", "key", "--delay", str(2 * KEY_HOLD_MS), name], env)


def keys_held(display):
    """The key codes the X server holds down now."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char * 32]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise Failed("cannot open the display %s" % display)
    keymap = (ctypes.c_char * 32)()
    x11.XQueryKeymap(connection, keymap)
    x11.XCloseDisplay(connection)
    bits = bytes(keymap)
    return [byte * 8 + bit for byte in range(32) for bit in range(8) if bits[byte] >> bit & 1]


def keep_screenshot(out, name, width, height, left, top, env):
    """Saves that part of the screen as out/name and checks that something was written."""
    os.makedirs(out, exist_ok=True)
    shot = os.path.join(out, name)
    run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top), "+repage", shot], env)
    check(os.path.getsize(shot) > 0, "screenshot " + shot)


def no_display(runner, program):
    p = runner.run_program("no-display", [program], env=runner.env(), timeout=30)
    check(p.returncode == 1 and p.stderr.count("\n") == 1 and "display" in p.stderr,
          "without a display: one line on stderr and status 1 (got %d, %r)" % (p.returncode, p.stderr))


def tool_script_main(description, program, window_checks, prefix):
    """The main() of a script that checks one of the tools: --<program> (the built tool) and --out
    (the screenshots' folder). The tool is run once without a display, then window_checks(runner,
    tool, out) checks it on one."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--" + program, required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    tool = getattr(args, program)

    def body(runner):
        no_display(runner, tool)
        window_checks(runner, tool, args.out)
        return 0
    return run_script(body, prefix)
