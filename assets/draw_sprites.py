#!/usr/bin/python3
"""Draws the four sprites and the battle floor that the program embeds.

Sprites (32 by 32 RGBA, rows top to bottom, raw, in texture slot order):
  donut.rgba  0  a glazed ring doughnut with a transparent hole and corners
  stone.rgba  1  a grey granite tile with darkened, rounded edges
  coin.rgba   2  a gold coin with a raised star and a beaded rim
  brush.rgba  3  a soft white dab running corner to corner, fading out
They are shown 19 by 19 with nearest filtering (drones, obstacles, coins),
so each keeps its shapes broad; the stone also tiles walls one texel a unit.

battle_floor.rgb: 200 by 200 RGB, rows from the bottom up, dark red mottled
stone (red 0..89, green 0..7, blue 0) that repeats without seams, since the
display lays nine copies edge to edge.

All noise comes from a fixed seed, so running this again gives the same
bytes. With --preview DIR it writes enlarged PNG previews into DIR.

Needs Debian's python3-pil. Only re-drawing the pictures needs it: the build
embeds the committed data files and never runs this.
"""

import argparse
import math
import os
import random

from PIL import Image, ImageDraw

import picture_io

SIZE = 32
SS = 8  # supersampling of the drawn sprites
FLOOR = 200


def smoothstep(t):
    return t * t * (3 - 2 * t)


class PeriodicNoise:
    """Value noise on a lattice of n by n cells that wraps around `period`."""

    def __init__(self, rng, n, period):
        self.n, self.scale = n, n / period
        self.v = [[rng.random() for _ in range(n)] for _ in range(n)]

    def at(self, x, y):
        fx, fy = x * self.scale, y * self.scale
        ix, iy = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = smoothstep(fx - ix), smoothstep(fy - iy)
        n, v = self.n, self.v
        a, b = v[iy % n][ix % n], v[iy % n][(ix + 1) % n]
        c, d = v[(iy + 1) % n][ix % n], v[(iy + 1) % n][(ix + 1) % n]
        top = a + (b - a) * tx
        bottom = c + (d - c) * tx
        return top + (bottom - top) * ty


def fractal(octaves, x, y):
    """Weighted sum of noise octaves, roughly 0..1."""
    total = weight = 0.0
    for noise, w in octaves:
        total += noise.at(x, y) * w
        weight += w
    return total / weight


def downscale(image):
    return image.convert("RGBa").resize((SIZE, SIZE), Image.BOX).convert("RGBA")


def clamp(v, lo=0, hi=255):
    return max(lo, min(hi, int(round(v))))


def draw_donut():
    big = SIZE * SS
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    px = image.load()
    c = big / 2
    outer, inner = 15.2 * SS, 5.6 * SS
    mid, half = (outer + inner) / 2, (outer - inner) / 2
    rng = random.Random(7)
    sprinkles = [(rng.uniform(0, 2 * math.pi), rng.uniform(-0.55, 0.55),
                  rng.choice([(250, 250, 240), (240, 80, 120), (90, 170, 230),
                              (250, 220, 60)])) for _ in range(16)]
    for y in range(big):
        for x in range(big):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            r = math.hypot(dx, dy)
            if r > outer or r < inner:
                continue
            # the ring's cross-section is round: u in -1..1 across it
            u = (r - mid) / half
            height = math.sqrt(max(0.0, 1 - u * u))
            angle = math.atan2(dy, dx)
            # light from the upper left
            nx, ny = u * dx / r, u * dy / r
            light = 0.55 + 0.45 * height - 0.35 * (nx * 0.7 + ny * 0.7)
            wavy = 0.62 + 0.08 * math.sin(angle * 7) + 0.05 * math.sin(angle * 3)
            if abs(u) < wavy:
                base = (214, 128, 52)   # glaze
                for a, off, colour in sprinkles:
                    da = (angle - a + math.pi) % (2 * math.pi) - math.pi
                    if abs(da * mid) < 1.6 * SS and abs(u - off) < 0.16:
                        base = colour
            else:
                base = (168, 96, 38)    # bare dough at the rim
            rgb = [clamp(ch * light) for ch in base]
            # a glossy streak on the glaze at the upper left
            shine = max(0.0, -(dx + dy) / (r * 1.4142)) ** 6 * \
                max(0.0, 1 - abs(u + 0.15) * 2.2)
            rgb = [clamp(ch + (255 - ch) * shine * 0.8) for ch in rgb]
            px[x, y] = tuple(rgb) + (255,)
    return downscale(image)


