"""SIGTERM ends veskpack and veskconf in each of their states: the main window idle, a modal box
open, and veskpack while it writes an archive. Each tool runs for real under Xvfb from a game
folder of its own, gets SIGTERM (once SIGINT, as Ctrl+C in its terminal sends) in the state and
has QUIT_LIMIT seconds to end with status 0.
veskpack then has written its settings as after its close box; an archive that was being
written is either not there or whole, the earlier one is kept, and no temporary file is left.
veskconf discards the edits as its close box does: razezivi.ini is byte for byte as it was.
"""
import argparse
import os
import signal
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import check, run, wait_until  # noqa: E402

QUIT_LIMIT = 20
BUILDER_CAPTION = "連結1.01"
CONF_CAPTION = "VESK設定プログラム Ver.1.04"
OLD_LIST = b"a.bmp\r\nb.bmp\r\nc.bmp\r\n"
OLD_ARCHIVE = b"an archive of an earlier run"
CONF_INI = b"[SCREEN]\r\nFULL=1\r\n[MAIN]\r\nSCENARIO=first.zns\r\n[POS]\r\nMESSAGEX=40\r\n"


class Tool:
    """One tool on a game folder of its own under the shared X server."""

    def __init__(self, runner, program, name, state):
        self.runner, self.name, self.state = runner, name, state
        self.folder = os.path.join(runner.root, "%s-%s" % (name, state.replace(" ", "-")))
        os.makedirs(self.folder)
        os.symlink(os.path.abspath(program), os.path.join(self.folder, name))
        self.env = runner.env(runner.xvfb.display)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.proc = None
        self.main = None

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def start(self):
        self.proc = self.runner.start("%s-%s" % (self.name, self.state.replace(" ", "-")), ["./" + self.name],
                                      cwd=self.folder, env=self.env)

    def windows(self):
        out = run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "."], self.env)
        return out.stdout.split()

    def caption(self, wid):
        return run(["xdotool", "getwindowname", wid], self.env).stdout.rstrip("\n")

    def wait_window(self, what, test):
        def find():
            if self.proc.poll() is not None:
                raise xsession.Failed("%s %s: ended (status %s) before %s" % (
                    self.name, self.state, self.proc.returncode, what))
            return next((w for w in self.windows() if test(w)), None)
        return wait_until(what, find, 60)

    def wait_main(self, caption):
        self.main = self.wait_window("its window", lambda w: self.caption(w) == caption)
        return self.main

    def wait_box(self):
        """A window of the tool's other than its main window: the modal box."""
        return self.wait_window("a modal box", lambda w: w != self.main and self.caption(w) != "")

    def press_for_box(self, press):
        """Presses until the box opens: input that comes before the window takes it is lost, and
        once the box is open the main window takes none."""
        def box():
            if self.proc.poll() is not None:
                raise xsession.Failed("%s %s: ended (status %s) before its box" % (
                    self.name, self.state, self.proc.returncode))
            return next((w for w in self.windows() if w != self.main and self.caption(w) != ""), None)
        return xsession.repeat_until(press, box, "a modal box", 60)

    def menu(self, item_key):
        run(["xdotool", "windowactivate", "--sync", self.main], self.env)
        xsession.choose_from_menu(self.main, "alt+f", item_key, self.env)

    def click(self, x, y):
        run(["xdotool", "mousemove", "--window", self.main, str(x), str(y), "click", "1"], self.env)

    def terminate(self, signum=signal.SIGTERM):
        time.sleep(0.5)
        sent = time.monotonic()
        self.proc.send_signal(signum)
        try:
            status = self.proc.wait(timeout=QUIT_LIMIT)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, "%s %s: %s ended it with status %s after %.2f s (limit %d s)" % (
            self.name, self.state, signal.Signals(signum).name, status, time.monotonic() - sent, QUIT_LIMIT))

    def leftovers(self):
        return [n for n in os.listdir(self.folder) if n.startswith(".") and ".tmp" in n]


def bmp(width, height):
    row = (b"\x00\x00\xff" * width).ljust((width * 3 + 3) & ~3, b"\0")
    data = row * height
    header = b"BM" + (54 + len(data)).to_bytes(4, "little") + b"\0\0\0\0" + (54).to_bytes(4, "little")
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little") + \
        (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24)
    return header + info + data


# veskpack's states: how each is reached once the tool runs, and what the end command has written.

def builder_idle(tool):
    tool.wait_main(BUILDER_CAPTION)


def builder_open_dialog(tool):
    tool.wait_main(BUILDER_CAPTION)
    return tool.press_for_box(lambda: tool.menu("o"))


