#!/usr/bin/python3
"""Draws the card sheet: 52 cards and three jokers on a 13 by 5 grid.

The sheet is 1158 by 600 RGBA, rows top to bottom, transparent around the
cards; cell k (row k div 13, column k mod 13) starts at
x0 = trunc(c * 87.7 + 15), y0 = trunc(r * 117.5 + 10) and is 75 by 104, the
geometry the program's card_cut reads (assets/card_sheet.cpp). Rows 0..3 are
clubs, hearts, spades and diamonds from ace to king; row 4 holds the jokers.

Writes assets/data/card_sheet.rle, the sheet run-length encoded in the packets
the program decodes (count byte 128 + n: one pixel repeated n times; count
byte n: n literal pixels; n = 1..127). With --preview DIR it also writes the
sheet as PNG at its own size and enlarged, to look at.

Needs Debian's python3-pil and fonts-dejavu-core. Only re-drawing the pictures
needs them: the build embeds the committed data file and never runs this.
"""

import argparse
import math
import os

from PIL import Image, ImageDraw, ImageFont

import picture_io

SHEET_W, SHEET_H = 1158, 600
COLUMNS, ROWS = 13, 5
CARD_W, CARD_H = 75, 104
SS = 8  # every card is drawn this many times larger, then scaled down smoothly

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SANS_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
SERIF_BOLD = FONT_DIR + "DejaVuSerif-Bold.ttf"

PAPER = (252, 251, 246, 255)
EDGE = (120, 120, 120, 255)
RED = (204, 18, 36, 255)
BLACK = (22, 22, 28, 255)
BLUE = (32, 66, 170, 255)
GOLD = (238, 186, 40, 255)
SKIN = (250, 214, 178, 255)
WHITE = (255, 255, 255, 255)

SUITS = ["clubs", "hearts", "spades", "diamonds"]
RANKS = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"]


def cell_origin(k):
    c, r = k % COLUMNS, k // COLUMNS
    return int(c * 87.7 + 15), int(r * 117.5 + 10)


def suit_colour(suit):
    return RED if suit in ("hearts", "diamonds") else BLACK


class Pen:
    """Draws on a supersampled card in card pixel units (0..75, 0..104)."""

    def __init__(self, image):
        self.image = image
        self.draw = ImageDraw.Draw(image)

    def pt(self, x, y):
        return (x * SS, y * SS)

    def polygon(self, points, fill, outline=None, width=0):
        self.draw.polygon([self.pt(x, y) for x, y in points], fill=fill)
        if outline is not None:
            self.line(points + [points[0]], outline, width)

    def ellipse(self, cx, cy, rx, ry, fill, outline=None, width=0):
        box = [self.pt(cx - rx, cy - ry), self.pt(cx + rx, cy + ry)]
        self.draw.ellipse(box, fill=fill, outline=outline,
                          width=int(round(width * SS)))

    def line(self, points, fill, width):
        self.draw.line([self.pt(x, y) for x, y in points], fill=fill,
                       width=max(1, int(round(width * SS))), joint="curve")

    def rect(self, x0, y0, x1, y1, fill, outline=None, width=0, radius=0):
        self.draw.rounded_rectangle([self.pt(x0, y0), self.pt(x1, y1)],
                                    radius=radius * SS, fill=fill,
                                    outline=outline,
                                    width=int(round(width * SS)))

    def text(self, cx, top, string, font_path, height, fill, squeeze=1.0):
        """Draws string with its capitals `height` tall, centred on cx."""
        font = ImageFont.truetype(font_path, int(height * SS / 0.73))
        cap_top = font.getbbox("H")[1]
        bottom = font.getbbox(string)[3]
        w = font.getlength(string)
        scratch = Image.new("L", (int(w) + 4, bottom + 4), 0)
        ImageDraw.Draw(scratch).text((2, 0), string, font=font, fill=255)
        glyphs = scratch.crop((0, cap_top, scratch.width, bottom + 2))
        # a descender (J, Q) may reach a little below the line, no further
        tall = min(glyphs.height, int(height * SS * 1.1))
        glyphs = glyphs.resize((max(1, int(glyphs.width * squeeze)), tall),
                               Image.LANCZOS)
        ink = Image.new("RGBA", glyphs.size, fill)
        x = int(cx * SS - glyphs.width / 2)
        self.image.paste(ink, (x, int(top * SS)), glyphs)


# Suit symbols, each drawn centred on (cx, cy) with height s; up=False turns
# the symbol upside down, as on the lower half of a card.

