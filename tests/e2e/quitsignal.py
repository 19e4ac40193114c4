"""SIGTERM ends the engine in every state that blocks: each modal box and window it opens, the
title window's stay, a typed page, a fade, a timed wait, a movie and the closing sound's wait.
The engine must end with status 0 and write its settings as after any other quit.

Each state runs on its own copy of the sample game with its own scenario and settings; the
engine is driven into the state under Xvfb, gets SIGTERM and has QUIT_LIMIT seconds to end. Every
state would hold the engine for minutes on its own, so an engine that ends in time has not
waited for the state to finish.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_game as harness  # noqa: E402
import xsession  # noqa: E402
from xsession import check  # noqa: E402

QUIT_LIMIT = 30
MAIN_CAPTION = "VESK Adventure SYSTEM"
MAIN_SIZE = (640, 480)
TITLE_SIZE = (205, 203)
# Client coordinates of the buttons on the right of the SAVE/LOAD window.
SAVELOAD_SAVE, SAVELOAD_LOAD, SAVELOAD_URL = (205, 20), (205, 52), (205, 84)


def sjis(text):
    return text.replace("\n", "\r\n").encode("cp932")


TEXT_LINE = "このページは一文字ずつゆっくりと書かれていきます。"
WAITING = "#START\n[textnw]待っています\n[wait]600000\n"


class Run:
    """One engine on its own game copy under the shared X server."""

    def __init__(self, args, runner, name):
        self.args, self.runner, self.name = args, runner, name
        self.folder = os.path.join(runner.root, name)
        shutil.copytree(args.game, self.folder, symlinks=False,
                        ignore=shutil.ignore_patterns("tools", "veskadv", "veskadv.dat", "DATA*.znd"))
        os.symlink(os.path.abspath(args.veskadv), os.path.join(self.folder, "veskadv"))
        self.env = runner.env(runner.xvfb.display)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.proc = None
        self.main = None

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def set_ini(self, changes):
        """Replaces key values of razezivi.ini (section, key, value); the other lines stay."""
        path = os.path.join(self.folder, "razezivi.ini")
        with open(path, "rb") as f:
            lines = f.read().decode("cp932").splitlines()
        for section, key, value in changes:
            at = lines.index("[%s]" % section) + 1
            while at < len(lines) and not lines[at].startswith(key + "="):
                at += 1
            lines[at:at + 1] = ["%s=%s" % (key, value)]
        with open(path, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))

    def start(self):
        self.proc = self.runner.start("engine-" + self.name, ["./veskadv"], cwd=self.folder, env=self.env)

    def x(self, *cmd):
        return xsession.run(list(cmd), self.env)

    def wait_window(self, what, test, seconds=60):
        return xsession.wait_window(what, test, self.env, self.proc, seconds)

    def wait_main(self):
        self.main = self.wait_window("the main window", lambda w: xsession.client_size(w, self.env) == MAIN_SIZE and
                                     xsession.window_name(w, self.env) == MAIN_CAPTION)
        return self.main

    def wait_named(self, caption):
        return self.wait_window("a window named %r" % caption,
                                lambda w: w != self.main and xsession.window_name(w, self.env) == caption)

    def key(self, wid, name):
        xsession.press_key(wid, name, self.env)

    def click(self, wid, x, y, button="1"):
        self.x("xdotool", "mousemove", "--window", wid, str(x), str(y))
        self.x("xdotool", "click", button)


# How each state is reached: from the start of the engine to the state on the screen.

def main_then(keys=(), caption=None, clicks=()):
    """The main window, then the window named caption that the keys or clicks open. Input given
    while the engine types its first text is dropped with it, so it is given again until the
    window shows."""
    def reach(run):
        wid = run.wait_main()
        if not keys and not clicks:
            return run.wait_named(caption) if caption else wid

        def give():
            for name in keys:
                run.key(wid, name)
            for button in clicks:
                run.click(wid, 300, 200, button)

        def named():
            if run.proc.poll() is not None:
                raise xsession.Failed("the engine ended (status %s) before %r" % (run.proc.returncode, caption))
            return next((w for w in xsession.visible_windows(run.env)
                         if w != run.main and xsession.window_name(w, run.env) == caption), None)
        return xsession.repeat_until(give, named, "a window named %r" % caption, 90)
    return reach


def via_saveload(button, caption):
    def reach(run):
        box = main_then(keys=["s"], caption="SAVE/LOAD")(run)

        def named():
            return next((w for w in xsession.visible_windows(run.env)
                         if w not in (run.main, box) and xsession.window_name(w, run.env) == caption), None)
        return xsession.repeat_until(lambda: run.click(box, *button), named, "a window named %r" % caption, 90)
    return reach


def error_box(run):
    # The main window is not shown before its first scenario is read.
    return run.wait_named("veskadv")


def title(run):
    return run.wait_window("the title window", lambda w: xsession.client_size(w, run.env) == TITLE_SIZE)


def settle(seconds):
    def reach(run):
        wid = run.wait_main()
        time.sleep(seconds)
        return wid
    return reach


def silent_wav(ms):
    import struct
    rate = 22050
    data = b"\x00\x00" * (rate * ms // 1000)
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data)) + data)


def make_movie(run):
    subprocess.run([run.args.movie_maker, "--blue", "320", "240", "60", os.path.join(run.folder, "op.mpg")],
                   check=True, timeout=120)


def closing_sound(run):
    run.write("long.wav", silent_wav(120000))


# name, scenario, settings changes, what else the game needs, how the state is reached.
STATES = [
    ("error-box", None, [("MAIN", "SCENARIO", "missing.zns")], None, error_box),
    ("title", WAITING, [("TITLE", "TIME", "600")], None, title),
    ("typing", "#START\n[text]%s\n" % (TEXT_LINE * 2), [("TEXT", "TELOWAIT", "3000")], None, settle(2.0)),
    ("fade", "#START\n[fill]000000\n[fade]65535\n[wait]600000\n", [], None, settle(2.0)),
    ("wait", WAITING, [], None, settle(1.0)),
    ("movie", "#START\n[bgm]op.mpg\n[wait]600000\n", [], make_movie, settle(3.0)),
    ("closing-sound", "#START\n[end]\n", [("END", "BGM", "long.wav")], closing_sound, settle(4.0)),
    ("quit-box", WAITING, [], None, main_then(keys=["q"], caption="ゲームをやめますか？")),
    ("version-box", WAITING, [], None, main_then(keys=["Escape"], caption="バージョン情報")),
    ("menu-box", WAITING, [], None, main_then(clicks=["3"], caption="めにゅ～")),
    ("question", "#START\n[get]name,お名前は？,春\n[wait]600000\n", [], None, main_then(caption="質問")),
    ("saveload", WAITING, [], None, main_then(keys=["s"], caption="SAVE/LOAD")),
    ("save", WAITING, [], None, via_saveload(SAVELOAD_SAVE, "SAVE")),
    ("load", WAITING, [], None, via_saveload(SAVELOAD_LOAD, "LOAD")),
    ("url-box", WAITING, [], None, via_saveload(SAVELOAD_URL, "URL Input BOX")),
]


def settings_checks(run, scenario_name):
    """razezivi.ini as the engine writes it at exit: the keys it writes, and the game's own kept."""
    ini = harness.parse_ini(os.path.join(run.folder, "razezivi.ini"))
    pos = ini.get("POS", {})
    check("LEFT" in pos and "TOP" in pos,
          "%s: the settings written at exit hold POS/LEFT and POS/TOP: %s" % (run.name, pos))
    kept = [("MAIN", "SCENARIO", scenario_name), ("POS", "MESSAGEX", "12"), ("TITLE", "FADE", "500"),
            ("BGM", "CDDRIVE", "cd\\disc.cue")]
    got = [(sec, key, ini.get(sec, {}).get(key)) for sec, key, _ in kept]
    check(got == kept, "%s: the game's own keys after exit: %s" % (run.name, got))