def draw_stone():
    rng = random.Random(11)
    octaves = [(PeriodicNoise(rng, 4, SIZE), 1.0),
               (PeriodicNoise(rng, 8, SIZE), 0.6),
               (PeriodicNoise(rng, 16, SIZE), 0.45),
               (PeriodicNoise(rng, 32, SIZE), 0.4)]
    image = Image.new("RGBA", (SIZE, SIZE))
    px = image.load()
    corner = 6.0
    for y in range(SIZE):
        for x in range(SIZE):
            v = fractal(octaves, x, y)
            grey = 92 + 80 * v
            grain = rng.random()
            if grain < 0.07:
                grey *= 0.55           # dark mica and hornblende
            elif grain > 0.95:
                grey = grey * 0.5 + 120  # pale feldspar
            # distance inside a rounded square, for the darkened edge
            qx = max(corner - (x + 0.5), (x + 0.5) - (SIZE - corner), 0.0)
            qy = max(corner - (y + 0.5), (y + 0.5) - (SIZE - corner), 0.0)
            inside = corner - math.hypot(qx, qy)
            edge = min(x + 0.5, y + 0.5, SIZE - x - 0.5, SIZE - y - 0.5,
                       inside)
            shade = 0.35 + 0.65 * smoothstep(min(1.0, max(0.0, edge / 3.5)))
            g = grey * shade
            px[x, y] = (clamp(g * 1.0), clamp(g * 0.99), clamp(g * 0.96), 255)
    return image


def draw_coin():
    big = SIZE * SS
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    c = big / 2

    def disc(r, fill):
        draw.ellipse([c - r * SS, c - r * SS, c + r * SS, c + r * SS], fill=fill)

    disc(15.6, (150, 102, 14, 255))    # dark edge
    disc(14.6, (232, 182, 48, 255))    # rim
    disc(11.9, (170, 118, 20, 255))    # groove inside the beads
    disc(11.2, (246, 200, 70, 255))    # face
    # beads round the rim
    for i in range(18):
        a = 2 * math.pi * i / 18
        bx, by = c + math.cos(a) * 13.2 * SS, c + math.sin(a) * 13.2 * SS
        r = 0.95 * SS
        draw.ellipse([bx - r, by - r, bx + r, by + r], fill=(255, 232, 140, 255))
    # a raised five-pointed star: lit facets to the upper left
    star = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = (8.6 if i % 2 == 0 else 3.6) * SS
        star.append((c + math.cos(a) * r, c + math.sin(a) * r))
    for i in range(10):
        p, q = star[i], star[(i + 1) % 10]
        mx, my = (p[0] + q[0]) / 2 - c, (p[1] + q[1]) / 2 - c
        lit = (-(mx + my) / (math.hypot(mx, my) + 1e-9) + 1) / 2
        draw.polygon([(c, c), p, q],
                     fill=(clamp(196 + 59 * lit), clamp(132 + 103 * lit),
                           clamp(20 + 110 * lit), 255))
    # a soft highlight on the face
    glow = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([c - 10 * SS, c - 9 * SS, c - 4 * SS, c - 3 * SS],
                                 fill=(255, 250, 220, 60))
    image.alpha_composite(glow)
    return downscale(image)


