"""Full screen and back through the right button's menu, many times, on a slow desktop: the X
server and the window manager are paused and let go again in short bursts all through the run, as
a busy machine holds them up, so the engine's requests and the window manager's answers meet in
many orders. After every switch the game window stands as asked:
  - full screen: mapped over the whole screen (under openbox: in the full-screen state);
  - back: mapped at 640x480 (under openbox: managed again, framed, and no longer full screen).
Every right press on the screen image of the waiting game opens the menu, the first one after a
switch too. Without --wm the same switches run on a bare X server.
"""
import os
import random
import re
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (SCREEN_H, SCREEN_W, check, engine_script_main, frame_extents, game_folder,  # noqa: E402
                      geometry, outer_rect, repeat_until, run, visible_window, wait_until)

MENU = "^\u3081\u306b\u3085\uff5e$"  # めにゅ～
MENU_SCREEN = (60, 116)  # スクリーン
MENU_BACK = (60, 164)  # 戻る
ROUND_TRIPS = 20


class SlowDesktop:
    """Pauses the given processes in turn for a few milliseconds at a time, until stopped."""

    def __init__(self, pids):
        self.pids = pids
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        pace = random.Random(29)
        while not self.done.is_set():
            pid = pace.choice(self.pids)
            try:
                os.kill(pid, signal.SIGSTOP)
                self.done.wait(pace.uniform(0.002, 0.03))
            finally:
                os.kill(pid, signal.SIGCONT)
            self.done.wait(pace.uniform(0.0005, 0.005))

    def stop(self):
        self.done.set()
        self.thread.join()
        for pid in self.pids:
            try:
                os.kill(pid, signal.SIGCONT)
            except ProcessLookupError:
                pass


def engine_window(pid, env):
    """The engine's window of the game, in the window or over the whole screen."""
    for window in run(["xdotool", "search", "--pid", str(pid)], env).stdout.split():
        info = geometry(window, env)
        if (info.get("Width"), info.get("Height")) in (("640", "480"), (str(SCREEN_W), str(SCREEN_H))):
            return window
    return None