def heart_points(cx, cy, s, up=True):
    pts = []
    for i in range(64):
        t = 2 * math.pi * i / 64
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) \
            - math.cos(4 * t)
        pts.append((x, -y))
    return fit(pts, cx, cy, s, up)


def fit(pts, cx, cy, s, up):
    """Scales a shape to height s centred on (cx, cy); flips it when not up."""
    ys = [p[1] for p in pts]
    xs = [p[0] for p in pts]
    k = s / (max(ys) - min(ys))
    mx, my = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    sign = 1 if up else -1
    return [(cx + sign * (x - mx) * k, cy + sign * (y - my) * k) for x, y in pts]


def draw_pip(pen, suit, cx, cy, s, up=True, colour=None):
    colour = colour or suit_colour(suit)
    sign = 1 if up else -1
    if suit == "hearts":
        pen.polygon(heart_points(cx, cy, s, up), colour)
    elif suit == "diamonds":
        pts = []
        for i in range(4):
            a0 = i * math.pi / 2
            for j in range(9):
                a = a0 + j * math.pi / 16
                # slightly hollow sides, sharp tips
                r = 1 / (abs(math.cos(a)) ** 0.85 * 0.73 + abs(math.sin(a)) ** 0.85)
                pts.append((cx + math.cos(a) * r * s * 0.36,
                            cy - math.sin(a) * r * s * 0.5))
        pen.polygon(pts, colour)
    elif suit == "spades":
        body = heart_points(cx, cy - sign * s * 0.1, s * 0.8, not up)
        pen.polygon(body, colour)
        stem(pen, cx, cy, s, sign, colour)
    else:
        r = s * 0.22
        pen.ellipse(cx, cy - sign * s * 0.26, r, r, colour)
        pen.ellipse(cx - s * 0.25, cy + sign * s * 0.07, r, r, colour)
        pen.ellipse(cx + s * 0.25, cy + sign * s * 0.07, r, r, colour)
        pen.ellipse(cx, cy, r * 0.6, r * 0.6, colour)
        stem(pen, cx, cy, s, sign, colour)


def stem(pen, cx, cy, s, sign, colour):
    top, foot = cy + sign * s * 0.05, cy + sign * s * 0.5
    pen.polygon([(cx - s * 0.05, top), (cx + s * 0.05, top),
                 (cx + s * 0.09, foot - sign * s * 0.08), (cx + s * 0.22, foot),
                 (cx - s * 0.22, foot), (cx - s * 0.09, foot - sign * s * 0.08)],
                colour)


# Where the pips of 2..10 lie: (column, row) with column 0 left, 1 middle,
# 2 right and row 0 the top pip row, 1 the bottom one.
PIP_LAYOUT = {
    2: [(1, 0), (1, 1)],
    3: [(1, 0), (1, 0.5), (1, 1)],
    4: [(0, 0), (2, 0), (0, 1), (2, 1)],
    5: [(0, 0), (2, 0), (1, 0.5), (0, 1), (2, 1)],
    6: [(0, 0), (2, 0), (0, 0.5), (2, 0.5), (0, 1), (2, 1)],
    7: [(0, 0), (2, 0), (1, 0.25), (0, 0.5), (2, 0.5), (0, 1), (2, 1)],
    8: [(0, 0), (2, 0), (1, 0.25), (0, 0.5), (2, 0.5), (1, 0.75), (0, 1),
        (2, 1)],
    9: [(0, 0), (2, 0), (0, 1 / 3), (2, 1 / 3), (1, 0.5), (0, 2 / 3),
        (2, 2 / 3), (0, 1), (2, 1)],
    10: [(0, 0), (2, 0), (1, 1 / 6), (0, 1 / 3), (2, 1 / 3), (0, 2 / 3),
         (2, 2 / 3), (1, 5 / 6), (0, 1), (2, 1)],
}
PIP_X = [24.5, 37.5, 50.5]
PIP_TOP, PIP_BOTTOM = 18.5, 85.5
PIP_SIZE = 12.5


def blank_card():
    image = Image.new("RGBA", (CARD_W * SS, CARD_H * SS), EDGE[:3] + (0,))
    pen = Pen(image)
    pen.rect(0.1, 0.1, CARD_W - 0.1, CARD_H - 0.1, PAPER, EDGE, 0.9, 5)
    return image, pen


