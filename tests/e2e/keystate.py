"""GetAsyncKeyState on the X11 platform: starts its own Xvfb and runs the key-state program
(tests/e2e/keystate.cpp) on it, which presses and releases the skip keys with xdotool and
reads them without processing events."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import run_script  # noqa: E402


def main():
    def body(runner):
        env = runner.env(runner.start_xvfb().display)
        env["QT_QPA_PLATFORM"] = "xcb"
        proc = runner.start("keystate", [sys.argv[1]], env=env)
        status = proc.wait(timeout=90)
        print("keystate program ended with status %d" % status)
        return status
    return run_script(body, "vesk-e2e-keys-")


if __name__ == "__main__":
    sys.exit(main())
