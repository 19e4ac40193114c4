"""Music and movies in the real engine under Xvfb (bare, or with openbox: --window-manager), on
SDL's dummy driver.

The scenario plays a 1.5 s sound as music and reads MUSIC while it plays and after its end;
it paints the screen green when those read 1 and 0 (red otherwise). Then a blue 320x240 movie
plays centred: its frames must appear inside the stage at 160,120 with the green stage around
them, and Space must end it long before its 20 s are over, after which the screen turns yellow.
A 2.0 s MIDI music then plays: MUSIC reads 0 at 2.6 s (the synthesiser's release of the last
note is no part of it), and the screen turns cyan (red otherwise). A blue movie 202 pixels wide
(no multiple of 16) plays centred over the cyan stage to its end, and the screen turns white.
Last comes music that does not exist: the error box shows, and once it is closed the script
stands still at that line (the next line would turn the screen magenta).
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
[bgm]song.mid
[wait]2600
[set]d=MUSIC
[if]d=0[fill]00FFFF
[if]d!0[fill]FF0000
[flip]
[bgm]odd.mpg
[fill]FFFFFF
[flip]
[bgm]missing.mid
[fill]FF00FF
[flip]
[wait]600000
"""

# The odd movie: its width is no multiple of the scaler's blocks.
ODD_W, ODD_H = 202, 150


def wav(ms):
    rate, frames = 22050, 22050 * ms // 1000
    data = b"\x00\x00" * frames
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data)) + data)


def midi(quarters, tempo=500000):
    """A format-0 MIDI file at 480 ticks a quarter: one note a quarter, quarters * tempo us long."""
    track = b"\x00\xFF\x51\x03" + tempo.to_bytes(3, "big")
    for _ in range(quarters):
        track += b"\x00\x90\x3C\x60" + b"\x83\x60\x80\x3C\x40"
    track += b"\x00\xFF\x2F\x00"
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)


def near(p, want, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(p, want))


GREEN, RED, BLUE, YELLOW = (0, 255, 0), (255, 0, 0), (30, 40, 220), (255, 255, 0)
CYAN, WHITE, MAGENTA = (0, 255, 255), (255, 255, 255), (255, 0, 255)
CORNER = (20, 460)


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
    midi_and_odd_movie(s)
    missing_music(s)


def midi_and_odd_movie(s):
    shot = s.wait_for("midi-music-variable", lambda sh: (any(near(sh.pixel(20, 20), c) for c in (CYAN, RED)),
                                                          "corner %s" % (sh.pixel(20, 20),)), timeout=60)
    s.check("midi-ends-on-time", near(shot.pixel(20, 20), CYAN),
            "MUSIC 2.6 s into a 2.0 s MIDI: corner %s, want cyan (0)" % (shot.pixel(20, 20),), shot)
    left, top = (640 - ODD_W) // 2, (480 - ODD_H) // 2

    def odd_movie_shown(sh):
        inside = [sh.pixel(x, y) for x, y in ((left + 2, top + 2), (left + ODD_W - 3, top + ODD_H - 3))]
        outside = [sh.pixel(x, y) for x, y in ((left - 3, top - 3), (left + ODD_W + 2, top + ODD_H + 2))]
        good = all(near(p, BLUE) for p in inside) and all(near(p, CYAN) for p in outside)
        return good, "inside %s, around %s" % (inside, outside)

    s.wait_for("odd-width-movie-centred", odd_movie_shown, timeout=30)
    # A corner: the error box of the next line may already stand over the centre.
    s.wait_for("odd-width-movie-plays-to-its-end", lambda sh: (near(sh.pixel(*CORNER), WHITE) and
                                                               s.engine.proc.poll() is None,
                                                               "corner %s" % (sh.pixel(*CORNER),)), timeout=60)


def other_windows(s):
    found = s.engine.x("xdotool", "search", "--onlyvisible", "--name", ".", check=False).stdout.split()
    return [wid for wid in found if wid != s.engine.window]


def missing_music(s):
    deadline = time.monotonic() + 30
    while not other_windows(s) and time.monotonic() < deadline:
        time.sleep(0.05)
    boxes = other_windows(s)
    s.check("missing-music-error-box", bool(boxes), "a window beside the main window: %s" % boxes,
            s.engine.screenshot())
    box = boxes[0]
    s.engine.x("xdotool", "windowfocus", box, check=False)
    s.engine.x("xdotool", "key", "--window", box, "Return", check=False)
    deadline = time.monotonic() + 20
    while other_windows(s) and time.monotonic() < deadline:
        time.sleep(0.05)
    s.check("error-box-closed", not other_windows(s), "windows left: %s" % other_windows(s))
    # Forty ticks of the main loop: the line after the failing one would paint magenta in two.
    watched_until = time.monotonic() + 2.0
    while time.monotonic() < watched_until:
        shot = s.engine.screenshot()
        if not near(shot.pixel(*CORNER), WHITE) or s.engine.proc.poll() is not None:
            break
    s.check("script-stands-at-the-failing-line", near(shot.pixel(*CORNER), WHITE) and s.engine.proc.poll() is None,
            "corner %s after the box, want white (magenta: the script went on)" % (shot.pixel(*CORNER),), shot)


def media_run(args, runner):
    def media_files(folder):
        with open(os.path.join(folder, "beep.wav"), "wb") as f:
            f.write(wav(1500))
        with open(os.path.join(folder, "song.mid"), "wb") as f:
            f.write(midi(4))
        subprocess.run([args.movie_maker, "--blue", "320", "240", "20", os.path.join(folder, "op.mpg")], check=True,
                       timeout=120)
        subprocess.run([args.movie_maker, "--blue", str(ODD_W), str(ODD_H), "3", os.path.join(folder, "odd.mpg")],
                       check=True, timeout=120)
    under_openbox = args.window_manager == "openbox"
    if under_openbox:
        args.run = "media-openbox"
    return harness.scenario_run(args, runner, SCENARIO, lambda s, folder: play(s), media_files,
                                window_manager=under_openbox)


if __name__ == "__main__":
    sys.exit(harness.script_main("media", __doc__, ["--movie-maker", "--window-manager"], media_run))
