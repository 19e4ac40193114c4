#!/usr/bin/env python3
"""End-to-end checks of the real veskadv window on a copy of the sample game.

Starts its own Xvfb on a free display (stopped again by its own pid), copies the
sample game into a temporary folder with a symlink to the built engine, starts
the engine there, finds its window, drives it with xdotool and checks regions of
screenshots taken with ImageMagick's `import`.  Every check prints what it
compared; a failing check saves its screenshot under --out.

Runs (--run):
  startup   window, caption, client size, placement; closing the window writes
            razezivi.ini back with the game's own keys kept
  sigterm   SIGTERM ends the engine the same way
  play      plays the sample game with mouse and keys and checks what it shows; on the second
            walk the rest point saves through "savewin" and loads back through "loadwin",
            and after the ending the engine starts again and L loads that save: the scene
            and the variables come back
  archive   the same play with the pictures packed into veskadv.dat by the
            archive writer and the loose pictures removed
  wm        the same play under a window manager (openbox)
  keys      with typing slowed to 3 s a character, Shift held cuts it short, and F1
            goes back to "#MENU"
  quit      Q opens the quit box: "考え直す" goes back to the game, "ゲームをやめる" ends it
  saveload  the right button's menu at the pointer; S saves to DATA1 through the SAVE/LOAD and
            save windows, L loads it back through the load window
  wmsaveload  the same under a window manager (openbox)
  title     under openbox, over a coloured window standing for the desktop: the title window
            shows the capture of that colour, fades the art in over it and out again
  commandline started by its bare name found on PATH from inside the game folder, with
            a scenario named on the command line: that one is played
  fullscreen  FULL=1 under openbox: a window without title bar covers the 1600x1000 screen,
            the stage scaled by 2 and centred on black; FULL=1 kept at exit
  smallscreen a 640x480 desktop always gives full screen, and FULL=1 is written at exit

Exit status: 0 all checks passed (some may be skipped), 1 a check failed,
77 every check of the run was skipped.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

CAPTION = "VESK Adventure SYSTEM"
# Runs under a window manager (openbox): it places the windows and gives the focus on activation.
WM_RUNS = ("wm", "wmsaveload", "title", "fullscreen", "media-openbox")
SCREEN_W, SCREEN_H = 1024, 768
BIG_SCREEN = (1600, 1000)
CLIENT_W, CLIENT_H = 640, 480

# Engine areas that are not in yet: their checks are skipped with this reason
# instead of failing.  Remove an entry once the engine shows that area.
NOT_YET = {}
QUIT_CAPTION = "ゲームをやめますか？"
TITLE_SIZE = (205, 203)
# The centres of the quit box's two buttons (client coordinates), with a label.
QUIT_END = (124, 20, "end")
QUIT_CANCEL = (124, 52, "cancel")
# Client coordinates of the buttons the save-and-load run clicks.
MENU_CAPTION = "めにゅ～"
MENU_BACK = (60, 164)
SAVELOAD_SAVE = (205, 20)
SAVE_SLOT1 = (45, 20)
SAVE_OK = (157, 268)
LOAD_FIRST_SAVE = (96, 48)  # the first saved-game button inside the scrolling box
LOAD_OK = (160, 316)

# Message window and icon geometry as the sample game's razezivi.ini sets it.
MESSAGE_X, MESSAGE_Y, MESSAGE_W, LINE_H = 12, 348, 630, 21
ICON_X, ICON_Y = 604, 442
ICON_COLOURS = {  # the inner colours the sample's icon files are drawn in
    "next": (255, 215, 0),
    "end": (230, 40, 40),
    "select": (40, 200, 80),
    "mouse": (0, 170, 230),
}
ICON_FILES = {"next": "wait_next.bmp", "end": "wait_ent.bmp", "select": "wait_q.bmp", "mouse": "wait_mouse.bmp"}
SKY_REGION = (300, 40, 120, 50)  # x, y, w, h: plain background, away from text and characters
GIRL_REGION = (298, 236, 44, 70)  # the dress of chara\girl.bmp standing at the centre
SLOW_TELOWAIT = 3000
EXTRA_SCENARIO_FILE, EXTRA_SCENARIO_ARG = "extra.zns", "EXTRA.ZNS"
EXTRA_SCENARIO = "#EXTRA\r\n[picture]BG\\Forest.jpg\r\n[fade]300\r\n[textnw]別の台本です。\r\n".encode("cp932")
GIRL_LEFT, GIRL_TOP = 320 - 180 // 2, 480 - 360
SHADOW_REGION = (300, 440, 200, 24)  # inside the frame shadow, below two message lines
PACKED_PICTURES = ["bg/sky.bmp", "bg/sea.jpg", "bg/forest.jpg", "chara/girl.bmp", "chara/chou.bmp", "pic/sign.bmp",
                   "end/card.bmp", "frame/frame.bmp", "frame/frame2.bmp", "wait_next.bmp", "wait_ent.bmp",
                   "wait_mouse.bmp", "wait_q.bmp"]


CheckFailed, Reported, Skipped = xsession.CheckFailed, xsession.Reported, xsession.Skipped


# --- pictures ----------------------------------------------------------------

class Shot:
    """An RGB picture read from a binary PPM (P6, maxval 255)."""

    def __init__(self, data, source=""):
        self.source = source
        parts, pos = [], 0
        while len(parts) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            parts.append(data[start:pos])
        if parts[0] != b"P6" or int(parts[3]) != 255:
            raise CheckFailed("%s: not an 8-bit PPM picture" % source)
        self.w, self.h = int(parts[1]), int(parts[2])
        self.px = data[pos + 1:pos + 1 + self.w * self.h * 3]
        self.raw = data

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return self.px[i], self.px[i + 1], self.px[i + 2]

    def pixels(self, region):
        x0, y0, w, h = region
        for y in range(max(0, y0), min(self.h, y0 + h)):
            for x in range(max(0, x0), min(self.w, x0 + w)):
                yield x, y, self.pixel(x, y)

    def mean(self, region):
        total, n = [0, 0, 0], 0
        for _, _, p in self.pixels(region):
            for i in range(3):
                total[i] += p[i]
            n += 1
        return tuple(round(t / n) for t in total) if n else (0, 0, 0)

    def count(self, region, test):
        return sum(1 for _, _, p in self.pixels(region) if test(p))

    def points(self, region, test):
        return {(x, y) for x, y, p in self.pixels(region) if test(p)}


def picture_file(path):
    """Decodes a BMP or JPEG of the game with ImageMagick, for expected values."""
    out = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True,
                         timeout=60).stdout
    return Shot(out, path)


def near(colour, want, tolerance):
    return all(abs(colour[i] - want[i]) <= tolerance for i in range(3))


def is_white(p):
    return p[0] >= 200 and p[1] >= 200 and p[2] >= 200


def is_dark(p):
    return p[0] <= 60 and p[1] <= 60 and p[2] <= 60


def is_highlight(p):  # the default selectbackcolor, blue
    return p[0] <= 50 and p[1] <= 50 and p[2] >= 200


def line_region(n):
    return (MESSAGE_X, MESSAGE_Y + (n - 1) * LINE_H, CLIENT_W - MESSAGE_X, LINE_H)


def icon_region():
    return (ICON_X + 6, ICON_Y + 8, 20, 16)


# --- X server and engine -------------------------------------------------------

def run(cmd, timeout=20, check=True, env=None):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, check=check, env=env)


class Engine:
    """The engine running in a temporary copy of the game, and its window."""

    def __init__(self, args, runner, folder, name="engine"):
        self.args, self.folder = args, folder
        self.env = runner.env(runner.xvfb.display)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        command = ["./veskadv"]
        if args.run == "commandline":
            # By its bare name from PATH, as the README offers, with a scenario named on the command line.
            os.remove(os.path.join(folder, "veskadv"))
            self.env["PATH"] = os.path.dirname(os.path.abspath(args.veskadv)) + os.pathsep + self.env.get("PATH", "")
            command = ["veskadv", "--unused", EXTRA_SCENARIO_ARG, "story.zns"]
        self.proc = runner.start(name, command, cwd=folder, env=self.env)
        self.window = None
        self.seen = {}

    def x(self, *cmd, check=True):
        return run(list(cmd), env=self.env, check=check)

    def find_window(self, size=(CLIENT_W, CLIENT_H), timeout=90, name="."):
        """A viewable window of the given client size whose name matches; the first one is the
        main window. The sizes of the other windows seen meanwhile are noted in self.seen."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise CheckFailed("the engine ended (status %s) before its window opened" % self.proc.returncode)
            found = self.x("xdotool", "search", "--onlyvisible", "--name", name, check=False).stdout.split()
            for wid in found:
                info = self.window_info(wid)
                got = (info.get("Width"), info.get("Height"))
                self.seen.setdefault(got, info)
                if got == (str(size[0]), str(size[1])):
                    if self.window is None:
                        self.window = wid
                    return wid, info
            time.sleep(0.05)
        raise CheckFailed("no viewable %dx%d window within %d s" % (size[0], size[1], timeout))

    def find_named(self, caption, timeout=60):
        """A viewable window of the engine named exactly caption."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for wid in self.x("xdotool", "search", "--onlyvisible", "--name", ".", check=False).stdout.split():
                if wid != self.window and self.caption(wid) == caption:
                    return wid, self.window_info(wid)
            time.sleep(0.05)
        raise CheckFailed("no viewable window named %r within %d s" % (caption, timeout))

    def open_by_key(self, key, caption, timeout=60, every=5.0):
        """Presses key until a window named caption shows. A key that a busy engine reads only
        after the wait icon of its page has come is dropped with the input queued before it; a
        press that comes while the window is open goes to that modal window, not the game."""
        deadline = time.monotonic() + timeout
        while True:
            self.key(key)
            try:
                return self.find_named(caption, timeout=max(min(every, deadline - time.monotonic()), 0.5))
            except CheckFailed:
                if time.monotonic() >= deadline:
                    raise CheckFailed("no viewable window named %r within %d s of pressing %s" % (
                        caption, timeout, key))

    def outer_corner(self, wid):
        """The window's outer top-left corner on the screen: that of the frame a window manager
        has put around it (as _NET_FRAME_EXTENTS tells), else the window's own."""
        left, top, _, _ = xsession.outer_rect(str(wid), self.env)
        return left, top

    def window_info(self, wid):
        out = self.x("xwininfo", "-id", str(wid), check=False).stdout
        info = {}
        for line in out.splitlines():
            if ":" in line:
                key, _, value = line.strip().partition(":")
                info[key.strip()] = value.strip()
        return info

    def caption(self, wid=None):
        return self.x("xdotool", "getwindowname", wid or self.window, check=False).stdout.rstrip("\n")

    def screenshot(self, timeout=30):
        if getattr(self, "grabber", None) is None:
            self.grabber = xsession.WindowGrabber(self.env["DISPLAY"])
        data = self.grabber.ppm(self.window)
        if data is None:  # a window X cannot read directly: import reports why
            data = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], capture_output=True,
                                  timeout=timeout, env=self.env, check=True).stdout
        return Shot(data, "window %s" % self.window)

    def move(self, x, y):
        self.x("xdotool", "mousemove", "--window", self.window, str(x), str(y))

    def click(self, x, y):
        self.move(x, y)
        self.x("xdotool", "click", "1")

    def click_then_key(self, x, y, key, pause):
        """A click and, pause seconds after it, a key, given by one xdotool process: a key given
        by a process of its own can come seconds late on a busy machine, after the wait that it
        was meant to miss has begun."""
        self.x("xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1",
               "sleep", str(pause), "key", key)

    def focus(self):
        self.move(CLIENT_W // 2, 120)
        self.x("xdotool", "windowactivate" if self.args.run in WM_RUNS else "windowfocus", self.window, check=False)

    def key(self, name):
        self.x("xdotool", "key", name)

    def key_down(self, name):
        self.x("xdotool", "keydown", name)

    def key_up(self, name):
        self.x("xdotool", "keyup", name)

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None


# --- checks --------------------------------------------------------------------

class Report:
    def __init__(self, out_dir, run_name):
        self.out_dir, self.run_name = out_dir, run_name
        self.passed = self.failed = self.skipped = 0
        self.last_shot = None

    keep_all = False

    def ok(self, name, detail, shot=None):
        self.passed += 1
        print("PASS %s: %s" % (name, detail))
        if self.keep_all and shot is not None:
            self.save(name, shot)

    def fail(self, name, detail, shot=None):
        self.failed += 1
        print("FAIL %s: %s" % (name, detail))
        shot = shot or self.last_shot
        if shot is not None:
            self.save(name, shot)

    def save(self, name, shot):
        os.makedirs(self.out_dir, exist_ok=True)
        path = os.path.join(self.out_dir, "%s-%s.ppm" % (self.run_name, name))
        with open(path, "wb") as f:
            f.write(shot.raw)
        png = path[:-4] + ".png"
        if subprocess.run(["convert", path, png], capture_output=True).returncode == 0:
            os.remove(path)
            path = png
        print("     screenshot saved: %s" % path)

    def skip(self, name, reason):
        self.skipped += 1
        print("SKIP %s: %s" % (name, reason))

    def status(self):
        """Prints the count and gives the exit status: 1 a check failed, 77 every check skipped."""
        print("%s: %d passed, %d failed, %d skipped" % (self.run_name, self.passed, self.failed, self.skipped))
        if self.failed:
            return 1
        return 0 if self.passed else 77


class Session:
    def __init__(self, args, report, engine):
        self.args, self.report, self.engine = args, report, engine
        self.expected = {}

    def need(self, *areas):
        for area in areas:
            if area in NOT_YET:
                raise Skipped(NOT_YET[area])

    def expect(self, name, condition, detail, shot=None):
        """A check whose failure does not end the run."""
        if condition:
            self.report.ok(name, detail)
        else:
            self.report.fail(name, detail, shot)

    def check(self, name, condition, detail, shot=None):
        if condition:
            self.report.ok(name, detail)
        else:
            self.report.fail(name, detail, shot)
            raise Reported(name)

    def wait_for(self, name, test, timeout=60, again=None, every=5.0):
        """Takes screenshots until test(shot) gives (True, detail) or the time is up. While it
        fails, again(shot) runs every `every` seconds: for input the engine may have taken before
        it waited for it."""
        deadline = time.monotonic() + timeout
        next_again = time.monotonic() + every
        while True:
            shot = self.engine.screenshot()
            self.report.last_shot = shot
            good, detail = test(shot)
            if good:
                self.report.ok(name, detail, shot)
                return shot
            if time.monotonic() > deadline or self.engine.proc.poll() is not None:
                self.report.fail(name, detail + " (waited %d s)" % timeout, shot)
                raise Reported(name)
            if again and time.monotonic() >= next_again:
                again(shot)
                next_again = time.monotonic() + every
            time.sleep(0.05)

    # A choice takes the pointer and keys only once it waits: a move or key that comes while the
    # engine still lays it out is ignored, as a player's would be.

    def hover_choice(self, name, x, y, test):
        """Moves the pointer to x, y until test holds; a move to where the pointer already is
        makes no event, so it goes a pixel aside and back."""
        self.engine.move(x, y)
        return self.wait_for(name, test, again=lambda shot: (self.engine.move(x + 1, y), self.engine.move(x, y)))

    def key_choice(self, name, key, test):
        """Presses key until test holds; pressed again only while the choice rows are as they
        were before the key, so a key that was taken never moves the highlight on."""
        top, bottom = choice_row(2), choice_row(3)
        rows = top[:3] + (bottom[1] + bottom[3] - top[1],)
        before = list(self.engine.screenshot().pixels(rows))

        def again(shot):
            if list(shot.pixels(rows)) == before:
                self.engine.key(key)
        self.engine.key(key)
        return self.wait_for(name, test, again=again)

    def line_now(self):
        """The white pixels of message line 1 in the latest screenshot."""
        return self.report.last_shot.points(line_region(1), is_white)

    def advance(self, name, action, *tests, when="after the input"):
        """Gives one input while the engine waits, then waits for other text in message line 1
        together with the tests; the changed line tells the new state from the old one. The wait
        icon can show a moment before the engine takes input (it ignores what comes while it is
        busy), so an input can be lost: it is given again while line 1 is still exactly as before."""
        before = self.line_now()

        def again(shot):
            if shot.points(line_region(1), is_white) == before:
                action()
        action()
        return self.wait_for(name, self.both(lambda sh: different_line(sh, before, when), *tests), again=again,
                             every=10.0)

    def source(self, path):
        if path not in self.expected:
            self.expected[path] = picture_file(os.path.join(self.args.game, path))
        return self.expected[path]

    # region tests, each returning (good, what was compared)

    def background_test(self, path, region=SKY_REGION, tolerance=6, source_region=None):
        want = self.source(path).mean(source_region or region)

        def test(shot):
            got = shot.mean(region)
            return near(got, want, tolerance), "mean colour of %s is %s, %s has %s (tolerance %d)" % (
                region, got, path, want, tolerance)
        return test

    def icon_test(self, kind):
        colour = ICON_COLOURS[kind]
        x0, y0, w, h = icon_region()
        picture = self.source(ICON_FILES[kind])
        want = picture.count((x0 - ICON_X, y0 - ICON_Y, w, h), lambda p: near(p, colour, 40))
        need = want * 8 // 10

        def test(shot):
            n = shot.count(icon_region(), lambda p: near(p, colour, 40))
            return n >= need, "%d pixels near the %s icon's colour %s at %d,%d (%s has %d, need %d)" % (
                n, kind, colour, ICON_X, ICON_Y, ICON_FILES[kind], want, need)
        return test

    def text_lines_test(self, lines, minimum=40):
        def test(shot):
            counts = [shot.count(line_region(n), is_white) for n in lines]
            return all(c >= minimum for c in counts), "white text pixels in message lines %s: %s (need %d each)" % (
                list(lines), counts, minimum)
        return test

    def both(self, *tests):
        return lambda shot: both_results(*(t(shot) for t in tests))


# --- runs ----------------------------------------------------------------------

def parse_ini(path):
    sections, current = {}, None
    with open(path, "rb") as f:
        for raw in f.read().decode("cp932", "replace").splitlines():
            line = raw.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1].upper(), {})
            elif "=" in line and current is not None:
                key, _, value = line.partition("=")
                current.setdefault(key.strip().upper(), value.strip())
    return sections


