#!/usr/bin/env python3
"""Draws the sample game's pictures and writes its scenario and settings.

Everything the game folder ships is made here from nothing but python3 (and
ImageMagick's `convert` for the JPEG backgrounds), so the files can be made
again at any time:

    python3 games/sample/tools/make-sample.py [--out FOLDER]

(--out writes into another folder, which the content test uses to compare.)

Outputs, relative to games/sample/:
    razezivi.ini             settings, CR LF line ends
    story.zns                the scenario, Shift-JIS with CR LF line ends (from tools/story.txt)
    ending.zns               the last chapter, loaded by story.zns (from tools/ending.txt)
    bg/sky.bmp               24-bit BMP background
    bg/sea.jpg, bg/forest.jpg  JPEG backgrounds
    chara/girl.bmp           keyed character (top-left pixel is the key colour)
    chara/chou.bmp           keyed butterfly, drawn half transparent
    pic/sign.bmp             the signpost, drawn opaque
    end/card.bmp             the closing picture, a 320x240 postcard
    frame/frame2.bmp         the shadow under the message window
    frame/frame.bmp          the keyed frame picture drawn over the shadow
    wait_next.bmp, wait_ent.bmp, wait_mouse.bmp, wait_q.bmp   32x32 wait icons, white transparent
    se/sleep.wav             the closing sound
    se/chime.wav             a sound effect
    bgm/haru.mid             the music (standard MIDI file)
    cd/disc.cue, cd/DISC.BIN a small CD image: a data track and one audio track (the sheet
                             names the BIN in lower case, as a Windows game may)

Not made here: movie/op.mpg, written by the build's sample_make_movie (tools/make-movie.cpp).
"""

import math
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.dirname(HERE)
if len(sys.argv) == 3 and sys.argv[1] == "--out":
    GAME = os.path.abspath(sys.argv[2])
elif len(sys.argv) != 1:
    sys.exit("usage: make-sample.py [--out FOLDER]")

W, H = 640, 480