def draw_brush():
    image = Image.new("RGBA", (SIZE, SIZE))
    px = image.load()
    for y in range(SIZE):
        for x in range(SIZE):
            # u along the diagonal from the lower left to the upper right
            dx, dy = x + 0.5 - SIZE / 2, SIZE / 2 - (y + 0.5)
            u = (dx + dy) / math.sqrt(2)
            v = (dy - dx) / math.sqrt(2)
            a = math.exp(-(u / 13.0) ** 2 - (v / 4.2) ** 2)
            a = max(0.0, a - 0.03) / 0.97
            px[x, y] = (255, 255, 255, clamp(255 * a))
    return image


def draw_battle_floor():
    rng = random.Random(23)
    octaves = [(PeriodicNoise(rng, n, FLOOR), w) for n, w in
               ((4, 1.0), (10, 0.7), (25, 0.45), (50, 0.3), (100, 0.2))]
    veins = PeriodicNoise(rng, 8, FLOOR)
    veins2 = PeriodicNoise(rng, 20, FLOOR)
    rows = []
    for y in range(FLOOR):
        row = bytearray()
        for x in range(FLOOR):
            m = fractal(octaves, x, y)
            # thin dark veins where a slow noise crosses its middle value
            vein = abs(veins.at(x, y) * 0.7 + veins2.at(x, y) * 0.3 - 0.5)
            dark = 0.7 + 0.3 * smoothstep(min(1.0, vein / 0.03))
            red = (18 + 95 * (m - 0.2)) * dark + rng.uniform(-4, 4)
            red = max(0, min(89, int(round(red))))
            row += bytes((red, red * 7 // 89, 0))
        rows.append(bytes(row))
    return rows


def preview(name, image, directory, scale):
    image.resize((image.width * scale, image.height * scale), Image.NEAREST) \
        .save(os.path.join(directory, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR",
                        help="also write PNG previews into DIR")
    args = parser.parse_args()
    sprites = [("donut", draw_donut()), ("stone", draw_stone()),
               ("coin", draw_coin()), ("brush", draw_brush())]
    for name, image in sprites:
        picture_io.write_data(name + ".rgba", image.tobytes())
    rows = draw_battle_floor()  # rows[0] is the top row of the picture
    picture_io.write_data("battle_floor.rgb", b"".join(reversed(rows)))
    if not args.preview:
        return
    os.makedirs(args.preview, exist_ok=True)
    # each sprite over a floor colour, enlarged, and as seen at 19 by 19
    sheet = Image.new("RGBA", (4 * 40 * 8, 2 * 40 * 8), (90, 90, 90, 255))
    for i, (name, image) in enumerate(sprites):
        back = Image.new("RGBA", (SIZE, SIZE), (40, 70, 160, 255) if i == 3
                         else (25, 25, 25, 255))
        shown = image
        if name == "brush":
            tint = Image.new("RGBA", image.size, (255, 220, 40, 255))
            tint.putalpha(image.getchannel("A"))
            shown = tint
        back.alpha_composite(shown)
        sheet.paste(back.resize((256, 256), Image.NEAREST), (i * 320, 0))
        small = back.resize((19, 19), Image.NEAREST)
        sheet.paste(small.resize((152, 152), Image.NEAREST), (i * 320, 320))
        sheet.paste(small, (i * 320 + 200, 320))
    sheet.save(os.path.join(args.preview, "sprites.png"))
    floor = Image.frombytes("RGB", (FLOOR, FLOOR), b"".join(rows))
    tiled = Image.new("RGB", (512, 512))
    for ty in range(3):
        for tx in range(3):
            tiled.paste(floor, (tx * FLOOR, ty * FLOOR))
    bright = tiled.point(lambda v: min(255, v * 2))
    tiled.save(os.path.join(args.preview, "battle_floor.png"))
    bright.save(os.path.join(args.preview, "battle_floor_bright.png"))


if __name__ == "__main__":
    main()
