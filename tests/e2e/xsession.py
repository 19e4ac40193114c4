"""What the end-to-end scripts share: a private Xvfb, checks that print what they compared,
and the xdotool, xwininfo and import calls that find, measure and photograph a window.

Scripts run from ctest by their path; they put their own folder on sys.path to import this.
"""
import os
import subprocess
import tempfile
import time

SCREEN_W, SCREEN_H = 1024, 768


class Failed(Exception):
    pass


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

    def stop(self):
        if self.proc.poll() is not None:
            return
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def game_folder(prefix, program, name):
    """A temporary root with a game folder in it holding program as a symbolic link called name."""
    root = tempfile.mkdtemp(prefix=prefix)
    game = os.path.join(root, "game")
    os.makedirs(game)
    os.symlink(os.path.abspath(program), os.path.join(game, name))
    return root, game


def display_env(display):
    """The environment for a program on display: Qt picks its X platform itself."""
    env = dict(os.environ, DISPLAY=display)
    env.pop("QT_QPA_PLATFORM", None)
    return env


def run(cmd, env):
    return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=30)


def stop_program(proc):
    if proc and proc.poll() is None:
        proc.kill()
        proc.wait()


def visible_window(name, env):
    """The first viewable window whose name matches name, or None."""
    out = run(["xdotool", "search", "--onlyvisible", "--name", name], env).stdout.split()
    return out[0] if out else None


def geometry(window, env):
    info = {}
    for line in run(["xwininfo", "-id", window], env).stdout.splitlines():
        if ":" in line:
            k, v = line.split(":", 1)
            info[k.strip()] = v.strip()
    return info


def keep_screenshot(out, name, width, height, left, top, env):
    """Saves that part of the screen as out/name and checks that something was written."""
    os.makedirs(out, exist_ok=True)
    shot = os.path.join(out, name)
    run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top), "+repage", shot], env)
    check(os.path.getsize(shot) > 0, "screenshot " + shot)


def no_display(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    p = subprocess.run([program], env=env, capture_output=True, text=True, timeout=30)
    check(p.returncode == 1 and p.stderr.count("\n") == 1 and "display" in p.stderr,
          "without a display: one line on stderr and status 1 (got %d, %r)" % (p.returncode, p.stderr))
