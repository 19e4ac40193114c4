"""A hostile run-length picture: 120 bytes that declare 9000 x 9000 pixels, shown over and over by
pic, chara, bpicture, bpic and picture. The engine shows it without holding more than the picture
itself, and SIGTERM, sent while it is at work on such pictures, ends it within QUIT_LIMIT seconds
with status 0 and its settings written as after any other quit.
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
# A picture, the copies the commands keep of it, and the engine: the decoder needs no more.
MEMORY_LIMIT = 5 * PICTURE_BYTES + (400 << 20)


def huge_runs():
    """8-bit run-length data: runs of 255 red pixels, jumps far across the picture, the end."""
    runs = b"\xff\x01" * 10 + b"\x00\x02\xc8\x64" * 8 + b"\xff\x01" * 2 + b"\x00\x01"
    palette = b"\xff\xff\xff\x00" + b"\x00\x00\xff\x00"
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE, 1, 8, 1, len(runs), 2835, 2835, 2, 0)
    data = b"BM" + struct.pack("<IHHI", offset + len(runs), 0, 0, offset) + info + palette + runs
    assert len(data) == 120
    return data


SCENARIO = ("#START\n#LOOP\n[pic]huge.bmp\n[chara]huge.bmp\n[bpicture]0,0,huge.bmp\n[bpic]0,0,huge.bmp\n"
            "[picture]huge.bmp\n[go]#LOOP\n")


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

    def body(runner):
        runner.start_xvfb()
        run = quitsignal.Run(args, runner, "hugeruns")
        run.write("story.zns", quitsignal.sjis(SCENARIO))
        run.write("huge.bmp", huge_runs())
        run.start()
        run.wait_main()
        pid = run.proc.pid
        # at work on the pictures: their pixels are in memory
        xsession.wait_until("the engine holding a decoded 9000 x 9000 picture",
                            lambda: run.proc.poll() is None and status_kib(pid, "VmRSS") * 1024 >= PICTURE_BYTES,
                            seconds=120)
        check(run.proc.poll() is None, "the engine runs while it shows the pictures")
        peak = status_kib(pid, "VmHWM") * 1024
        sent = time.monotonic()
        run.proc.send_signal(signal.SIGTERM)
        try:
            status = run.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - sent
        print("ended %.2f s after SIGTERM, status %s; peak memory %d MB" % (took, status, peak >> 20), flush=True)
        check(status == 0, "SIGTERM ends the engine with status 0 (got %s)" % status)
        check(took <= QUIT_LIMIT, "SIGTERM ends the engine within %.1f s (took %.2f s)" % (QUIT_LIMIT, took))
        check(peak <= MEMORY_LIMIT, "the engine held at most %d MB (peak %d MB)" % (MEMORY_LIMIT >> 20, peak >> 20))
        quitsignal.settings_checks(run, "story.zns")
        return 0

    return xsession.run_script(body)


if __name__ == "__main__":
    sys.exit(main())
