"""GetAsyncKeyState on the X11 platform: starts its own Xvfb and runs the key-state program
(tests/e2e/keystate.cpp) on it, which presses and releases the skip keys with xdotool and
reads them without processing events."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Xvfb  # noqa: E402


def main():
    xvfb = Xvfb()
    try:
        env = dict(os.environ, DISPLAY=xvfb.display, QT_QPA_PLATFORM="xcb")
        return subprocess.run([sys.argv[1]], env=env, timeout=90).returncode
    finally:
        xvfb.stop()


if __name__ == "__main__":
    sys.exit(main())
