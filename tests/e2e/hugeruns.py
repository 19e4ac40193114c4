"""A hostile run-length picture: 120 bytes that declare 9000 x 9000 pixels, shown by pic, chara,
bpicture, bpic and picture. Once through them all, the engine goes on (its screen turns green)
having held no more than the pictures themselves; shown over and over, SIGTERM sent while the
engine is at work on them ends it within QUIT_LIMIT seconds with status 0 and its settings
written as after any other quit.
"""
import argparse
import os
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quitsignal  # noqa: E402
import xsession  # noqa: E402
from xsession import check  # noqa: E402

SIDE = 9000
# Generous for busy cores and a sanitizer build, far below the many seconds a decoder that costs
# more than the pixels it writes takes.
QUIT_LIMIT = 5.0
# The picture's pixels alone (9000 x 9000 x 3): the engine at work on it holds at least this.
PICTURE_BYTES = SIDE * SIDE * 3
# The engine keeps up to four such pictures at once (the back buffer, the screen, a picture being
# read, its copy); decoding them needs nothing more than their pixels and the engine's own memory.
MEMORY_LIMIT = 4 * PICTURE_BYTES + (100 << 20)
# In the sanitizer build freed pictures wait in the sanitizer's quarantine, counted in the peak.
SANITIZED = os.environ.get("VESK_SANITIZED") == "1"
# There the way out also hands a gigabyte of pictures back through the sanitizer's allocator,
# which on fully busy cores has taken over 6 s; the decoder's stop is what is timed.
if SANITIZED:
    QUIT_LIMIT = 15.0


def huge_runs():
    """8-bit run-length data: runs of 255 red pixels, jumps far across the picture, the end."""
    runs = b"\xff\x01" * 10 + b"\x00\x02\xc8\x64" * 8 + b"\xff\x01" * 2 + b"\x00\x01"
    palette = b"\xff\xff\xff\x00" + b"\x00\x00\xff\x00"
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE, 1, 8, 1, len(runs), 2835, 2835, 2, 0)
    data = b"BM" + struct.pack("<IHHI", offset + len(runs), 0, 0, offset) + info + palette + runs
    assert len(data) == 120
    return data


COMMANDS = "[pic]huge.bmp\n[chara]huge.bmp\n[bpicture]0,0,huge.bmp\n[bpic]0,0,huge.bmp\n[picture]huge.bmp\n"
ONCE = "#START\n" + COMMANDS + "[fill]00ff00\n[flip]\n[wait]600000\n"
OVER_AND_OVER = "#START\n#LOOP\n" + COMMANDS + "[go]#LOOP\n"
GREEN = b"\x00\xff\x00"


def status_kib(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--veskadv", required=True)
    parser.add_argument("--game", required=True)
    args = parser.parse_args()

    def start(runner, name, scenario):
        run = quitsignal.Run(args, runner, name)
        run.write("story.zns", quitsignal.sjis(scenario))
        run.write("huge.bmp", huge_runs())
        run.start()
        run.wait_main()
        return run

    def end(run):
        sent = time.monotonic()
        run.proc.send_signal(signal.SIGTERM)
        try:
            status = run.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - sent
        print("%s: ended %.2f s after SIGTERM, status %s" % (run.name, took, status), flush=True)
        check(status == 0, "%s: SIGTERM ends the engine with status 0 (got %s)" % (run.name, status))
        quitsignal.settings_checks(run, "story.zns")
        return took

    def once(runner):
        run = start(runner, "once", ONCE)
        grabber = xsession.WindowGrabber(runner.xvfb.display)

        def green():
            if run.proc.poll() is not None:
                raise xsession.Failed("the engine ended (status %s) showing the pictures" % run.proc.returncode)
            shot = grabber.ppm(run.main)
            return shot is not None and shot.endswith(GREEN * 16) and GREEN * 640 in shot
        try:
            xsession.wait_until("the screen to turn green after the pictures", green, seconds=240)
        finally:
            grabber.close()
        peak = status_kib(run.proc.pid, "VmHWM") * 1024
        print("once: peak memory %d MB" % (peak >> 20), flush=True)
        if SANITIZED:
            print("once: the peak is not judged in the sanitizer build", flush=True)
        else:
            check(peak <= MEMORY_LIMIT, "once: the engine held at most %d MB showing the pictures (peak %d MB)" % (
                MEMORY_LIMIT >> 20, peak >> 20))
        end(run)

    def over_and_over(runner):
        run = start(runner, "over-and-over", OVER_AND_OVER)
        pid = run.proc.pid
        # at work on the pictures: their pixels are in memory
        xsession.wait_until("the engine holding a decoded 9000 x 9000 picture",
                            lambda: run.proc.poll() is None and status_kib(pid, "VmRSS") * 1024 >= PICTURE_BYTES,
                            seconds=120)
        took = end(run)
        check(took <= QUIT_LIMIT, "over-and-over: SIGTERM ends the engine within %.1f s (took %.2f s)" % (
            QUIT_LIMIT, took))

    def body(runner):
        runner.start_xvfb()
        once(runner)
        over_and_over(runner)
        return 0

    return xsession.run_script(body)


if __name__ == "__main__":
    sys.exit(main())
