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


def wait_until(what, test, seconds=60, quiet=False):
    """The first true value of test(), asked every 0.2 s for seconds; past them a failure, or
    None when quiet."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.2)
    if quiet:
        return None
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


def main_window(pid, env):
    """The program's visible 640x480 window, or None."""
    for window in run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env).stdout.split():
        info = geometry(window, env)
        if (info.get("Width"), info.get("Height")) == ("640", "480"):
            return window
    return None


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


def press_keys(window, names, env, activate=False, pause=0.0):
    """Gives window the focus (activate: through the window manager) and presses the keys in
    turn, pause seconds apart. They go in through the X server's test extension to the focused
    window, so each release reaches the server however the focus moves meanwhile. (Named with
    --window, xdotool sends each event by itself to that window once it has lost the focus, and
    the server then never hears of the release: the key stays held, repeating, into the next
    program on the display.)"""
    run(["xdotool", "windowactivate" if activate else "windowfocus", "--sync", window], env)
    for name in names:
        run(["xdotool", "key", "--delay", str(2 * KEY_HOLD_MS), name], env)
        time.sleep(pause)


def press_key(window, name, env, activate=False):
    press_keys(window, [name], env, activate)


def check_no_key_held(display, what):
    """A key left down would repeat into the next program on the display, which takes its press
    for a repeat."""
    held = keys_held(display)
    check(not held, "%s: no key is left held on the X server (held key codes %s)" % (what, held))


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


def visible_client_windows(env):
    """Every viewable window with a class, popup menus included (they have no process id)."""
    return run(["xdotool", "search", "--onlyvisible", "--class", "."], env).stdout.split()


def choose_from_menu(window, menu_key, item_key, env, seconds=60):
    """Opens a menu of window with menu_key (alt+f), waits until its popup is on the screen and
    then presses item_key: pressed earlier, the item's key reaches the window, not the menu."""
    before = set(visible_client_windows(env))
    press_until(window, menu_key, env, lambda: set(visible_client_windows(env)) - before,
                "the menu of %s to open" % window, seconds)
    run(["xdotool", "key", "--delay", str(2 * KEY_HOLD_MS), item_key], env)


def repeat_until(action, test, what, seconds=90, every=5.0):
    """Does action() until test() gives a value, which is returned; action is repeated after every
    seconds without it. For input that a busy program may drop: the engine drops the input queued
    while it types a text or fades, on purpose, and a click or key can come before a window takes
    input. Only for input that does nothing more when repeated once its result is there."""
    end = time.monotonic() + seconds
    while True:
        action()
        found = wait_until(what, test, min(every, max(end - time.monotonic(), 0.2)), quiet=True)
        if found:
            return found
        if time.monotonic() >= end:
            raise Failed("timed out waiting for " + what)


def press_until(window, name, env, test, what, seconds=90, every=5.0):
    """Presses a key on window until test() gives a value (see repeat_until)."""
    return repeat_until(lambda: press_key(window, name, env), test, what, seconds, every)


def window_colours(window, env):
    """How many colours the window shows now (0 when it cannot be read)."""
    grab = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], env=env, capture_output=True,
                          timeout=30)
    pixels = grab.stdout if grab.returncode == 0 else b""
    return len({pixels[i:i + 3] for i in range(0, len(pixels) - 2, 3)})


def wait_painted(window, env, seconds=60):
    """Until the window shows more than one colour: it has painted its controls or text."""
    wait_until("window %s to paint" % window, lambda: window_colours(window, env) > 1, seconds)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# Xlib's own handler ends the process on an error such as a window that has gone. The handler is
# one for the whole process: it lives as long as the module, not as one grabber, whose end would
# leave Xlib calling freed code.
_IGNORE_X_ERRORS = _X_ERROR_HANDLER(lambda connection, event: 0)
_STRUCTURE_NOTIFY, _SUBSTRUCTURE_NOTIFY = 1 << 17, 1 << 19