def window_checks(s):
    engine = s.engine
    wid, info = engine.find_window()
    s.check("window-opens", True, "window %s is viewable, %sx%s" % (wid, info.get("Width"), info.get("Height")))
    title_check(s)
    caption = engine.caption()
    s.check("caption", caption == CAPTION, "window name %r, want %r" % (caption, CAPTION))
    size = (info.get("Width"), info.get("Height"))
    s.check("client-size", size == (str(CLIENT_W), str(CLIENT_H)), "client area %sx%s, want %dx%d" % (
        size[0], size[1], CLIENT_W, CLIENT_H))
    pos = (info.get("Absolute upper-left X"), info.get("Absolute upper-left Y"))
    want = (str((SCREEN_W - CLIENT_W) // 2), str((SCREEN_H - CLIENT_H) // 2))
    if s.args.run in WM_RUNS:
        s.report.skip("window-centred", "the window manager places the window")
    elif "settings" in NOT_YET:
        s.report.skip("window-centred", NOT_YET["settings"])
    else:
        s.expect("window-centred", pos == want, "window at %s,%s, want %s,%s (no POS keys: centred)" % (
            pos[0], pos[1], want[0], want[1]))
    return info


def title_check(s):
    """The title window comes before the main window (the sample shows it for a second)."""
    if "title" in NOT_YET:
        s.report.skip("title-window", NOT_YET["title"])
        return
    title = s.engine.seen.get(tuple(str(v) for v in TITLE_SIZE))
    where = title and (title.get("Absolute upper-left X"), title.get("Absolute upper-left Y"))
    want = (str((SCREEN_W - TITLE_SIZE[0]) // 2), str((SCREEN_H - TITLE_SIZE[1]) // 2))
    s.expect("title-window", where == want, "a %dx%d window was seen at %s before the main window, want it at %s" % (
        TITLE_SIZE[0], TITLE_SIZE[1], where, want))


def quit_box(s, folder):
    """Q opens the quit box: "考え直す" keeps the game, "ゲームをやめる" ends it."""
    s.need("quitbox", "shortcuts")
    engine = s.engine
    info = window_checks(s)
    engine.focus()
    shot = s.wait_for("first-text", s.both(s.text_lines_test([1, 2]), s.icon_test("end")))
    first_line = shot.points(line_region(1), is_white)
    for button, label in ((QUIT_CANCEL, "考え直す"), (QUIT_END, "ゲームをやめる")):
        box, box_info = engine.open_by_key("q", QUIT_CAPTION)
        s.check("quit-box-" + button[2], True, "Q opened window %s, %sx%s, named %r" % (
            box, box_info.get("Width"), box_info.get("Height"), QUIT_CAPTION))
        engine.x("xdotool", "mousemove", "--window", box, str(button[0]), str(button[1]))
        engine.x("xdotool", "click", "1")
        if button is QUIT_CANCEL:
            # The box goes, and the game goes on where it was.
            deadline = time.monotonic() + 20
            while engine.window_info(box).get("Map State") == "IsViewable" and time.monotonic() < deadline:
                time.sleep(0.05)
            gone = engine.window_info(box).get("Map State") != "IsViewable"
            s.check("quit-cancel-closes-box", gone, "after %s the box is %s" % (
                label, "gone" if gone else "still shown"))
            engine.focus()
            s.advance("game-goes-on", lambda: engine.key("Return"), s.icon_test("end"), when="after Enter")
    status = engine.wait_exit(60)
    s.check("quit-ends-game", status == 0, "after ゲームをやめる the engine ended with status %s, want 0" % status)
    s.report.last_shot = None
    settings_written_checks(s, folder, info.get("Absolute upper-left X"), info.get("Absolute upper-left Y"))


def click_in(engine, wid, x, y):
    engine.x("xdotool", "mousemove", "--window", wid, str(x), str(y))
    engine.x("xdotool", "click", "1")


def wait_gone(engine, wid, timeout=60):
    deadline = time.monotonic() + timeout
    while engine.window_info(wid).get("Map State") == "IsViewable" and time.monotonic() < deadline:
        time.sleep(0.05)
    return engine.window_info(wid).get("Map State") != "IsViewable"


def save_and_load(s, folder):
    """The right button opens the menu at the pointer; S saves to slot DATA1 through the SAVE/LOAD
    and save windows, and L loads it back through the load window."""
    engine = s.engine
    window_checks(s)
    engine.focus()
    shot = s.wait_for("first-text", s.both(s.text_lines_test([1, 2]), s.icon_test("end")))
    first_line = shot.points(line_region(1), is_white)

    engine.move(300, 200)
    engine.x("xdotool", "click", "3")
    menu, _ = engine.find_named(MENU_CAPTION)
    main = engine.window_info(engine.window)
    pointer = (int(main["Absolute upper-left X"]) + 300, int(main["Absolute upper-left Y"]) + 200)
    at = engine.outer_corner(menu)
    s.check("menu-at-pointer", at == pointer, "the right button opened %r with its outer corner at %s, the pointer"
            " is at %s" % (MENU_CAPTION, at, pointer))
    click_in(engine, menu, *MENU_BACK)
    s.check("menu-closes", wait_gone(engine, menu), "戻る closes the menu")

    engine.focus()
    box, _ = engine.open_by_key("s", "SAVE/LOAD")
    click_in(engine, box, *SAVELOAD_SAVE)
    save = save_in_first_slot(s, "S, SAVE")
    s.check("windows-close", wait_gone(engine, save) and wait_gone(engine, box), "the save windows are gone")

    engine.focus()
    # Keys given while a text is typed are dropped when its icon comes, so L waits for the icon.
    s.advance("game-goes-on", lambda: engine.key("Return"), s.icon_test("end"), when="after Enter")
    engine.open_by_key("l", "LOAD")
    load_first_save(s, "load-window-closes", "L")
    s.wait_for("loaded-back", s.both(lambda sh: same_line(sh, first_line, "after the load"), s.icon_test("end")))
    engine.proc.send_signal(signal.SIGTERM)
    status = engine.wait_exit(30)
    s.check("engine-exits", status == 0, "SIGTERM: the engine ended with status %s, want 0" % status)


# The rest point of "#REST": its first text, then "savewin"; the diary line after it names the
# player and the walk; its choice offers "日記を読みかえす" ("loadwin") and "歩きだす".
def rest(s):
    """"ひと休みする" from the last choice: the save window that "savewin" opens writes DATA1, the
    load window of "loadwin" reads it back. Gives the diary line's white pixels."""
    engine = s.engine
    shot = s.advance("rest-text", lambda: engine.click(100, choice_row(4)[1] + 10), s.text_lines_test([1]),
                     s.icon_test("end"), when="after choosing the rest")
    before = shot.points(line_region(1), is_white)
    engine.key("Return")
    save = save_in_first_slot(s, "\"savewin\" after the rest's text")
    s.check("save-window-closes", wait_gone(engine, save), "the save window is gone after OK")
    engine.focus()
    shot = s.wait_for("diary-after-save", s.both(lambda sh: different_line(sh, before, "after the save"),
                                                  s.background_test("bg/sea.jpg"), s.icon_test("end")))
    diary = shot.points(line_region(1), is_white)
    s.advance("diary-choice", lambda: engine.key("Return"), s.icon_test("select"))
    engine.click(100, choice_row(2)[1] + 10)
    load_first_save(s, "loadwin-load-window", "\"日記を読みかえす\" reaching \"loadwin\"")
    engine.focus()
    # The saved game resumes at the line after "savewin": the diary again, waiting for a click,
    # where the choice stood before the load.
    s.wait_for("diary-read-back", s.both(lambda sh: same_line(sh, diary, "after the load"), s.icon_test("end")))
    s.advance("diary-choice-again", lambda: engine.key("Return"), s.icon_test("select"))
    return diary


def load_after_restart(s, folder, diary):
    """The engine started again in the same folder: L at the first text loads DATA1, and the rest
    point comes back on the sea with the diary line naming the same player and walk."""
    s.engine = Engine(s.args, s.runner, folder, name="engine-again")
    engine = s.engine
    window_checks(s)
    engine.focus()
    s.wait_for("restart-first-text", s.both(s.background_test("bg/sky.bmp"), s.text_lines_test([1, 2]),
                                              s.icon_test("end")))
    engine.open_by_key("l", "LOAD")
    load_first_save(s, "restart-load-window", "L after the restart")
    engine.focus()

    def diary_back(sh):
        now = sh.points(line_region(1), is_white)
        same = len(now & diary) / (len(now | diary) or 1)
        # Without the saved variables the line would lack the player's name and show another walk.
        return len(diary) >= 40 and same >= 0.98, "message line 1 has %d white pixels, %.1f%% the same as the " \
            "diary line before the restart (want 98%%)" % (len(now), 100 * same)
    s.wait_for("restart-load-brings-the-rest-back", s.both(diary_back, s.background_test("bg/sea.jpg"),
                                                           s.icon_test("end")))
    s.advance("restart-game-goes-on", lambda: engine.key("Return"), s.icon_test("select"), when="after Enter")
    engine.proc.send_signal(signal.SIGTERM)
    status = engine.wait_exit(30)
    s.check("restarted-engine-exits", status == 0, "SIGTERM: the engine ended with status %s, want 0" % status)


def save_in_first_slot(s, how):
    """In the save window that how opened: slot DATA1 and OK write DATA1.znd. Gives the window."""
    engine = s.engine
    save, _ = engine.find_named("SAVE")
    click_in(engine, save, *SAVE_SLOT1)
    click_in(engine, save, *SAVE_OK)
    path = os.path.join(engine.folder, "DATA1.znd")
    deadline = time.monotonic() + 30
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.1)
    s.check("saved-to-slot", os.path.exists(path), "DATA1.znd written by %s, DATA1, OK" % how)
    return save


def load_first_save(s, name, how):
    """In the load window that how opened: the first saved game and OK; the window goes."""
    engine = s.engine
    load, _ = engine.find_named("LOAD")
    click_in(engine, load, *LOAD_FIRST_SAVE)
    click_in(engine, load, *LOAD_OK)
    s.check(name, wait_gone(engine, load), "%s opened the load window %s; after the first save and OK it is gone" % (
        how, load))


# The title run: a coloured window covers the screen before the engine starts, standing for the
# desktop; the title window's first frames show its capture, then the art fades in over it and
# out again.
DESKTOP_COLOUR = (220, 40, 150)
TITLE_FADE, TITLE_TIME = 30000, 2  # the capture (under a tenth of the fade) stands 3 s
TITLE_ART_REGION = (100, 60, 90, 60)  # sky of the art, away from its texts and its hill


def title_art_mean():
    """The art's sky gradient over TITLE_ART_REGION, as the engine draws it, at full weight."""
    x0, y0, w, h = TITLE_ART_REGION
    rows = []
    for y in range(y0, y0 + h):
        shade = 255 - y // 2
        rows.append((shade // 2, shade * 3 // 4, shade))
    return tuple(round(sum(r[i] for r in rows) / len(rows)) - 1 for i in range(3))


def desktop_colour_window(s, runner):
    if not s.args.painter:
        raise Skipped("no colour window helper given (--painter)")
    env = runner.env(runner.xvfb.display)
    runner.start("desktop", [s.args.painter, "%02x%02x%02x" % DESKTOP_COLOUR, "%dx%d+0+0" % (SCREEN_W, SCREEN_H)],
                 env=env)
    deadline = time.monotonic() + 60
    while True:
        data = subprocess.run(["import", "-window", "root", "-crop", "16x16+%d+%d" % (SCREEN_W // 2, SCREEN_H // 2),
                               "+repage", "-depth", "8", "ppm:-"], capture_output=True, timeout=30, env=env).stdout
        got = Shot(data, "root").mean((0, 0, 16, 16)) if data else None
        if got and near(got, DESKTOP_COLOUR, 4):
            print("the desktop window shows %s at the screen's centre" % (got,))
            return
        if time.monotonic() > deadline:
            raise CheckFailed("the coloured desktop window never showed: the centre is %s" % (got,))
        time.sleep(0.1)


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def viewable_windows_of_size(grabber, size, depth=3):
    """The viewable named windows of the given size among the root's children and theirs (a window
    manager's frame holds the client, beside unnamed windows of the client's size), asked over the
    grabber's own connection: no program is started, so a window is found within milliseconds of
    its mapping even on a busy machine."""
    x11, connection = grabber.x11, grabber.connection
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
        [ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_WindowAttributes)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]

    def named(wid):
        name = ctypes.c_char_p()
        if not x11.XFetchName(connection, wid, ctypes.byref(name)) or not name.value:
            return False
        x11.XFree(name)
        return True
    found, level = [], [x11.XDefaultRootWindow(connection)]
    for walked in range(depth):
        below = []
        for parent in level:
            if walked == 1:
                grabber.follow(parent)  # a frame: the client's map inside it wakes the next look
            root, up, children, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            if not x11.XQueryTree(connection, parent, ctypes.byref(root), ctypes.byref(up), ctypes.byref(children),
                                  ctypes.byref(n)):
                continue
            below.extend(children[i] for i in range(n.value))
            if children:
                x11.XFree(children)
        for wid in below:
            attributes = _WindowAttributes()
            if x11.XGetWindowAttributes(connection, wid, ctypes.byref(attributes)) and attributes.map_state == 2 \
                    and (attributes.width, attributes.height) == tuple(size) and named(wid):
                found.append(wid)
        level = below
    return found


def title_over_desktop(s, folder):
    engine = s.engine
    # The title window is looked for and read over one connection of the test's own: a frame read
    # through programs started for it came over a second into the fade on a busy machine, after
    # the capture had gone. The fade is slowed so that the capture stands for seconds.
    grabber = xsession.WindowGrabber(engine.env["DISPLAY"])
    deadline = time.monotonic() + 60
    title = None
    while title is None:
        if engine.proc.poll() is not None or time.monotonic() > deadline:
            raise CheckFailed("no viewable %dx%d title window" % TITLE_SIZE)
        found = viewable_windows_of_size(grabber, TITLE_SIZE)
        if found:
            title = str(found[0])
        else:
            grabber.wait_for_change(0.5)
    found_at = time.monotonic()
    art = title_art_mean()
    # How far a frame has come from the capture (0) to the art (1), by each channel that differs:
    # a blend of the desktop's colour and the art gives the same on every channel, a blend with
    # anything else (a black capture) does not.
    channels = [i for i in range(3) if abs(art[i] - DESKTOP_COLOUR[i]) >= 40]

    def progress(mean):
        return [(mean[i] - DESKTOP_COLOUR[i]) / (art[i] - DESKTOP_COLOUR[i]) for i in channels]
    phases, frames, strays = [], [], []
    first_frame_at = None
    while True:
        data = grabber.ppm(title)
        if data is None:
            break  # unmapped or closed
        shot = Shot(data, "title window %s" % title)
        if (shot.w, shot.h) != TITLE_SIZE:
            break
        if first_frame_at is None:
            first_frame_at = time.monotonic()
            # Where it stands, asked once its first frame is in hand.
            info = engine.window_info(title)
            engine.seen.setdefault((info.get("Width"), info.get("Height")), info)
        by_channel = progress(shot.mean(TITLE_ART_REGION))
        p = sum(by_channel) / len(by_channel)
        frames.append("%.2f" % p)
        if max(by_channel) - min(by_channel) > 0.12:
            strays.append("%s" % (shot.mean(TITLE_ART_REGION),))
            s.report.last_shot = shot
        phase = "capture" if p < 0.1 else "art" if p > 0.95 else "fading" if 0.15 < p < 0.85 else None
        if phase and (not phases or phases[-1] != phase):
            phases.append(phase)
    grabber.close()
    every = max(1, len(frames) // 80)
    print("%d title frames, every %d., 0 the capture to 1 the art: %s" % (len(frames), every, " ".join(frames[::every])))
    if first_frame_at is not None:
        print("the first frame was read %.3f s after the title window was found" % (first_frame_at - found_at))
    s.check("title-blends-the-desktop", frames and not strays,
            "%d title frames, each a blend of the desktop's colour %s and the art %s; frames that are not: %s" % (
                len(frames), DESKTOP_COLOUR, art, ", ".join(strays) or "none"))
    # A window without fades would jump between the capture and the art; the capture counts only
    # before the fade in (the end of the fade out shows it again).
    s.check("title-shows-capture-and-fades", phases[:4] == ["capture", "fading", "art", "fading"],
            "phases seen in the title window: %s; want the desktop's colour, the fade in, the art, the fade out" % (
                " > ".join(phases) or "none"))
    window_checks(s)
    engine.proc.send_signal(signal.SIGTERM)
    status = engine.wait_exit(30)
    s.check("engine-exits", status == 0, "SIGTERM: the engine ended with status %s, want 0" % status)


def settings_written_checks(s, folder, left, top):
    """What razezivi.ini holds after the engine has ended."""
    s.need("settings")
    ini = parse_ini(os.path.join(folder, "razezivi.ini"))

    def value(section, key):
        return ini.get(section, {}).get(key)

    wanted = [("SCREEN", "FULL", "0"), ("END", "BGM", "se\\sleep.wav"), ("END", "PIC", "VESK"),
              ("TEXT", "TELOWAIT", "30"), ("FILE", "DATA", "veskadv.dat"), ("POS", "TOP", top),
              ("POS", "LEFT", left), ("MAIN", "SCENARIOSET", "0"), ("MAIN", "SCENARIO", "story.zns"),
              ("MESSAGE", "INTERVAL", "500")]
    written = ["%s/%s=%s" % (sec, key, value(sec, key)) for sec, key, _ in wanted]
    s.check("ini-written", all(value(sec, key) == want for sec, key, want in wanted),
            "after exit: %s; want %s" % (", ".join(written),
                                         ", ".join("%s/%s=%s" % w for w in wanted)))
    kept = [("TITLE", "TIME", "1"), ("TITLE", "FADE", "500"), ("POS", "MESSAGEX", "12"),
            ("POS", "MESSAGEY", "348"), ("POS", "MESSAGELINE", "6"), ("POS", "MESSAGEMOJISUU", "56"),
            ("POS", "MESSAGEWIDTH", "630"), ("POS", "MESSAGEPX", "604"), ("POS", "MESSAGEPY", "442"),
            ("MESSAGE", "SELECT_X", "32")]
    got = ["%s/%s=%s" % (sec, key, value(sec, key)) for sec, key, _ in kept]
    s.check("ini-keeps-game-keys", all(value(sec, key) == want for sec, key, want in kept),
            "game's own keys after exit: %s" % ", ".join(got))
    s.check("ini-no-debug", "DEBUG" not in ini.get("SYSTEM", {}),
            "SYSTEM/DEBUG absent outside debug mode: %s" % ini.get("SYSTEM", {}))


def run_close(s, folder, how):
    info = window_checks(s)
    left, top = info.get("Absolute upper-left X"), info.get("Absolute upper-left Y")
    engine = s.engine
    if how == "window":
        subprocess.run([s.args.closer, engine.window], env=engine.env, check=True, timeout=20)
        what = "WM_DELETE_WINDOW sent to the window"
    else:
        engine.proc.send_signal(signal.SIGTERM)
        what = "SIGTERM sent to pid %d" % engine.proc.pid
    status = engine.wait_exit(30)
    s.check("engine-exits", status == 0, "%s: the engine ended with status %s, want 0" % (what, status))
    s.report.last_shot = None
    try:
        settings_written_checks(s, folder, left, top)
    except Skipped as e:
        s.report.skip("ini-written", str(e))


def play(s, folder):
    """Plays the sample game: both branches, then the last chapter and the ending."""
    engine = s.engine
    window_checks(s)
    engine.focus()
    s.need("pictures")
    opening(s, "", s.opening_watch)
    s.need("text")

    # Intro message: two lines typed, end-of-text icon, the caption of "telo" still on the screen.
    s.wait_for("first-text", s.both(s.text_lines_test([1, 2]), s.icon_test("end")))
    shot = s.wait_for("telo-caption", lambda sh: (
        sh.count((24, 20, 4 * 21, 21), is_white) >= 40,
        "%d white pixels in the caption 24,20 4x21 wide (need 40)" % sh.count((24, 20, 4 * 21, 21), is_white)))
    sky, shadow = s.source("bg/sky.bmp"), s.source("frame/frame2.bmp")
    strip_top = CLIENT_H - shadow.h
    darkened = [tuple(max(0, p[i] + shadow.pixel(x, y - strip_top)[i] - 255) for i in range(3))
                for x, y, p in sky.pixels(SHADOW_REGION)]
    want_shadow = tuple(round(sum(p[i] for p in darkened) / len(darkened)) for i in range(3))
    got_shadow = shot.mean(SHADOW_REGION)
    s.check("frame-shadow", near(got_shadow, want_shadow, 8),
            "mean under the frame shadow %s is %s; bg/sky.bmp darkened by frame\\frame2.bmp gives %s" % (
                SHADOW_REGION, got_shadow, want_shadow), shot)

    s.advance("enter-next-text", lambda: engine.key("Return"), s.icon_test("end"), when="after Enter")

    # Space: the character appears, and the seven-line message is typed with Shift held.
    engine.key_down("shift")
    try:
        before = s.line_now()
        engine.key("space")
        girl = s.source("chara/girl.bmp")
        want_dress = girl.mean((GIRL_REGION[0] - GIRL_LEFT, GIRL_REGION[1] - GIRL_TOP) + GIRL_REGION[2:])
        s.wait_for("character", lambda sh: (
            near(sh.mean(GIRL_REGION), want_dress, 14),
            "mean of %s is %s, the dress of chara\\girl.bmp is %s" % (GIRL_REGION, sh.mean(GIRL_REGION),
                                                                     want_dress)))
        shot = s.wait_for("long-text-page", s.both(lambda sh: different_line(sh, before, "after Space"),
                                                   s.text_lines_test(range(1, 7)), s.icon_test("next")))
        first_visit = shot.points(line_region(2), is_white)
    finally:
        engine.key_up("shift")

    s.advance("click-turns-page", lambda: engine.click(320, 200), s.text_lines_test(range(1, 7)),
              s.icon_test("end"), when="after the click")

    name_question(s)
    s.advance("memory-1", lambda: engine.key("Return"), s.icon_test("end"))
    s.advance("memory-2", lambda: engine.key("Return"), s.icon_test("end"),
              lambda sh: invert(signpost_test(s)(sh)))
    signpost(s, "", lambda: engine.key("Return"))

    # The choice, shown with the one-line message above it; the highlight follows the pointer.
    s.need("choices")
    s.advance("choice-shown", lambda: engine.key("Return"), s.icon_test("select"))
    row1, row2 = choice_row(2), choice_row(3)
    s.hover_choice("highlight-follows-mouse-1", 100, row1[1] + 10, highlight_test(row1, row2))
    s.hover_choice("highlight-follows-mouse-2", 100, row2[1] + 10, highlight_test(row2, row1))
    s.advance("forest-branch", lambda: engine.click(100, row2[1] + 10), s.background_test("bg/forest.jpg"),
              s.text_lines_test([1, 2]), s.icon_test("end"), when="after choosing")
    forest(s)

    # The last scene, its choice in the colours of the cherry blossom; "もう一度歩く" by keys: back to "#MENU".
    engine.move(CLIENT_W // 2, 120)
    s.advance("last-choice", lambda: engine.key("Return"), s.icon_test("select"))
    s.key_choice("highlight-by-key", "Down", highlight_test(choice_row(2), choice_row(3), BLOSSOM_HIGHLIGHT))
    watch = FrameWatch(engine, engine.window)
    engine.key("Return")
    opening(s, "again-", watch)

    # Second walk, advanced with Space and clicks, to the sea.
    s.wait_for("again-first-text", s.both(s.text_lines_test([1, 2]), s.icon_test("end")))
    s.advance("again-second-text", lambda: engine.key("space"), s.icon_test("end"))
    # Enter given while the page is typed is dropped when the next-page icon shows. It comes
    # 0.3 s after the click, and the fade and the typing after the click take 0.6 s at least.
    shot = s.advance("again-long-text", lambda: engine.click_then_key(320, 120, "Return", 0.3),
                     s.icon_test("next"))
    at_icon = shot.points(line_region(1), is_white)
    time.sleep(1.0)
    later = engine.screenshot()
    now = later.points(line_region(1), is_white)
    same = len(at_icon & now) / (len(at_icon | now) or 1)
    s.check("typing-input-dropped", same >= 0.95,
            "a second after the next-page icon showed, message line 1 is %.0f%% the same (want the page unturned)"
            % (100 * same), later)
    # Line 2 says "$visits$回目": the same line but for the one digit the counter changed.
    second_visit = shot.points(line_region(2), is_white)
    changed = len(first_visit ^ second_visit)
    s.check("variable-in-text", 10 <= changed <= 300 and len(first_visit & second_visit) >= 500,
            "message line 2 on the second walk: %d white pixels differ from the first walk, %d the same "
            "(want 10 to 300 differing: one digit; 500 the same)" % (changed, len(first_visit & second_visit)), shot)
    s.advance("again-long-text-end", lambda: engine.key("space"), s.icon_test("end"))
    # No question the second time; the memory is skipped: one click goes on to the signpost.
    s.advance("again-memory", lambda: engine.click(320, 120), s.icon_test("end"),
              lambda sh: invert(signpost_test(s)(sh)))
    signpost(s, "again-", lambda: engine.click(320, 120))
    s.advance("again-choice", lambda: engine.click(320, 120), s.icon_test("select"))
    s.key_choice("again-highlight", "Down", highlight_test(choice_row(2), choice_row(3)))
    engine.key("space")
    s.wait_for("sea-branch", s.background_test("bg/sea.jpg"))
    s.wait_for("btext-on-sea", lambda sh: (
        sh.count((440, 40, 5 * 21, 21), is_dark) >= 40,
        "%d dark pixels of the back-buffer text at 440,40 (need 40)" % sh.count((440, 40, 5 * 21, 21), is_dark)))
    s.wait_for("sea-text", s.both(s.text_lines_test([1, 2]), s.icon_test("end")))

    # Second visit: one extra line of thanks, then the last choice; "終わる" by mouse loads the last chapter.
    s.advance("thanks-text", lambda: engine.key("Return"), s.icon_test("end"))
    s.advance("final-choice", lambda: engine.key("Return"), s.icon_test("select"))
    s.hover_choice("final-highlight", 100, choice_row(3)[1] + 10,
                   highlight_test(choice_row(3), choice_row(2), BLOSSOM_HIGHLIGHT))
    diary = rest(s)
    s.advance("thanks-after-rest", lambda: engine.click(100, choice_row(3)[1] + 10), s.icon_test("end"),
              when="after walking on")
    s.advance("final-choice-after-rest", lambda: engine.key("Return"), s.icon_test("select"))
    engine.click(100, choice_row(3)[1] + 10)
    ending(s)
    load_after_restart(s, folder, diary)


# The opening of "#MENU": the back buffer filled pale pink with the title in the free-text colour,
# flipped, then a hollow frame, petals, a line and a dot drawn on the screen at the marks that
# "start", "until" and "untiln" set: the card stands about 2 s, not 1 s as it would without them.
CARD = (255, 240, 245)
TITLE_INK = (200, 60, 110)
PETAL_FILL, PETAL_PEN = (255, 190, 210), (250, 150, 180)
OPENING_STANDS = 1.5


class FrameWatch:
    """Reads the main window over a connection of its own, in a thread of its own, from before a
    picture is due until told to stop; each frame that differs from the one before is kept with
    the times it was first and last seen. A wait that takes screenshots only once the input that
    starts it has been given, or once the window was found by programs started for it, can come a
    second late on a busy machine; these times do not."""

    def __init__(self, engine, window=None):
        import threading
        self.engine, self.window = engine, window
        self.frames = []  # [first seen, last seen, PPM data]
        self.changed = threading.Condition()  # a frame kept, or the watch ended
        self.ended = False
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        grabber = xsession.WindowGrabber(self.engine.env["DISPLAY"])
        try:
            while not self.stopping.is_set() and self.engine.proc.poll() is None:
                if self.window is None:
                    found = viewable_windows_of_size(grabber, (CLIENT_W, CLIENT_H))
                    if not found:
                        grabber.wait_for_change(0.5)
                        continue
                    self.window = str(found[0])
                    grabber.follow(self.window)
                data = grabber.ppm(self.window)
                now = time.monotonic()
                if data is None:  # unmapped for now: its map wakes the next read
                    grabber.wait_for_change(0.5)
                    continue
                with self.changed:
                    if self.frames and self.frames[-1][2] == data:
                        self.frames[-1][1] = now
                    else:
                        self.frames.append([now, now, data])
                        self.changed.notify_all()
        finally:
            grabber.close()
            with self.changed:
                self.ended = True
                self.changed.notify_all()

    def taken(self, start):
        """The frames from the start'th on, as they stand."""
        with self.changed:
            return [list(f) for f in self.frames[start:]]

    def wait_for_frames(self, count, timeout):
        """Waits until more than count frames are kept, the watch has ended, or timeout passes."""
        with self.changed:
            self.changed.wait_for(lambda: len(self.frames) > count or self.ended, timeout)

    def stop(self):
        self.stopping.set()
        self.thread.join(timeout=30)


def opening(s, walk, watch):
    """The opening card from the frames watch kept: each part of its drawing seen on it, and how
    long it stood, at least from the first frame that showed it to the last one, before the sky."""
    if walk and "refill" in NOT_YET:  # the card is filled after the first walk's free text
        watch.stop()
        s.report.skip(walk + "opening", NOT_YET["refill"])
        s.wait_for(walk + "first-background", s.background_test("bg/sky.bmp"))
        return
    drawing = opening_drawing_test()
    sky = s.background_test("bg/sky.bmp")
    card_first = card_last = sky_at = None
    before = None  # the last time a frame before the card was seen
    done, deadline = 0, time.monotonic() + 90
    try:
        while sky_at is None:
            frames = watch.taken(done)
            # A frame is judged once another has followed it: until then it may be seen longer.
            for first, last, data in frames[:-1]:
                done += 1
                shot = Shot(data, "window %s" % watch.window)
                s.report.last_shot = shot
                if near(shot.mean(SKY_REGION), CARD, 6):
                    drawing(shot)
                    card_first = first if card_first is None else card_first
                    card_last = last
                elif card_first is None:
                    before = last
                elif sky(shot)[0]:
                    sky_at = first
                    break
            if sky_at is None and frames and card_first is not None:
                # The newest frame, still on the screen: the sky counts from its first sight.
                shot = Shot(frames[-1][2], "window %s" % watch.window)
                if not near(shot.mean(SKY_REGION), CARD, 6) and sky(shot)[0]:
                    sky_at = frames[-1][0]
            if sky_at is None:
                if time.monotonic() > deadline or s.engine.proc.poll() is not None:
                    s.report.fail(walk + "opening-card", "no opening card followed by the sky within 90 s "
                                  "(the card %s)" % ("was seen" if card_first is not None else "was not seen"))
                    raise Reported(walk + "opening-card")
                watch.wait_for_frames(done + (1 if frames else 0), 1.0)
    finally:
        watch.stop()
    if s.engine.window is None:
        s.engine.window = watch.window
    s.report.ok(walk + "opening-card", "the opening's fill %s seen, %s" % (
        CARD, "%.2f s after the last frame before it" % (card_first - before) if before is not None
        else "in the window's first frame"))
    s.check(walk + "opening-drawing", *drawing(None))
    s.report.ok(walk + "first-background", "bg/sky.bmp after the card")
    stood = card_last - card_first
    most = sky_at - (before if before is not None else card_first)
    s.check(walk + "opening-timed", stood >= OPENING_STANDS,
            "the opening card stood %.2f s at least, from the first to the last frame that showed it (at most "
            "%.2f s); want at least %.1f: the waits of until and untiln" % (stood, most, OPENING_STANDS))


def opening_drawing_test():
    """Each part of the drawing seen on the card in one of the screenshots (they come one by one);
    once the card has gone, what was not seen is missing."""
    ink = lambda p: near(p, TITLE_INK, 40)  # noqa: E731
    pen = lambda p: near(p, PETAL_PEN, 20)  # noqa: E731
    parts = {
        "title": lambda sh: sh.count((278, 200, 84, 21), ink) >= 40,
        "frame's left edge": lambda sh: sh.count((257, 194, 3, 34), ink) >= 30,
        "frame's top edge": lambda sh: sh.count((262, 189, 116, 3), ink) >= 100,
        "hollow frame": lambda sh: near(sh.mean((262, 224, 116, 5)), CARD, 8),
        "circle at 150,120": lambda sh: near(sh.mean((146, 116, 9, 9)), PETAL_FILL, 10),
        "ellipse at 485,108": lambda sh: near(sh.mean((481, 105, 9, 6)), PETAL_FILL, 10),
        "circle at 520,300": lambda sh: near(sh.mean((516, 296, 9, 9)), PETAL_FILL, 10),
        "line at y 330": lambda sh: sh.count((130, 330, 380, 1), pen) >= 360,
        "dot at 320,340": lambda sh: pen(sh.pixel(320, 340)) and near(sh.pixel(320, 343), CARD, 8),
    }
    seen = set()

    def test(shot):
        if shot is None:
            pass  # only what was seen
        elif near(shot.mean(SKY_REGION), CARD, 6):
            seen.update(name for name, part in parts.items() if part(shot))
        elif seen:
            raise_missing = [name for name in parts if name not in seen]
            if raise_missing:
                raise CheckFailed("the opening card went before these were seen on it: %s" % ", ".join(
                    raise_missing))
        missing = [name for name in parts if name not in seen]
        return not missing, "opening drawn on the card; not seen: %s" % (", ".join(missing) or "none")
    return test


def invert(result):
    return not result[0], "not: " + result[1]


# The signpost, drawn opaque into the back buffer at 480,170 and flipped; its two lines of text
# come at once (textwait 0), so the first screenshot with line 1 shows line 2 too.
SIGN_LEFT, SIGN_TOP = 480, 170
SIGN_REGION = (SIGN_LEFT + 6, SIGN_TOP + 6, 98, 8)  # plain board, above the arrows


def signpost_test(s):
    want = s.source("pic/sign.bmp").mean((6, 6, 98, 8))

    def test(shot):
        got = shot.mean(SIGN_REGION)
        return near(got, want, 8), "mean of %s is %s, pic\\sign.bmp's board is %s" % (SIGN_REGION, got, want)
    return test


def signpost(s, walk, action):
    shot = s.advance(walk + "signpost", action, signpost_test(s), s.text_lines_test([1]), s.icon_test("end"))
    counts = [shot.count(line_region(n), is_white) for n in (1, 2)]
    s.check(walk + "signpost-at-once", counts[1] >= 40,
            "white pixels in message lines 1 and 2 when line 1 first showed: %s (textwait 0: both at once)" % counts,
            shot)


QUESTION_CAPTION = "質問"
QUESTION_EDIT, QUESTION_OK = (140, 50), (252, 80)  # client coordinates in the question box
TYPED_NAME = "Alexandra"


def name_question(s):
    """The first visit asks the player's name in the question box; the typed answer stands in the
    next line, which reaches further right than it would with the offered "ハル" (at most x 327)."""
    engine = s.engine
    engine.key("Return")
    box, info = engine.find_named(QUESTION_CAPTION)
    s.check("question-box", True, "window %s named %r, %sx%s" % (box, QUESTION_CAPTION, info.get("Width"),
                                                                  info.get("Height")))
    engine.x("xdotool", "windowactivate" if s.args.run in WM_RUNS else "windowfocus", box, check=False)
    engine.x("xdotool", "mousemove", "--window", box, *map(str, QUESTION_EDIT), "click", "1")
    engine.x("xdotool", "key", "ctrl+a")
    engine.x("xdotool", "type", TYPED_NAME)
    engine.x("xdotool", "mousemove", "--window", box, *map(str, QUESTION_OK), "click", "1")
    engine.focus()

    def test(shot):
        xs = [x for x, _ in shot.points(line_region(1), is_white)]
        right = max(xs) if xs else 0
        return 340 <= right <= 420, "line 1 reaches x %d (want 340 to 420: the typed %r, not ハル)" % (
            right, TYPED_NAME)
    s.wait_for("typed-name", s.both(test, s.icon_test("end")))


# The forest: a half transparent butterfly, a text that stays while the player clicks (the mouse
# icon), a golden circle drawn where the click was and the golden line of the left-hand branch.
CHOU_LEFT, CHOU_TOP = 430, 60
WING = (16, 16, 12, 12)  # inside a wing of chara\chou.bmp, away from its edge
NUT_CLICK = (150, 200)
GOLD = (255, 220, 80)


def forest(s):
    engine = s.engine
    chou, wood = s.source("chara/chou.bmp"), s.source("bg/forest.jpg")
    wing = (CHOU_LEFT + WING[0], CHOU_TOP + WING[1]) + WING[2:]
    blended = [tuple((b[i] + p[i]) // 2 for i in range(3)) for (_, _, b), (_, _, p) in
               zip(wood.pixels(wing), chou.pixels(WING))]
    want = tuple(round(sum(p[i] for p in blended) / len(blended)) for i in range(3))

    def butterfly(shot):
        got = shot.mean(wing)
        return near(got, want, 12), "mean of the wing %s is %s, half of forest and butterfly gives %s" % (
            wing, got, want)
    s.advance("butterfly-and-mouse-wait", lambda: engine.key("Return"), butterfly, s.text_lines_test([1]),
              s.icon_test("mouse"))
    engine.click(*NUT_CLICK)

    def nut(shot):
        got = shot.mean((NUT_CLICK[0] - 4, NUT_CLICK[1] - 4, 9, 9))
        gold = [shot.count(line_region(n), lambda p: near(p, GOLD, 40)) for n in (1, 2)]
        return near(got, GOLD, 10) and gold[0] >= 40 and gold[1] < 10, (
            "mean around the click %s is %s (want %s); golden text pixels in lines 1 and 2: %s (want 40 and under 10:"
            " the left-hand line)" % (NUT_CLICK, got, GOLD, gold))
    s.wait_for("nut-at-click", s.both(nut, s.icon_test("end")))


# The last chapter (ending.zns, loaded by "終わる"): a starry night, then the closing picture
# End\Card.BMP fades in on white. Outside the card the screen goes from the night to white.
NIGHT = (16, 24, 48)
NIGHT_BORDERS = [(20, 130, 120, 200), (500, 130, 120, 200)]  # beside the card, away from stars and text
CARD_LEFT, CARD_TOP = (640 - 320) // 2, (480 - 240) // 2
CARD_REGION = (CARD_LEFT + 40, CARD_TOP + 20, 240, 100)


def ending(s):
    engine = s.engine
    if "refill" in NOT_YET:  # the night and the white of the closing sequence are fills
        s.wait_for("last-chapter-text", s.both(s.text_lines_test([1, 2]), s.icon_test("end")))
        s.report.skip("ending-on-white", NOT_YET["refill"])
        engine.key("Return")
        status = engine.wait_exit(60)
        s.check("end-closes", status == 0, "after the ending the engine ended with status %s, want 0" % status)
        return
    night = s.wait_for("last-chapter-night", lambda sh: (
        all(near(sh.mean(r), NIGHT, 6) for r in NIGHT_BORDERS) and near(sh.pixel(200, 60), (255, 255, 204), 20),
        "means beside the card place %s (want the night %s), star at 200,60 %s" % (
            [sh.mean(r) for r in NIGHT_BORDERS], NIGHT, sh.pixel(200, 60))))
    s.wait_for("last-chapter-text", s.both(s.text_lines_test([1, 2]), s.icon_test("end")))
    s.need("ending")
    card = s.source("end/card.bmp").mean((40, 20, 240, 100))
    before_card = night.mean(CARD_REGION)
    engine.key("Return")
    best, detail = 0.0, "no screenshot of the closing sequence"
    while engine.proc.poll() is None:
        try:
            shot = engine.screenshot(timeout=5)
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired, CheckFailed):
            break  # the window has gone
        whiteness = min(min((shot.mean(r)[i] - NIGHT[i]) / (255 - NIGHT[i]) for i in range(3))
                        for r in NIGHT_BORDERS)
        want = tuple(round(before_card[i] + whiteness * (card[i] - before_card[i])) for i in range(3))
        if whiteness > best and near(shot.mean(CARD_REGION), want, 30):
            best, s.report.last_shot = whiteness, shot
            detail = "beside the card %s, %.0f%% of the way from the night to white; the card %s, want %s" % (
                [shot.mean(r) for r in NIGHT_BORDERS], 100 * whiteness, shot.mean(CARD_REGION), want)
    # Screenshots are slow beside a 2 s fade; a quarter of the way is far from the night that a fill
    # left undone keeps beside the card.
    s.check("ending-on-white", best >= 0.25, "the closing picture fades in on white: %s (want 25%%)" % detail)
    status = engine.wait_exit(60)
    s.check("end-closes", status == 0, "after the ending the engine ended with status %s, want 0" % status)


def skip_keys(s, folder):
    """Shift as the typing skip key, and F1 as the jump to "#MENU"."""
    set_ini_value(os.path.join(folder, "razezivi.ini"), "TEXT", "TELOWAIT", str(SLOW_TELOWAIT))
    engine = s.engine
    window_checks(s)
    engine.focus()
    engine.key_down("shift")
    try:
        # Without the skip the two lines would take minutes to type.
        shot = s.wait_for("shift-cuts-typing", s.both(s.text_lines_test([1, 2]), s.icon_test("end")), timeout=30)
        first_line = shot.points(line_region(1), is_white)
        s.advance("enter-next-text", lambda: engine.key("Return"), s.icon_test("end"), when="after Enter")
        if "shortcuts" in NOT_YET:
            s.report.skip("f1-back-to-menu", NOT_YET["shortcuts"])
        else:
            engine.key("F1")
            s.wait_for("f1-back-to-menu", s.both(lambda sh: same_line(sh, first_line, "after F1"),
                                                 s.background_test("bg/sky.bmp"), s.icon_test("end")), timeout=30)
    finally:
        engine.key_up("shift")
    subprocess.run([s.args.closer, engine.window], env=engine.env, check=True, timeout=20)
    status = engine.wait_exit(30)
    s.check("engine-exits", status == 0, "closed by WM_DELETE_WINDOW: status %s, want 0" % status)
    ini = parse_ini(os.path.join(folder, "razezivi.ini"))
    got = ini.get("TEXT", {}).get("TELOWAIT")
    s.check("telowait-kept", got == str(SLOW_TELOWAIT), "TEXT/TELOWAIT after exit %s, want %d" % (
        got, SLOW_TELOWAIT))


def full_screen(s, folder, screen):
    """The stage fills the screen: scaled on a larger one, as it stands on a 640x480 one."""
    if screen != (CLIENT_W, CLIENT_H):
        s.need("fullscreen")
    engine = s.engine
    wid, info = engine.find_window(size=screen)
    caption = engine.caption()
    pos = (info.get("Absolute upper-left X"), info.get("Absolute upper-left Y"))
    s.check("fills-screen", pos == ("0", "0") and caption == CAPTION,
            "window %s named %r, %sx%s at %s,%s; want %r covering the %dx%d screen at 0,0" % (
                wid, caption, info.get("Width"), info.get("Height"), pos[0], pos[1], CAPTION, screen[0], screen[1]))
    # The largest whole factor, centred on black.
    scale = max(1, min(screen[0] // CLIENT_W, screen[1] // CLIENT_H))
    left, top = (screen[0] - CLIENT_W * scale) // 2, (screen[1] - CLIENT_H * scale) // 2
    x, y, w, h = SKY_REGION
    scaled = (left + x * scale, top + y * scale, w * scale, h * scale)
    s.wait_for("stage-shown", s.background_test("bg/sky.bmp", region=scaled, tolerance=10, source_region=SKY_REGION))
    if left > 0 and top > 0:
        bars = [(0, screen[1] // 2, left, 10), (screen[0] // 2, 0, 10, top)]

        def bars_black(shot):
            dark = [shot.count(r, lambda p: max(p) <= 8) for r in bars]
            want = [r[2] * r[3] for r in bars]
            return dark == want, "black pixels on the bars %s of %s" % (dark, want)
        s.wait_for("black-bars", bars_black, timeout=60)
    engine.proc.send_signal(signal.SIGTERM)
    status = engine.wait_exit(30)
    s.check("engine-exits", status == 0, "SIGTERM: the engine ended with status %s, want 0" % status)
    ini = parse_ini(os.path.join(folder, "razezivi.ini"))
    got = ini.get("SCREEN", {}).get("FULL")
    s.check("full-written", got == "1", "SCREEN/FULL after exit %s, want 1" % got)


def command_line(s, folder):
    """The scenario named on the command line is played, found like every data file."""
    with open(os.path.join(folder, EXTRA_SCENARIO_FILE), "wb") as f:
        f.write(EXTRA_SCENARIO)
    window_checks(s)
    s.wait_for("argument-scenario", s.both(s.background_test("bg/forest.jpg"), s.text_lines_test([1])))
    engine = s.engine
    engine.proc.send_signal(signal.SIGTERM)
    status = engine.wait_exit(30)
    s.check("engine-exits", status == 0, "SIGTERM: the engine ended with status %s, want 0" % status)
    ini = parse_ini(os.path.join(folder, "razezivi.ini"))
    got = ini.get("MAIN", {}).get("SCENARIO")
    s.check("settings-scenario-kept", got == "story.zns",
            "MAIN/SCENARIO after exit %r, want 'story.zns' (SCENARIOSET=0 keeps the settings' one)" % got)


def set_ini_value(path, section, key, value):
    """Replaces one value in the game's CR LF settings file, as an author would edit it."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    current = None
    for i, line in enumerate(lines):
        if line.startswith(b"["):
            current = line.strip(b"[]").decode()
        elif current == section and line.split(b"=")[0] == key.encode():
            lines[i] = key.encode() + b"=" + value.encode()
            break
    else:
        raise CheckFailed("%s/%s not in %s" % (section, key, path))
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def same_line(shot, before, when):
    now = shot.points(line_region(1), is_white)
    same = len(now & before) / (len(now | before) or 1)
    return (len(before) >= 40 and same >= 0.9,
            "message line 1 %s has %d white pixels, %.0f%% the same as the first message (want 90%%)" % (
                when, len(now), 100 * same))


def different_line(shot, before, when):
    now = shot.points(line_region(1), is_white)
    union = len(now | before) or 1
    same = len(now & before) / union
    return (len(now) >= 40 and same < 0.7,
            "message line 1 %s has %d white pixels, %.0f%% the same as before (want other text)" % (
                when, len(now), 100 * same))


def both_results(*results):
    return all(r[0] for r in results), "; ".join(r[1] for r in results)


def choice_row(n):
    """Screen rectangle of message line n, where a choice item under a message stands."""
    return (32, MESSAGE_Y + (n - 1) * LINE_H, CLIENT_W - 32, LINE_H)


BLOSSOM_HIGHLIGHT = (200, 60, 110)  # the last choice's selectbackcolor


def highlight_test(lit, dark, colour=None):
    """The highlight behind the item in row lit, none in row dark: blue, or near colour."""
    lit_test = is_highlight if colour is None else (lambda p: near(p, colour, 30))

    def test(shot):
        a, b = shot.count(lit, lit_test), shot.count(dark, lit_test)
        return a >= 150 and b < 20, "%s highlight pixels: %d in the row at y %d (need 150), %d in the row at y %d" \
            " (need under 20)" % (colour or "blue", a, lit[1], b, dark[1])
    return test


def pack_archive(s, folder):
    s.need("pictures", "archive")
    if not s.args.packer:
        raise Skipped("no archive packer given (--packer)")
    names = [os.path.join(folder, p) for p in PACKED_PICTURES]
    subprocess.run([s.args.packer, os.path.join(folder, "veskadv.dat")] + names, check=True, timeout=60)
    for path in names:
        os.remove(path)
    print("packed %d pictures into veskadv.dat and removed the loose files" % len(names))


def copy_game(args, root):
    """A copy of the game folder in root, with a link to the engine in it."""
    folder = os.path.join(root, "game")
    shutil.copytree(args.game, folder, symlinks=False,
                    ignore=shutil.ignore_patterns("tools", "veskadv", "veskadv.dat", "DATA*.znd"))
    os.symlink(os.path.abspath(args.veskadv), os.path.join(folder, "veskadv"))
    return folder


RUNS = {
    "startup": lambda s, folder: run_close(s, folder, "window"),
    "sigterm": lambda s, folder: run_close(s, folder, "signal"),
    "play": play,
    "archive": play,
    "wm": play,
    "wmsaveload": save_and_load,
    "title": title_over_desktop,
    "keys": skip_keys,
    "quit": quit_box,
    "saveload": save_and_load,
    "commandline": command_line,
    "fullscreen": lambda s, folder: full_screen(s, folder, BIG_SCREEN),
    "smallscreen": lambda s, folder: full_screen(s, folder, (CLIENT_W, CLIENT_H)),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--run", required=True, choices=sorted(RUNS))
    parser.add_argument("--veskadv", required=True, help="the built engine")
    parser.add_argument("--game", required=True, help="the sample game folder")
    parser.add_argument("--out", required=True, help="folder for the screenshots of failed checks")
    parser.add_argument("--closer", help="the e2e_closewindow helper")
    parser.add_argument("--packer", help="command that writes an archive: <packer> <archive> <files...>")
    parser.add_argument("--painter", help="the e2e_colourwindow helper")
    parser.add_argument("--keep-shots", action="store_true", help="save the screenshot of every check")
    parser.add_argument("--all", action="store_true", help="run the checks of areas that are not in yet too")
    args = parser.parse_args()
    if args.all:
        NOT_YET.clear()

    return xsession.run_script(lambda runner: play_run(args, runner))


def script_main(run_name, description, extra_args, body):
    """The main() of a script that plays a run of its own: --veskadv, --game and --out and the
    options in extra_args, all required; body(args, runner) gives the run's exit status."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--veskadv", "--game", "--out") + tuple(extra_args):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    args.run = run_name
    return xsession.run_script(lambda runner: body(args, runner))


def scenario_run(args, runner, scenario, play, prepare=None, window_manager=False):
    """A run on a copy of the game whose story.zns is scenario, on a bare X server (or one with
    openbox): prepare(folder) adds what else the scenario needs, then play(session, folder) checks
    the engine started there; the run's exit status is returned."""
    report = Report(args.out, args.run)

    def steps():
        folder = copy_game(args, runner.root)
        with open(os.path.join(folder, "story.zns"), "wb") as f:
            f.write(scenario)
        if prepare:
            prepare(folder)
        runner.start_xvfb(window_manager=window_manager)
        play(Session(args, report, Engine(args, runner, folder)), folder)
    return xsession.run_checks(report, steps)


def play_run(args, runner):
    report = Report(args.out, args.run)
    report.keep_all = args.keep_shots

    def steps():
        folder = copy_game(args, runner.root)
        s = Session(args, report, None)
        s.runner = runner
        if args.run == "archive":
            pack_archive(s, folder)
        if args.run == "fullscreen":
            set_ini_value(os.path.join(folder, "razezivi.ini"), "SCREEN", "FULL", "1")
        if args.run == "title":
            set_ini_value(os.path.join(folder, "razezivi.ini"), "TITLE", "FADE", str(TITLE_FADE))
            set_ini_value(os.path.join(folder, "razezivi.ini"), "TITLE", "TIME", str(TITLE_TIME))
        runner.start_xvfb({"smallscreen": (CLIENT_W, CLIENT_H), "fullscreen": BIG_SCREEN}.get(args.run, (SCREEN_W, SCREEN_H)),
                          window_manager=args.run in WM_RUNS)
        if args.run == "title":
            desktop_colour_window(s, runner)
        s.engine = Engine(args, runner, folder)
        if RUNS[args.run] is play:
            # From the start: the opening card shows as soon as the main window does.
            s.opening_watch = FrameWatch(s.engine)
        RUNS[args.run](s, folder)
    return xsession.run_checks(report, steps)


if __name__ == "__main__":
    sys.exit(main())
