#!/usr/bin/env python3
"""Draws the eight PNG images of the web viewer.

Usage: draw_web_images.py OUTDIR
Writes OUTDIR/img0.png .. img7.png: the turtle from above, from the front,
from its right and left sides and from behind (64 x 64), a white and a
red-orange glow (32 x 32), and the granite tile of the field display at twice
its size (64 x 64). All are 8-bit RGBA PNGs with a white bKGD chunk. The build
embeds them in the program (web/embed.cmake); the viewer script uses them as
textures. Python stdlib only.
"""
import math
import os
import struct
import sys
import zlib

import picture_io

CLEAR = (0, 0, 0, 0)
SHELL = (139, 90, 43, 255)
SPOT = (84, 52, 22, 255)
CREAM = (242, 228, 184, 255)
RIM = (205, 32, 32, 255)
GLASS = (28, 28, 40, 255)
TAIL = (122, 18, 18, 255)
DARK = (60, 40, 30, 255)
STONE_FILE = "stone.rgba"
STONE_SIZE = 32
WHITE_GLOW = (255, 255, 255)
RED_ORANGE_GLOW = (255, 80, 16)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [[CLEAR] * size for _ in range(size)]

    def fill(self, inside, colour):
        """Paints every pixel whose centre passes `inside(x, y)`."""
        for y in range(self.size):
            for x in range(self.size):
                if inside(x + 0.5, y + 0.5):
                    self.pixels[y][x] = colour

    def ellipse(self, cx, cy, rx, ry, colour):
        self.fill(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, colour)

    def circle(self, cx, cy, r, colour):
        self.ellipse(cx, cy, r, r, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def triangle(self, a, b, c, colour):
        def side(p, q, x, y):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

        def inside(x, y):
            s = (side(a, b, x, y), side(b, c, x, y), side(c, a, x, y))
            return all(v >= 0 for v in s) or all(v <= 0 for v in s)

        self.fill(inside, colour)

    def line(self, a, b, width, colour):
        ax, ay = a
        dx, dy = b[0] - ax, b[1] - ay
        length2 = dx * dx + dy * dy

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width / 2

        self.fill(inside, colour)

    def glass(self, cx, cy, r):
        """A dark glass with a red rim."""
        self.circle(cx, cy, r, RIM)
        self.circle(cx, cy, r * 0.62, GLASS)

    def mirrored(self):
        m = Canvas(self.size)
        m.pixels = [list(reversed(row)) for row in self.pixels]
        return m


def spotted_shell(c, cx, cy, rx, ry, keep=lambda x, y: True):
    """A brown shell with dark spots; `keep` limits it (e.g. to its top half)."""
    c.fill(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0 and keep(x, y), SHELL)
    for fx, fy, fr in ((0, 0, 0.22), (-0.5, -0.35, 0.14), (0.5, -0.35, 0.14),
                       (-0.5, 0.4, 0.14), (0.5, 0.4, 0.14), (0, -0.7, 0.1), (0, 0.72, 0.1)):
        sx, sy, sr = cx + fx * rx, cy + fy * ry, fr * min(rx, ry) * 1.6
        c.fill(lambda x, y: math.hypot(x - sx, y - sy) <= sr and keep(x, y), SPOT)


def turtle_from_above():
    c = Canvas(64)
    c.triangle((54, 25), (54, 39), (63.5, 32), TAIL)
    spotted_shell(c, 34, 32, 22, 20)
    c.ellipse(8, 32, 8, 13, CREAM)
    c.glass(6, 25.5, 4.2)
    c.glass(6, 38.5, 4.2)
    return c


def turtle_face():
    c = Canvas(64)
    c.ellipse(8, 57, 7.5, 6.5, CREAM)
    c.ellipse(56, 57, 7.5, 6.5, CREAM)
    c.ellipse(32, 36, 21, 20, CREAM)
    spotted_shell(c, 32, 2, 31, 16, keep=lambda x, y: y < 16)
    c.glass(23, 31, 6.5)
    c.glass(41, 31, 6.5)
    c.circle(29, 41, 1.3, DARK)
    c.circle(35, 41, 1.3, DARK)
    c.line((24, 46), (32, 52), 2, DARK)
    c.line((32, 52), (40, 46), 2, DARK)
    return c


def turtle_right_side():
    c = Canvas(64)
    for x0 in (9, 35):
        c.rect(x0, 36, x0 + 9, 58, CREAM)
    c.circle(53, 30, 10, CREAM)
    c.glass(56, 27, 4.5)
    spotted_shell(c, 28, 40, 25, 26, keep=lambda x, y: y <= 40)
    return c


def turtle_from_behind():
    c = Canvas(64)
    c.ellipse(8, 56, 7.5, 7, CREAM)
    c.ellipse(56, 56, 7.5, 7, CREAM)
    spotted_shell(c, 32, 29, 27, 25)
    c.triangle((25, 50), (39, 50), (32, 63.5), TAIL)
    return c


def glow(colour):
    """Opaque within `core` of the centre, fading to clear at `edge`."""
    c = Canvas(32)
    centre, core, edge = 16.0, 2.0, 15.5
    for y in range(32):
        for x in range(32):
            d = math.hypot(x + 0.5 - centre, y + 0.5 - centre)
            a = max(0.0, 1.0 - max(0.0, d - core) / (edge - core)) ** 1.5
            c.pixels[y][x] = colour + (round(255 * a),)
    return c


def granite():
    """The field display's stone sprite (assets/data/stone.rgba, 32 x 32 RGBA,
    rows from the top) at twice its size, each texel a 2 x 2 block."""
    with open(os.path.join(picture_io.DATA_DIR, STONE_FILE), "rb") as f:
        stone = f.read()
    if len(stone) != STONE_SIZE * STONE_SIZE * 4:
        raise SystemExit(STONE_FILE + " is not a %d by %d RGBA picture" % (STONE_SIZE, STONE_SIZE))
    c = Canvas(2 * STONE_SIZE)
    for y in range(2 * STONE_SIZE):
        for x in range(2 * STONE_SIZE):
            at = ((y // 2) * STONE_SIZE + x // 2) * 4
            c.pixels[y][x] = tuple(stone[at:at + 4])
    return c


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(canvas):
    size = canvas.size
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    white = struct.pack(">HHH", 255, 255, 255)
    rows = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in canvas.pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"bKGD", white) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main(argv):
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    right = turtle_right_side()
    images = [turtle_from_above(), turtle_face(), right, turtle_from_behind(), right.mirrored(),
              glow(WHITE_GLOW), glow(RED_ORANGE_GLOW), granite()]
    for k, image in enumerate(images):
        with open(os.path.join(out, "img%d.png" % k), "wb") as f:
            f.write(png_bytes(image))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