class WindowGrabber:
    """Reads a window's pixels over one X connection of its own (XGetImage), as a binary PPM.
    Much quicker than starting import for every picture, which on a loaded machine can take
    longer than a drawing the game shows for a second and a half."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XSetErrorHandler(_IGNORE_X_ERRORS)
        self.connection = self.x11.XOpenDisplay(display.encode())
        if not self.connection:
            raise Failed("cannot open the display %s" % display)
        for name, args in (("XSelectInput", [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]),
                           ("XConnectionNumber", [ctypes.c_void_p]), ("XPending", [ctypes.c_void_p]),
                           ("XNextEvent", [ctypes.c_void_p, ctypes.c_void_p]), ("XFlush", [ctypes.c_void_p])):
            getattr(self.x11, name).argtypes = args
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        # Windows made, mapped, framed or moved on the screen wake wait_for_change.
        self.x11.XSelectInput(self.connection, self.x11.XDefaultRootWindow(self.connection), _SUBSTRUCTURE_NOTIFY)
        self.x11.XFlush(self.connection)
        self.followed = set()

    def follow(self, window):
        """Lets a map, unmap or change of this window or of its children (a client inside a frame,
        out of the root's sight) wake wait_for_change too."""
        if window not in self.followed:
            self.followed.add(window)
            self.x11.XSelectInput(self.connection, int(window), _STRUCTURE_NOTIFY | _SUBSTRUCTURE_NOTIFY)
            self.x11.XFlush(self.connection)

    def wait_for_change(self, timeout):
        """Waits until the server reports a change among the root's windows or followed ones, or
        until timeout seconds have passed (a safety net: a window made inside a frame before the
        frame is followed is not reported), and drops the reports: the caller looks again at what
        it waits for."""
        import select
        if not self.x11.XPending(self.connection):
            select.select([self.x11.XConnectionNumber(self.connection)], [], [], timeout)
        event = ctypes.create_string_buffer(192)  # an XEvent union
        while self.x11.XPending(self.connection):
            self.x11.XNextEvent(self.connection, event)

    def ppm(self, window):
        """The window's pixels as P6 data, or None when the window cannot be read (gone, unmapped)."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x11.XGetGeometry(self.connection, int(window), ctypes.byref(root), ctypes.byref(x),
                                     ctypes.byref(y), ctypes.byref(w), ctypes.byref(h), ctypes.byref(border),
                                     ctypes.byref(depth)):
            return None
        image = self.x11.XGetImage(self.connection, int(window), 0, 0, w.value, h.value, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            self.x11.XSync(self.connection, 0)
            return None
        try:
            im = image.contents
            if im.bits_per_pixel != 32 or im.byte_order != 0:
                return None
            rows = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        finally:
            self.x11.XDestroyImage(image)
        width, height, stride = w.value, h.value, im.bytes_per_line
        packed = b"".join(rows[r * stride:r * stride + width * 4] for r in range(height))
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = packed[2::4], packed[1::4], packed[0::4]
        return b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb)

    def close(self):
        if self.connection:
            self.x11.XCloseDisplay(self.connection)
            self.connection = None


def engine_script_main(description, checks, prefix, what):
    """The main() of a script that drives the engine on an X server of its own: --veskadv (the built
    engine) and --wm (under openbox), with args.label "openbox" or "bare". checks(args, runner)
    gives the exit status, 0 said as all the checks of what passed; a wait that timed out is printed
    as a failed check, as the checks print theirs."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--veskadv", required=True)
    parser.add_argument("--wm", action="store_true", help="under openbox")
    args = parser.parse_args()
    args.label = "openbox" if args.wm else "bare"

    def body(runner):
        try:
            status = checks(args, runner)
        except Failed as e:
            if str(e).startswith("timed out"):
                print("FAIL  " + str(e), flush=True)
            raise
        if status == 0:
            print("all %s checks passed (%s)" % (what, args.label))
        return status
    return run_script(body, prefix)