def draw_corners(image, pen, rank, suit):
    """The rank and a small suit at the top left and, turned, bottom right."""
    colour = suit_colour(suit)
    corner = Image.new("RGBA", image.size, (0, 0, 0, 0))
    cpen = Pen(corner)
    squeeze = 0.72 if rank == "10" else 1.0
    cpen.text(7.6, 3.6, rank, SANS_BOLD, 10.5, colour, squeeze)
    draw_pip(cpen, suit, 7.6, 20.2, 7.5)
    turned = corner.rotate(180)
    image.alpha_composite(corner)
    image.alpha_composite(turned)


def draw_number_card(pen, n, suit):
    for col, row in PIP_LAYOUT[n]:
        y = PIP_TOP + row * (PIP_BOTTOM - PIP_TOP)
        draw_pip(pen, suit, PIP_X[col], y, PIP_SIZE, up=row <= 0.5)


def draw_ace(pen, suit):
    if suit == "spades":
        draw_pip(pen, suit, 37.5, 52, 34)
        pen.ellipse(37.5, 46.5, 5, 5, PAPER)
        draw_pip(pen, suit, 37.5, 46.5, 7, colour=RED)
    else:
        draw_pip(pen, suit, 37.5, 52, 26)


# Court cards: a framed double-headed figure, the upper half drawn and the
# lower half the same turned about the centre, as on a real deck.

FRAME = (15.5, 10.5, 59.5, 93.5)


def court_half(rank, suit):
    """The upper half of a court figure on a transparent card-sized layer."""
    layer = Image.new("RGBA", (CARD_W * SS, CARD_H * SS), (0, 0, 0, 0))
    pen = Pen(layer)
    dark = suit_colour(suit)
    robe = RED if dark == BLACK else BLUE
    trim = BLUE if robe == RED else RED
    cx, head_y = 37.5, 30
    fx0, fy0, fx1, _ = FRAME

    # robe: a rounded bust cut by the card's centre line, with a gold collar
    pen.ellipse(cx, 53, 21, 15.5, trim)
    pen.ellipse(cx, 53, 18.8, 13.5, robe)
    pen.polygon([(cx - 7, 38.5), (cx + 7, 38.5), (cx + 2.5, 52),
                 (cx - 2.5, 52)], GOLD, dark, 0.5)
    for i in range(3):
        pen.ellipse(cx, 42 + i * 3.4, 0.8, 0.8, dark)
    for x in (cx - 12, cx + 12):
        pen.line([(x, 41.5), (x, 52)], GOLD, 1.0)

    # hair behind the face
    if rank == "Q":
        pen.polygon([(cx - 8, 25), (cx + 8, 25), (cx + 10.5, 41),
                     (cx - 10.5, 41)], (110, 55, 25, 255))
    elif rank == "J":
        pen.polygon([(cx - 7.5, 26), (cx + 7.5, 26), (cx + 8, 35),
                     (cx - 8, 35)], GOLD)

    # face
    pen.ellipse(cx, head_y, 6.2, 7.2, SKIN, dark, 0.5)
    pen.ellipse(cx - 2.4, head_y - 0.8, 0.8, 0.7, dark)
    pen.ellipse(cx + 2.4, head_y - 0.8, 0.8, 0.7, dark)
    pen.line([(cx, head_y - 0.5), (cx - 0.6, head_y + 2), (cx + 0.3, head_y + 2.2)],
             dark, 0.45)
    pen.line([(cx - 1.8, head_y + 4), (cx + 1.8, head_y + 4)], RED, 0.6)

    if rank == "K":
        # beard and moustache, pointed crown
        pen.polygon([(cx - 6, head_y + 1.5), (cx - 4, head_y + 3),
                     (cx + 4, head_y + 3), (cx + 6, head_y + 1.5),
                     (cx + 4, head_y + 9), (cx, head_y + 11), (cx - 4, head_y + 9)],
                    (236, 236, 230, 255), dark, 0.45)
        pen.line([(cx - 1.8, head_y + 4.3), (cx + 1.8, head_y + 4.3)], RED, 0.6)
        crown = [(cx - 7, 24), (cx - 7.5, 15.5), (cx - 4, 19.5), (cx, 13.5),
                 (cx + 4, 19.5), (cx + 7.5, 15.5), (cx + 7, 24)]
        pen.polygon(crown, GOLD, dark, 0.5)
        for x in (cx - 7.5, cx, cx + 7.5):
            pen.ellipse(x, 14.5 if x == cx else 16, 1.0, 1.0, RED)
        pen.rect(cx - 7, 22, cx + 7, 24.5, robe)
        # sceptre
        pen.line([(fx1 - 6, 14), (fx1 - 9, 47)], dark, 0.8)
        pen.ellipse(fx1 - 6, 14, 1.8, 1.8, GOLD, dark, 0.4)
        pen.ellipse(fx1 - 8.3, 40, 1.9, 1.6, SKIN, dark, 0.4)
    elif rank == "Q":
        crown = [(cx - 6.5, 24), (cx - 6.5, 18), (cx - 3.2, 20.5), (cx, 17),
                 (cx + 3.2, 20.5), (cx + 6.5, 18), (cx + 6.5, 24)]
        pen.polygon(crown, GOLD, dark, 0.5)
        for x, y in ((cx - 6.5, 17.5), (cx, 16.3), (cx + 6.5, 17.5)):
            pen.ellipse(x, y, 1.1, 1.1, WHITE, dark, 0.3)
        pen.rect(cx - 6.5, 22.3, cx + 6.5, 24.5, trim)
        # a flower on a stem
        pen.line([(fx0 + 6, 17), (fx0 + 8, 46)], (40, 120, 40, 255), 0.8)
        for a in range(5):
            t = a * 2 * math.pi / 5
            pen.ellipse(fx0 + 6 + 1.8 * math.cos(t), 17 + 1.8 * math.sin(t),
                        1.4, 1.4, RED)
        pen.ellipse(fx0 + 6, 17, 1.0, 1.0, GOLD)
        pen.ellipse(fx0 + 7.5, 40, 1.9, 1.6, SKIN, dark, 0.4)
    else:
        # a flat cap with a feather
        pen.polygon([(cx - 8.5, 25), (cx - 6, 18.5), (cx + 5, 17.5),
                     (cx + 8.5, 23.5)], robe, dark, 0.5)
        pen.rect(cx - 8.5, 23, cx + 8.5, 25.5, GOLD, dark, 0.4)
        pen.line([(cx + 4, 19), (cx + 10, 12.5), (cx + 12, 13)],
                 trim, 1.2)
        # halberd
        pen.line([(fx0 + 5, 14), (fx0 + 7, 47)], dark, 0.8)
        pen.polygon([(fx0 + 5, 12), (fx0 + 8.5, 15), (fx0 + 5.2, 18),
                     (fx0 + 2.5, 15.5)], (170, 170, 180, 255), dark, 0.35)
        pen.ellipse(fx0 + 6.6, 40, 1.9, 1.6, SKIN, dark, 0.4)

    # the suit beside the head
    draw_pip(pen, suit, fx0 + 5.5 if rank == "K" else fx1 - 5.5, 24, 6.5)
    return layer