def client_list(env):
    out = run(["xprop", "-root", "_NET_CLIENT_LIST"], env).stdout
    return {int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", out)}


def net_wm_state(window, env):
    return run(["xprop", "-id", window, "_NET_WM_STATE"], env).stdout


def wm_state(window, env):
    out = run(["xprop", "-id", window, "WM_STATE"], env).stdout
    found = re.search(r"window state:\s*(\w+)", out)
    return found.group(1) if found else "none"


class Switcher:
    def __init__(self, window, env, wm, label):
        self.window, self.env, self.wm, self.label = window, env, wm, label

    def x(self, *cmd):
        return run(["xdotool"] + list(cmd), self.env)

    def pointer(self):
        out = self.x("getmouselocation", "--shell").stdout
        return tuple(int(re.search(r"^%s=(-?\d+)" % k, out, re.M).group(1)) for k in ("X", "Y"))

    def open_menu(self, what):
        """One right press on the screen image must open the menu."""
        at = self.pointer()
        self.x("click", "3")
        menu = wait_until("the menu", lambda: visible_window(MENU, self.env), 30, quiet=True)
        check(menu is not None, "%s %s: the first right press on the screen image opens the menu" % (self.label, what))
        if self.wm:
            # The menu is put with its frame's corner at the pointer once the window manager has
            # framed it, which may be just after it shows; a click aimed before that misses. Not
            # yet framed, it may stand at the pointer by itself, and is moved when the frame comes.
            placed = wait_until("the menu framed at the pointer", lambda: frame_extents(menu, self.env)[2] > 0
                                and outer_rect(menu, self.env)[:2] == at, 30, quiet=True)
            check(placed, "%s %s: the menu stands at the pointer (now %s, the pointer at %s)" % (
                self.label, what, outer_rect(menu, self.env)[:2], at))
        return menu

    def click_in(self, window, at):
        self.x("mousemove", "--window", window, str(at[0]), str(at[1]))
        self.x("click", "1")

    def state(self):
        info = geometry(self.window, self.env)
        size = (int(info.get("Width", 0)), int(info.get("Height", 0)))
        at = (int(info.get("Absolute upper-left X", -1)), int(info.get("Absolute upper-left Y", -1)))
        return info.get("Map State"), size, at

    def shown_as(self, full):
        mapped, size, at = self.state()
        if mapped != "IsViewable":
            return False
        if full:
            ok = size == (SCREEN_W, SCREEN_H) and at == (0, 0)
            return ok and (not self.wm or "_NET_WM_STATE_FULLSCREEN" in net_wm_state(self.window, self.env))
        if size != (640, 480):
            return False
        if not self.wm:
            return True
        return (wm_state(self.window, self.env) == "Normal" and int(self.window) in client_list(self.env)
                and "_NET_WM_STATE_FULLSCREEN" not in net_wm_state(self.window, self.env)
                and frame_extents(self.window, self.env)[2] > 0)

    def describe(self):
        mapped, size, at = self.state()
        text = "%s %dx%d at %d,%d" % ((mapped,) + size + at)
        if self.wm:
            text += ", WM_STATE %s, %s the client list, %s" % (
                wm_state(self.window, self.env), "in" if int(self.window) in client_list(self.env) else "not in",
                net_wm_state(self.window, self.env).strip())
        return text

    def switch(self, full, number):
        what = "%s %d" % ("to full screen" if full else "back to the window", number)
        if full:
            self.x("mousemove", "--window", self.window, "300", "200")
        else:
            self.x("mousemove", str(SCREEN_W // 2), str(SCREEN_H // 2))
        menu = self.open_menu(what)
        self.click_in(menu, MENU_SCREEN)
        self.click_in(menu, MENU_BACK)
        shown = wait_until(what, lambda: self.shown_as(full), 60, quiet=True)
        check(shown, "%s %s: the game window %s (now %s)" % (
            self.label, what, "covers the screen" if full else "stands at 640x480 again", self.describe()))


def switch_run(args, runner):
    label = args.label
    xvfb = runner.start_xvfb(window_manager=args.wm)
    env = runner.env(xvfb.display)
    game = game_folder(runner, args.veskadv, "veskadv")
    with open(os.path.join(game, "razezivi.ini"), "wb") as f:
        f.write(b"[SCREEN]\r\nFULL=0\r\n[TITLE]\r\nTIME=0\r\n[TEXT]\r\nTELOWAIT=0\r\n[MAIN]\r\nSCENARIO=s.zns\r\n")
    with open(os.path.join(game, "s.zns"), "wb") as f:
        f.write(b"#A\r\n[fill]0,0,128\r\n[flip]\r\n[text]switch\r\n[text]end\r\n")
    proc = runner.start("veskadv", ["./veskadv"], cwd=game, env=env)
    slow = None
    try:
        window = wait_until("the game window", lambda: engine_window(proc.pid, env))
        switcher = Switcher(window, env, args.wm, label)
        wait_until("the game window to be shown", lambda: switcher.shown_as(False), 60)
        # A press that comes before the page's wait icon is dropped with the queued input, on
        # purpose; once a press has opened the menu, the game waits and no press may be lost.
        switcher.x("mousemove", "--window", window, "300", "200")
        menu = repeat_until(lambda: switcher.x("click", "3"), lambda: visible_window(MENU, env),
                            "the menu over the waiting game", 60)
        switcher.click_in(menu, MENU_BACK)
        wait_until("the menu to close", lambda: not visible_window(MENU, env), 30)
        slow = SlowDesktop([xvfb.proc.pid] + ([xvfb.wm.pid] if xvfb.wm else []))
        for number in range(1, ROUND_TRIPS + 1):
            switcher.switch(True, number)
            switcher.switch(False, number)
    finally:
        if slow:
            slow.stop()
    return 0


def main():
    return engine_script_main(__doc__, switch_run, "vesk-e2e-switch-", "screen switch")


if __name__ == "__main__":
    sys.exit(main())