def builder_box_at_start(tool):
    # The list names a file that is gone: its message box opens while the window is made.
    tool.wait_box()


def builder_writing(tool):
    tool.wait_main(BUILDER_CAPTION)
    # A source gone since it was listed holds the writer at its message box after the first entry.
    os.remove(tool.path("b.bmp"))
    return tool.press_for_box(lambda: tool.menu("c"))


BUILDER_STATES = [
    # name, files to remove before the start, how the state is reached, list file rewritten
    ("idle", [], builder_idle, False),
    # Ctrl+C in the terminal that started it
    ("idle, Ctrl+C", [], builder_idle, False),
    ("open dialog", [], builder_open_dialog, False),
    ("message box at start", ["c.bmp"], builder_box_at_start, False),
    ("writing the archive", [], builder_writing, True),
]


def builder_in_state(runner, program, state):
    name, removed, reach, writes_list = state
    tool = Tool(runner, program, "veskpack", name)
    for leaf in ("a.bmp", "b.bmp", "c.bmp"):
        tool.write(leaf, bmp(64, 64))
    for leaf in removed:
        os.remove(tool.path(leaf))
    tool.write("veskadv.lst", OLD_LIST)
    tool.write("veskadv.dat", OLD_ARCHIVE)
    tool.start()
    reach(tool)
    print("veskpack %s: reached" % name, flush=True)
    tool.terminate(signal.SIGINT if "Ctrl+C" in name else signal.SIGTERM)
    settings = tool.read("veskdata.ini")
    for line in (b"DATAFILE=veskadv.dat", b"DATAFILELIST=veskadv.lst", b"WIDTH=640", b"HEIGHT=480"):
        check(line + b"\r\n" in settings, "veskpack %s: the settings written at exit hold %s" % (name, line.decode()))
    check(b"\r\nTOP=" in settings and b"\r\nLEFT=" in settings,
          "veskpack %s: the settings written at exit hold TOP and LEFT" % name)
    folder = tool.folder.encode() + b"/"
    want_list = b"".join(folder + leaf + b"\r\n" for leaf in (b"a.bmp", b"b.bmp", b"c.bmp")) if writes_list \
        else OLD_LIST
    check(tool.read("veskadv.lst") == want_list, "veskpack %s: the list file %s" % (
        name, "written by the end command" if writes_list else "as it was"))
    check(tool.read("veskadv.dat") == OLD_ARCHIVE, "veskpack %s: the earlier archive is kept whole" % name)
    check(tool.leftovers() == [], "veskpack %s: no temporary file left (%s)" % (name, tool.leftovers()))
    xsession.check_no_key_held(runner.xvfb.display, "veskpack " + name)


# veskconf's states.

def conf_idle(tool):
    tool.wait_main(CONF_CAPTION)
    tool.click(60, 184)  # Check_DEBUG: an edit that the signal must discard


def conf_error_box(tool):
    os.chmod(tool.path("razezivi.ini"), stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
    tool.wait_main(CONF_CAPTION)
    # OK: the write is refused and its error box opens.
    return tool.press_for_box(lambda: tool.click(189, 300))


CONF_STATES = [("idle", conf_idle), ("error box", conf_error_box)]


def conf_in_state(runner, program, state):
    name, reach = state
    tool = Tool(runner, program, "veskconf", name)
    tool.write("razezivi.ini", CONF_INI)
    tool.start()
    reach(tool)
    print("veskconf %s: reached" % name, flush=True)
    tool.terminate()
    check(tool.read("razezivi.ini") == CONF_INI, "veskconf %s: razezivi.ini byte for byte as it was" % name)
    check(tool.leftovers() == [], "veskconf %s: no temporary file left (%s)" % (name, tool.leftovers()))
    xsession.check_no_key_held(runner.xvfb.display, "veskconf " + name)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--veskpack", required=True)
    parser.add_argument("--veskconf", required=True)
    args = parser.parse_args()

    def body(runner):
        runner.start_xvfb()
        failed = []
        cases = [("veskpack " + s[0], builder_in_state, args.veskpack, s) for s in BUILDER_STATES] + \
                [("veskconf " + s[0], conf_in_state, args.veskconf, s) for s in CONF_STATES]
        for label, test, program, state in cases:
            try:
                test(runner, program, state)
            except xsession.Failed as e:
                if not str(e).startswith(label):  # a check has printed its own line
                    print("FAIL  %s: %s" % (label, e), flush=True)
                failed.append(label)
        if failed:
            print("failed states: %s" % ", ".join(failed))
        return 1 if failed else 0

    return xsession.run_script(body, "vesk-e2e-toolquit-")


if __name__ == "__main__":
    sys.exit(main())