def draw_court(image, pen, rank, suit):
    fx0, fy0, fx1, fy1 = FRAME
    pen.rect(fx0, fy0, fx1, fy1, (255, 248, 225, 255))
    half = court_half(rank, suit)
    clip = Image.new("L", image.size, 0)
    ImageDraw.Draw(clip).rectangle([fx0 * SS, fy0 * SS, fx1 * SS, 52 * SS],
                                   fill=255)
    half.putalpha(Image.composite(half.getchannel("A"), clip, clip))
    image.alpha_composite(half)
    image.alpha_composite(half.rotate(180))
    pen.line([(fx0 + 1, 52), (fx1 - 1, 52)], suit_colour(suit), 0.5)
    pen.rect(fx0, fy0, fx1, fy1, None, suit_colour(suit), 0.8)


def draw_card(rank, suit):
    image, pen = blank_card()
    if rank == "A":
        draw_ace(pen, suit)
    elif rank in ("J", "Q", "K"):
        draw_court(image, pen, rank, suit)
    else:
        draw_number_card(pen, int(rank), suit)
    draw_corners(image, pen, rank, suit)
    return image


# Jokers: the jester's face with a three-pointed cap and bells.

def jester_face(pen, cx, cy, s, ink, cap_left, cap_right, bell=GOLD):
    """A jester's head of height about 2.2 s centred near (cx, cy)."""
    # cap: three curved points, each ending in a bell, over a band
    points = ((-1, cap_left, (-1.95, -0.2)), (1, cap_right, (1.95, -0.2)),
              (0, cap_right, (0.25, -1.9)))
    for side, colour, (tx, ty) in points:
        if side:
            outline = [(cx + side * 0.2 * s, cy - 0.55 * s),
                       (cx + side * 1.1 * s, cy - 1.3 * s),
                       (cx + tx * s, cy + ty * s),
                       (cx + side * 1.3 * s, cy - 0.75 * s),
                       (cx + side * 0.95 * s, cy - 0.35 * s)]
        else:
            outline = [(cx - 0.55 * s, cy - 0.45 * s),
                       (cx - 0.45 * s, cy - 1.4 * s),
                       (cx + tx * s, cy + ty * s),
                       (cx + 0.25 * s, cy - 1.3 * s),
                       (cx + 0.55 * s, cy - 0.45 * s)]
        pen.polygon(outline, colour, ink, 0.5)
        pen.ellipse(cx + tx * s, cy + ty * s, 0.22 * s, 0.22 * s, bell, ink, 0.4)
    pen.rect(cx - 0.95 * s, cy - 0.6 * s, cx + 0.95 * s, cy - 0.25 * s,
             cap_left, ink, 0.4)
    # face and grin
    pen.ellipse(cx, cy + 0.35 * s, 0.72 * s, 0.75 * s, WHITE, ink, 0.5)
    pen.ellipse(cx - 0.28 * s, cy + 0.2 * s, 0.09 * s, 0.13 * s, ink)
    pen.ellipse(cx + 0.28 * s, cy + 0.2 * s, 0.09 * s, 0.13 * s, ink)
    pen.ellipse(cx, cy + 0.45 * s, 0.1 * s, 0.1 * s, cap_left)
    pen.line([(cx - 0.4 * s, cy + 0.62 * s), (cx, cy + 0.82 * s),
              (cx + 0.4 * s, cy + 0.62 * s)], ink, 0.6)
    # ruff collar
    for i in range(7):
        x = cx - 0.9 * s + i * 0.3 * s
        pen.ellipse(x, cy + 1.2 * s, 0.2 * s, 0.16 * s,
                    cap_left if i % 2 else cap_right, ink, 0.35)


