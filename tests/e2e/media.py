"""Music and a movie in the real engine under Xvfb, on SDL's dummy driver.

The scenario plays a 1.5 s sound as music and reads MUSIC while it plays and after its end;
it paints the screen green when those read 1 and 0 (red otherwise). Then a blue 320x240 movie
plays centred: its frames must appear inside the stage at 160,120 with the green stage around
them, and Space must end it long before its 20 s are over, after which the screen turns yellow.
"""
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_game as harness  # noqa: E402

SCENARIO = b"""#START
[fill]000000
[flip]
[bgm]beep.wav
[set]a=MUSIC
[wait]2500
[set]b=MUSIC
[set]c=a*10+b
[if]c=10[fill]00FF00
[if]c!10[fill]FF0000
[flip]
[wait]500
[bgm]op.mpg
[fill]FFFF00
[flip]
[wait]600000
"""


def wav(ms):
    rate, frames = 22050, 22050 * ms // 1000
    data = b"\x00\x00" * frames
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data)) + data)


def near(p, want, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(p, want))


GREEN, RED, BLUE, YELLOW = (0, 255, 0), (255, 0, 0), (30, 40, 220), (255, 255, 0)


def play(s):
    harness.window_checks(s)
    shot = s.wait_for("music-variable", lambda sh: (near(sh.pixel(20, 20), GREEN) or near(sh.pixel(20, 20), RED),
                                                     "corner %s" % (sh.pixel(20, 20),)), timeout=90)
    s.check("music-reads-1-then-0", near(shot.pixel(20, 20), GREEN),
            "MUSIC while a bgm plays and after its end: corner %s, want green (1 then 0)" % (shot.pixel(20, 20),), shot)

    def movie_shown(sh):
        inside = [sh.pixel(x, y) for x, y in ((170, 130), (320, 240), (470, 350))]
        outside = [sh.pixel(x, y) for x, y in ((150, 110), (490, 370), (20, 20))]
        good = all(near(p, BLUE) for p in inside) and all(near(p, GREEN) for p in outside)
        return good, "inside %s, around %s" % (inside, outside)

    s.wait_for("movie-inside-the-stage", movie_shown, timeout=60)
    # Held, as the movie polls the key's state between the frames it shows.
    s.engine.key_down("space")
    pressed = time.monotonic()
    try:
        shot = s.wait_for("space-ends-the-movie", lambda sh: (near(sh.pixel(320, 240), YELLOW),
                                                               "centre %s" % (sh.pixel(320, 240),)), timeout=30)
    finally:
        s.engine.key_up("space")
    took = time.monotonic() - pressed
    s.check("movie-ended-early", took < 12.0, "the 20 s movie ended %.1f s after Space" % took, shot)


def media_run(args, runner):
    def media_files(folder):
        with open(os.path.join(folder, "beep.wav"), "wb") as f:
            f.write(wav(1500))
        subprocess.run([args.movie_maker, "--blue", "320", "240", "20", os.path.join(folder, "op.mpg")], check=True,
                       timeout=120)
    return harness.scenario_run(args, runner, SCENARIO, lambda s, folder: play(s), media_files)


if __name__ == "__main__":
    sys.exit(harness.script_main("media", __doc__, ["--movie-maker"], media_run))