def quit_in_state(args, runner, state):
    name, scenario, settings, prepare, reach = state
    run = Run(args, runner, name)
    if scenario is not None:
        run.write("story.zns", sjis(scenario))
    run.set_ini(settings)
    if prepare:
        prepare(run)
    run.start()
    wid = reach(run)
    print("%s: reached (window %s)" % (name, wid), flush=True)
    time.sleep(0.5)
    sent = time.monotonic()
    run.proc.send_signal(signal.SIGTERM)
    try:
        status = run.proc.wait(timeout=QUIT_LIMIT)
    except subprocess.TimeoutExpired:
        status = None
    took = time.monotonic() - sent
    check(status == 0, "%s: SIGTERM ended the engine with status %s after %.2f s (limit %d s)" % (
        name, status, took, QUIT_LIMIT))
    scenario_name = dict(((s, k), v) for s, k, v in settings).get(("MAIN", "SCENARIO"), "story.zns")
    settings_checks(run, scenario_name)
    xsession.check_no_key_held(runner.xvfb.display, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--veskadv", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--movie-maker", required=True)
    parser.add_argument("--only", help="the one state to run")
    args = parser.parse_args()

    def body(runner):
        runner.start_xvfb()
        failed = []
        for state in STATES:
            if args.only and state[0] != args.only:
                continue
            try:
                quit_in_state(args, runner, state)
            except xsession.Failed as e:
                if not str(e).startswith(state[0] + ":"):  # a check has printed its own line
                    print("FAIL  %s: %s" % (state[0], e), flush=True)
                failed.append(state[0])
        if failed:
            print("failed states: %s" % ", ".join(failed))
        return 1 if failed else 0

    return xsession.run_script(body)


if __name__ == "__main__":
    sys.exit(main())