def draw_joker(kind):
    image, pen = blank_card()
    grey = (150, 150, 150, 255)
    if kind == 0:
        # the full jester: face on a body in motley, the word in the corners
        cx = 37.5
        pen.polygon([(cx - 9, 58), (cx + 9, 58), (cx + 13, 86), (cx - 13, 86)],
                    BLACK)
        pen.polygon([(cx, 58), (cx + 9, 58), (cx + 13, 86), (cx, 86)], grey)
        pen.line([(cx - 9, 62), (cx - 19, 52)], BLACK, 2.2)
        pen.line([(cx + 9, 62), (cx + 19, 72)], grey, 2.2)
        pen.ellipse(cx - 19.5, 51.5, 2.2, 2.2, WHITE, BLACK, 0.5)
        pen.ellipse(cx + 19.5, 72.5, 2.2, 2.2, WHITE, BLACK, 0.5)
        pen.line([(cx - 5, 86), (cx - 8, 94)], BLACK, 2.2)
        pen.line([(cx + 5, 86), (cx + 8, 94)], grey, 2.2)
        jester_face(pen, cx, 41, 10, BLACK, BLACK, grey, WHITE)
        corner = Image.new("RGBA", image.size, (0, 0, 0, 0))
        cpen = Pen(corner)
        for i, letter in enumerate("JOKER"):
            cpen.text(6.5, 4 + i * 8.2, letter, SANS_BOLD, 6.4, BLACK)
        image.alpha_composite(corner)
        image.alpha_composite(corner.rotate(180))
    else:
        ink = BLACK
        left, right = (BLACK, grey) if kind == 1 else (RED, BLUE)
        jester_face(pen, 37.5, 54, 16, ink, left, right)
    return image


def downscale(image):
    """Scales a supersampled card to its cell size without dark fringes."""
    return image.convert("RGBa").resize((CARD_W, CARD_H), Image.BOX) \
        .convert("RGBA")


def draw_sheet():
    sheet = Image.new("RGBA", (SHEET_W, SHEET_H), (0, 0, 0, 0))
    for row, suit in enumerate(SUITS):
        for col, rank in enumerate(RANKS):
            card = downscale(draw_card(rank, suit))
            sheet.paste(card, cell_origin(row * COLUMNS + col))
    for kind in range(3):
        sheet.paste(downscale(draw_joker(kind)), cell_origin(4 * COLUMNS + kind))
    return sheet


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR",
                        help="also write PNG previews into DIR")
    args = parser.parse_args()
    sheet = draw_sheet()
    data = picture_io.rle_encode(sheet.tobytes(), 4)
    picture_io.write_data("card_sheet.rle", data)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        sheet.save(os.path.join(args.preview, "card_sheet.png"))
        backed = Image.new("RGBA", sheet.size, (30, 110, 50, 255))
        backed.alpha_composite(sheet)
        backed.resize((SHEET_W * 2, SHEET_H * 2), Image.NEAREST) \
            .save(os.path.join(args.preview, "card_sheet_x2.png"))


if __name__ == "__main__":
    main()
