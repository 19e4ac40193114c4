"""veskpack started for real under Xvfb from a game folder (a symbolic link to the program in it),
with a list file from an earlier run: its window has a 640 pixel wide client area, a screenshot is
kept, and the menu command "データを作成して終了(&C)", chosen with the keyboard, writes the list, the
archive and the settings and ends the program. Without a display it says so and exits 1.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


class Failed(Exception):
    pass


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        raise Failed(what)


def free_display():
    for n in range(240, 340):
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
    out = run(["xdotool", "search", "--onlyvisible", "--name", "1.01"], env).stdout.split()
    return out[0] if out else None


def geometry(window, env):
    info = {}
    for line in run(["xwininfo", "-id", window], env).stdout.splitlines():
        if ":" in line:
            k, v = line.split(":", 1)
            info[k.strip()] = v.strip()
    return info


def no_display(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    p = subprocess.run([program], env=env, capture_output=True, text=True, timeout=30)
    check(p.returncode == 1 and p.stderr.count("\n") == 1 and "display" in p.stderr,
          "without a display: one line on stderr and status 1 (got %d, %r)" % (p.returncode, p.stderr))


def bmp(width, height, bgr):
    row = (bgr * width).ljust((width * 3 + 3) & ~3, b"\0")
    data = row * height
    header = b"BM" + (54 + len(data)).to_bytes(4, "little") + b"\0\0\0\0" + (54).to_bytes(4, "little")
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little") + \
        (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24)
    return header + info + data


def builder(program, out):
    root = tempfile.mkdtemp(prefix="vesk-e2e-pack-")
    game = os.path.join(root, "game")
    os.makedirs(game)
    os.symlink(os.path.abspath(program), os.path.join(game, "veskpack"))
    with open(os.path.join(game, "bg.bmp"), "wb") as f:
        f.write(bmp(16, 8, b"\x00\x00\xff"))
    with open(os.path.join(game, "se.wav"), "wb") as f:
        f.write(b"RIFF-not-played")
    with open(os.path.join(game, "veskadv.lst"), "wb") as f:
        f.write(b"bg.bmp\r\nse.wav\r\n")
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=":%d" % display)
    env.pop("QT_QPA_PLATFORM", None)
    pack = None
    try:
        wait_until("Xvfb", lambda: os.path.exists("/tmp/.X11-unix/X%d" % display), 30)
        pack = subprocess.Popen(["./veskpack"], cwd=game, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        window = wait_until("the builder's window", lambda: window_of(env))
        time.sleep(1.0)  # let it paint
        info = geometry(window, env)
        width, height = int(info.get("Width", 0)), int(info.get("Height", 0))
        check(width == 640 and 480 < height < 520, "client area 640 wide, 480 high under the menu bar (got %d x %d)"
              % (width, height))
        left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
        check(left == (1024 - 640) // 2 and top == (768 - 480) // 2, "centred by its client size (got %d, %d)"
              % (left, top))
        os.makedirs(out, exist_ok=True)
        shot = os.path.join(out, "veskpack-window.png")
        run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top), "+repage", shot], env)
        check(os.path.getsize(shot) > 0, "screenshot " + shot)

        run(["xdotool", "windowactivate", "--sync", window], env)
        run(["xdotool", "windowfocus", "--sync", window], env)
        run(["xdotool", "key", "--window", window, "alt+f"], env)
        time.sleep(0.5)
        run(["xdotool", "key", "c"], env)
        status = wait_until("veskpack to end", lambda: pack.poll() is not None, 30) and pack.returncode
        check(status == 0, "the end command ends the program with status 0 (got %s)" % status)
        with open(os.path.join(game, "veskadv.lst"), "rb") as f:
            listed = f.read()
        folder = os.path.join(root, "game").encode() + b"/"
        check(listed == folder + b"bg.bmp\r\n" + folder + b"se.wav\r\n", "list file rewritten with full paths")
        size = os.path.getsize(os.path.join(game, "veskadv.dat"))
        check(size > 54 + 16 * 8 * 3, "archive written (%d bytes)" % size)
        with open(os.path.join(game, "veskdata.ini"), "rb") as f:
            ini = f.read()
        for line in (b"DATAFILE=veskadv.dat", b"DATAFILELIST=veskadv.lst", b"WIDTH=640", b"HEIGHT=480"):
            check(line + b"\r\n" in ini, "settings hold %s" % line.decode())
    finally:
        if pack and pack.poll() is None:
            pack.kill()
            pack.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--veskpack", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    try:
        no_display(args.veskpack)
        builder(args.veskpack, args.out)
    except Failed:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
