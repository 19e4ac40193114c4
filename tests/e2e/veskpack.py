"""veskpack started for real under Xvfb from a game folder (a symbolic link to the program in it),
with a list file from an earlier run: its window has a 640 pixel wide client area, a screenshot is
kept, and the menu command "データを作成して終了(&C)", chosen with the keyboard, writes the list, the
archive and the settings and ends the program. Without a display it says so and exits 1.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import (SCREEN_H, SCREEN_W, check, game_folder, geometry, keep_screenshot,  # noqa: E402
                      run, tool_script_main, visible_window, wait_until)


def bmp(width, height, bgr):
    row = (bgr * width).ljust((width * 3 + 3) & ~3, b"\0")
    data = row * height
    header = b"BM" + (54 + len(data)).to_bytes(4, "little") + b"\0\0\0\0" + (54).to_bytes(4, "little")
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little") + \
        (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24)
    return header + info + data


def builder(runner, program, out):
    game = game_folder(runner, program, "veskpack")
    with open(os.path.join(game, "bg.bmp"), "wb") as f:
        f.write(bmp(16, 8, b"\x00\x00\xff"))
    with open(os.path.join(game, "se.wav"), "wb") as f:
        f.write(b"RIFF-not-played")
    with open(os.path.join(game, "veskadv.lst"), "wb") as f:
        f.write(b"bg.bmp\r\nse.wav\r\n")
    env = runner.env(runner.start_xvfb().display)
    pack = runner.start("veskpack", ["./veskpack"], cwd=game, env=env)
    window = wait_until("the builder's window", lambda: visible_window("1.01", env))
    xsession.wait_painted(window, env)
    info = geometry(window, env)
    width, height = int(info.get("Width", 0)), int(info.get("Height", 0))
    check(width == 640 and 480 < height < 520, "client area 640 wide, 480 high under the menu bar (got %d x %d)"
          % (width, height))
    left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
    check(left == (SCREEN_W - 640) // 2 and top == (SCREEN_H - 480) // 2, "centred by its client size (got %d, %d)"
          % (left, top))
    keep_screenshot(out, "veskpack-window.png", width, height, left, top, env)

    run(["xdotool", "windowactivate", "--sync", window], env)
    xsession.choose_from_menu(window, "alt+f", "c", env)
    status = wait_until("veskpack to end", lambda: pack.poll() is not None, 30) and pack.returncode
    check(status == 0, "the end command ends the program with status 0 (got %s)" % status)
    with open(os.path.join(game, "veskadv.lst"), "rb") as f:
        listed = f.read()
    folder = game.encode() + b"/"
    check(listed == folder + b"bg.bmp\r\n" + folder + b"se.wav\r\n", "list file rewritten with full paths")
    size = os.path.getsize(os.path.join(game, "veskadv.dat"))
    check(size > 54 + 16 * 8 * 3, "archive written (%d bytes)" % size)
    with open(os.path.join(game, "veskdata.ini"), "rb") as f:
        ini = f.read()
    for line in (b"DATAFILE=veskadv.dat", b"DATAFILELIST=veskadv.lst", b"WIDTH=640", b"HEIGHT=480"):
        check(line + b"\r\n" in ini, "settings hold %s" % line.decode())


if __name__ == "__main__":
    sys.exit(tool_script_main(__doc__, "veskpack", builder, "vesk-e2e-pack-"))