class Picture:
    """A 24-bit RGB picture held as rows of [r, g, b] values."""

    def __init__(self, w, h, colour=(255, 255, 255)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(colour) * (w * h))

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def get(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])

    def fill_rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            row = bytes(c) * (min(self.w, x1) - max(0, x0))
            i = (y * self.w + max(0, x0)) * 3
            self.px[i:i + len(row)] = row

    def fill_circle(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            dy = y - cy
            if dy * dy > r * r:
                continue
            dx = int(math.sqrt(r * r - dy * dy))
            self.fill_rect(cx - dx, y, cx + dx + 1, y + 1, c)

    def fill_polygon(self, points, c):
        ys = [p[1] for p in points]
        n = len(points)
        for y in range(max(0, min(ys)), min(self.h, max(ys) + 1)):
            xs = []
            for i in range(n):
                (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                self.fill_rect(int(round(a)), y, int(round(b)) + 1, y + 1, c)

    def rounded_rect(self, x0, y0, x1, y1, r, c):
        self.fill_rect(x0 + r, y0, x1 - r, y1, c)
        self.fill_rect(x0, y0 + r, x1, y1 - r, c)
        for cx, cy in ((x0 + r, y0 + r), (x1 - r - 1, y0 + r), (x0 + r, y1 - r - 1), (x1 - r - 1, y1 - r - 1)):
            self.fill_circle(cx, cy, r, c)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def write_bmp(path, pic):
    """Writes a bottom-up 24-bit BMP (BITMAPINFOHEADER), rows padded to 4 bytes."""
    stride = (pic.w * 3 + 3) & ~3
    data = bytearray()
    for y in range(pic.h - 1, -1, -1):
        row = bytearray()
        for x in range(pic.w):
            r, g, b = pic.get(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, pic.w, pic.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    save(path, header + info + bytes(data))


def write_jpeg(path, pic):
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "pic.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (pic.w, pic.h))
            f.write(bytes(pic.px))
        out = os.path.join(tmp, "pic.jpg")
        subprocess.run(["convert", ppm, "-strip", "-quality", "90", "-sampling-factor", "2x2", out], check=True)
        with open(out, "rb") as f:
            save(path, f.read())


def save(path, data):
    full = os.path.join(GAME, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)
    print("wrote", path, len(data), "bytes")


# --- backgrounds -------------------------------------------------------------

def sky_background():
    """Spring hill under a blue sky; the top band is plain sky, the bottom green."""
    pic = Picture(W, H)
    top, horizon = (70, 130, 220), (190, 220, 250)
    for y in range(H):
        pic.fill_rect(0, y, W, y + 1, mix(top, horizon, min(1.0, y / 300)))
    pic.fill_circle(540, 80, 36, (255, 250, 215))
    for x in range(W):
        ridge = int(300 + 30 * math.sin(x / 110.0) + 12 * math.sin(x / 37.0))
        for y in range(ridge, H):
            pic.set(x, y, mix((110, 190, 90), (60, 130, 50), (y - ridge) / max(1, H - ridge)))
    # a path climbing the hill
    pic.fill_polygon([(300, H), (420, H), (340, 300), (326, 300)], (215, 190, 140))
    # cherry trees on the ridge
    for cx in (90, 200, 470, 590):
        ridge = int(300 + 30 * math.sin(cx / 110.0) + 12 * math.sin(cx / 37.0))
        pic.fill_rect(cx - 4, ridge - 40, cx + 4, ridge + 5, (100, 70, 50))
        pic.fill_circle(cx, ridge - 55, 32, (250, 190, 210))
        pic.fill_circle(cx - 20, ridge - 40, 20, (245, 175, 200))
        pic.fill_circle(cx + 22, ridge - 42, 20, (245, 180, 205))
    return pic


def sea_background():
    """Evening sea: orange sky above, deep blue water below."""
    pic = Picture(W, H)
    for y in range(H):
        if y < 240:
            c = mix((245, 170, 110), (255, 215, 160), y / 240)
        else:
            c = mix((30, 70, 150), (15, 40, 100), (y - 240) / 240)
        pic.fill_rect(0, y, W, y + 1, c)
    pic.fill_circle(200, 235, 44, (255, 235, 190))
    pic.fill_rect(0, 240, W, 280, (30, 70, 150))
    for i, y in enumerate(range(250, H, 22)):
        x0 = (i * 97) % 200
        for x in range(x0, W, 230):
            pic.fill_rect(x, y, x + 70, y + 3, (90, 130, 200))
    pic.fill_rect(150, 250, 250, 254, (250, 210, 150))
    pic.fill_rect(170, 262, 230, 265, (240, 190, 140))
    return pic


def forest_background():
    """Deep forest: dark green canopy with light falling between the trunks."""
    pic = Picture(W, H)
    for y in range(H):
        pic.fill_rect(0, y, W, y + 1, mix((30, 95, 55), (20, 60, 35), y / H))
    for x in range(40, W, 120):
        pic.fill_polygon([(x + 30, 180), (x + 70, 180), (x + 120, H), (x - 20, H)], (60, 130, 70))
    for x in range(0, W, 80):
        pic.fill_rect(x + 20, 140, x + 36, H, (70, 50, 35))
    for x in range(-20, W, 70):
        pic.fill_circle(x + 30, 150, 45, (35, 110, 60))
    return pic


# --- character, frame, icons -------------------------------------------------

KEY = (255, 0, 255)


def girl_character():
    """A girl in a pink dress, 180x360; magenta is the key colour."""
    pic = Picture(180, 360, KEY)
    skin, hair, dress, ribbon = (250, 222, 195), (90, 55, 35), (220, 80, 120), (255, 240, 120)
    pic.fill_polygon([(90, 110), (40, 360), (140, 360)], dress)      # skirt
    pic.fill_rect(62, 110, 118, 200, dress)                            # body
    pic.fill_polygon([(62, 118), (30, 230), (44, 234), (70, 150)], skin)   # arms
    pic.fill_polygon([(118, 118), (150, 230), (136, 234), (110, 150)], skin)
    pic.fill_rect(82, 96, 98, 112, skin)                               # neck
    pic.fill_circle(90, 60, 44, hair)                                  # hair behind
    pic.fill_rect(48, 60, 132, 130, hair)
    pic.fill_circle(90, 66, 36, skin)                                  # face
    pic.fill_rect(54, 28, 126, 50, hair)                               # fringe
    pic.fill_circle(76, 70, 4, (60, 40, 30))                           # eyes
    pic.fill_circle(104, 70, 4, (60, 40, 30))
    pic.fill_rect(84, 86, 96, 89, (200, 90, 90))                       # mouth
    pic.fill_circle(124, 34, 10, ribbon)
    pic.fill_rect(86, 120, 94, 200, (255, 255, 255))                   # collar line
    return pic


def butterfly():
    """A butterfly, 80x60; magenta is the key colour. The wings are one plain colour inside."""
    pic = Picture(80, 60, KEY)
    wing, edge, body = (240, 120, 200), (150, 60, 120), (70, 40, 40)
    for cx in (22, 58):
        pic.fill_circle(cx, 22, 20, edge)
        pic.fill_circle(cx, 22, 18, wing)
        pic.fill_circle(cx, 46, 12, edge)
        pic.fill_circle(cx, 46, 10, wing)
    pic.fill_rect(38, 8, 42, 58, body)
    return pic


SIGN_W, SIGN_H = 110, 80


def signpost():
    """A wooden signpost board with an arrow each way; drawn opaque, so the whole rectangle shows."""
    pic = Picture(SIGN_W, SIGN_H, (110, 70, 40))
    pic.fill_rect(4, 4, SIGN_W - 4, SIGN_H - 4, (190, 140, 80))
    for y, left in ((26, True), (54, False)):
        if left:
            pic.fill_polygon([(14, y), (30, y - 10), (30, y + 10)], (255, 255, 255))
            pic.fill_rect(30, y - 4, 90, y + 4, (255, 255, 255))
        else:
            pic.fill_polygon([(SIGN_W - 14, y), (SIGN_W - 30, y - 10), (SIGN_W - 30, y + 10)], (255, 255, 255))
            pic.fill_rect(20, y - 4, SIGN_W - 30, y + 4, (255, 255, 255))
    return pic


def postcard():
    """The closing picture: the hill in spring on a postcard with a brown edge, 320x240."""
    pic = Picture(320, 240, (120, 80, 50))
    inner = sky_background()
    for y in range(6, 234):
        for x in range(6, 314):
            pic.set(x, y, inner.get(x * 2, y * 2))
    return pic


FRAME_H = 144


def frame_shadow():
    """Shadow under the message window: white leaves the scene, grey darkens it."""
    pic = Picture(W, FRAME_H)
    pic.rounded_rect(4, 6, W - 4, FRAME_H - 4, 12, (125, 125, 125))
    return pic


def frame_picture():
    """The frame line around the message window; magenta is the key colour."""
    pic = Picture(W, FRAME_H, KEY)
    pic.rounded_rect(4, 6, W - 4, FRAME_H - 4, 12, (235, 205, 135))
    pic.rounded_rect(9, 11, W - 9, FRAME_H - 9, 8, KEY)
    for x in (16, W - 24):
        pic.fill_circle(x + 4, 13, 5, (255, 235, 180))
    return pic


def icon(shape, colour):
    pic = Picture(32, 32)
    dark = tuple(c // 3 for c in colour)
    if shape == "down":
        pic.fill_polygon([(4, 8), (28, 8), (16, 28)], dark)
        pic.fill_polygon([(7, 10), (25, 10), (16, 25)], colour)
    elif shape == "square":
        pic.fill_rect(6, 6, 26, 26, dark)
        pic.fill_rect(8, 8, 24, 24, colour)
    elif shape == "diamond":
        pic.fill_polygon([(16, 2), (30, 16), (16, 30), (2, 16)], dark)
        pic.fill_polygon([(16, 5), (27, 16), (16, 27), (5, 16)], colour)
    elif shape == "ring":
        pic.fill_circle(16, 16, 13, dark)
        pic.fill_circle(16, 16, 11, colour)
        pic.fill_circle(16, 16, 5, (255, 255, 255))
    return pic


# --- sound -------------------------------------------------------------------

def closing_sound():
    """Three soft falling notes, 8-bit mono 11025 Hz, about 2.6 seconds."""
    rate, samples = 11025, bytearray()
    for freq, length in ((880.0, 0.6), (660.0, 0.6), (440.0, 1.4)):
        n = int(rate * length)
        for i in range(n):
            env = math.exp(-3.0 * i / n)
            v = 128 + int(80 * env * math.sin(2 * math.pi * freq * i / rate))
            samples.append(max(0, min(255, v)))
    return wav_bytes(rate, samples)


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def spring_music():
    """A short spring tune for piano over soft strings, a standard MIDI file (format 0)."""
    ticks = 240  # per quarter note
    melody = [(76, 2), (79, 2), (81, 4), (79, 2), (76, 2), (74, 4), (72, 2), (74, 2), (76, 2), (79, 2),
              (74, 8), (76, 2), (79, 2), (81, 4), (84, 2), (81, 2), (79, 4), (76, 2), (74, 2), (72, 4), (72, 8)]
    chords = [(48, 55, 64), (53, 57, 65), (48, 55, 64), (55, 59, 62), (48, 55, 64), (53, 57, 65), (55, 59, 62),
              (48, 55, 64)]
    events = []  # (time, order, bytes)
    t = 0
    for note, eighths in melody:
        length = eighths * ticks // 2
        events.append((t, 1, bytes((0x90, note, 90))))
        events.append((t + length - 10, 0, bytes((0x80, note, 0))))
        t += length
    for bar, chord in enumerate(chords):
        start = bar * 4 * ticks
        for note in chord:
            events.append((start, 1, bytes((0x91, note, 50))))
            events.append((start + 4 * ticks - 10, 0, bytes((0x81, note, 0))))
    events.sort()
    track = bytearray(b"\x00\xFF\x51\x03" + (600000).to_bytes(3, "big"))  # 100 beats a minute
    track += b"\x00\xC0\x00" + b"\x00\xC1\x30"  # piano; strings
    now = 0
    for time, _, data in events:
        track += vlq(time - now) + data
        now = time
    track += b"\x00\xFF\x2F\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks) + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def chime_sound():
    """A short bright chime for the choice, 8-bit mono 11025 Hz."""
    rate, samples = 11025, bytearray()
    n = int(rate * 0.35)
    for i in range(n):
        env = math.exp(-6.0 * i / n)
        v = 128 + int(70 * env * (math.sin(2 * math.pi * 1318.5 * i / rate) + 0.5 * math.sin(2 * math.pi * 1975.5 * i / rate)) / 1.5)
        samples.append(max(0, min(255, v)))
    return wav_bytes(rate, samples)


def wav_bytes(rate, samples):
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


# --- scenario and settings ---------------------------------------------------

def shift_jis_lines(text):
    """UTF-8 lines to Shift-JIS with CR LF; refuses characters whose second byte
    is a backslash, since the text escapes read that byte as the escape mark."""
    out = bytearray()
    for number, line in enumerate(text.split("\n"), 1):
        data = line.encode("cp932")
        i = 0
        while i < len(data):
            b = data[i]
            if 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xEF:
                if i + 1 < len(data) and data[i + 1] == 0x5C:
                    sys.exit("story.txt line %d: %r has a backslash as its second byte" % (number, data[i:i + 2].decode("cp932")))
                i += 2
            else:
                i += 1
        out += data + b"\r\n"
    return bytes(out)


SETTINGS = """[SCREEN]
FULL=0
[MAIN]
SCENARIO=story.zns
SCENARIOSET=0
[FILE]
DATA=veskadv.dat
[TEXT]
TELOWAIT=30
[MESSAGE]
INTERVAL=500
SELECT_X=32
[POS]
MESSAGEX=12
MESSAGEY=348
MESSAGELINE=6
MESSAGEMOJISUU=56
MESSAGEWIDTH=630
MESSAGEPX=604
MESSAGEPY=442
[TITLE]
TIME=1
FADE=500
[BGM]
CDDRIVE=cd\\disc.cue
[END]
BGM=se\\sleep.wav
PIC=VESK
"""


CD_SECTOR = 2352
CD_DATA_SECTORS = 30
CD_AUDIO_SECTORS = 90  # 1.2 seconds


def cd_image():
    """The CUE sheet and the BIN bytes: a MODE1/2352 data track, then an audio track of two
    soft tones, 44.1 kHz 16-bit little-endian stereo as a CD holds them."""
    data = (b"VESK SAMPLE DATA TRACK " * 4096)[:CD_DATA_SECTORS * CD_SECTOR]
    frames = CD_AUDIO_SECTORS * CD_SECTOR // 4
    audio = bytearray()
    for i in range(frames):
        f = 523.25 if i < frames // 2 else 659.25
        fade = min(1.0, i / 2000.0, (frames - i) / 2000.0)
        v = int(6000 * fade * math.sin(2 * math.pi * f * i / 44100))
        audio += struct.pack("<hh", v, v)
    msf = "%02d:%02d:%02d" % (CD_DATA_SECTORS // 75 // 60, CD_DATA_SECTORS // 75 % 60, CD_DATA_SECTORS % 75)
    sheet = ("FILE \"disc.bin\" BINARY\r\n"
             "  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"
             "  TRACK 02 AUDIO\r\n    INDEX 01 %s\r\n" % msf)
    return sheet.encode("ascii"), data + bytes(audio)


def main():
    write_bmp("bg/sky.bmp", sky_background())
    write_jpeg("bg/sea.jpg", sea_background())
    write_jpeg("bg/forest.jpg", forest_background())
    write_bmp("chara/girl.bmp", girl_character())
    write_bmp("chara/chou.bmp", butterfly())
    write_bmp("pic/sign.bmp", signpost())
    write_bmp("end/card.bmp", postcard())
    write_bmp("frame/frame2.bmp", frame_shadow())
    write_bmp("frame/frame.bmp", frame_picture())
    write_bmp("wait_next.bmp", icon("down", (255, 215, 0)))
    write_bmp("wait_ent.bmp", icon("square", (230, 40, 40)))
    write_bmp("wait_q.bmp", icon("diamond", (40, 200, 80)))
    write_bmp("wait_mouse.bmp", icon("ring", (0, 170, 230)))
    save("se/sleep.wav", closing_sound())
    save("se/chime.wav", chime_sound())
    save("bgm/haru.mid", spring_music())
    sheet, bin_bytes = cd_image()
    save("cd/disc.cue", sheet)
    save("cd/DISC.BIN", bin_bytes)
    for scenario in ("story", "ending"):
        with open(os.path.join(HERE, scenario + ".txt"), encoding="utf-8") as f:
            text = f.read()
        save(scenario + ".zns", shift_jis_lines(text.rstrip("\n")))
    save("razezivi.ini", SETTINGS.replace("\n", "\r\n").encode("ascii"))


if __name__ == "__main__":
    main()
