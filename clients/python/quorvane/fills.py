"""Filled shapes on a floor that only knows trail styles.

The polygon trail style fills, in each frame, the polygon through the last
points of the stroke, at most six, and only a convex one fills right. A
convex shape is therefore filled as a fan: the pen goes down at its first
corner and visits up to five further corners, then lifts, returns to the
first corner and goes on, so that every polygon drawn lies inside the shape
and together they cover it. Any other shape (one that is not convex, or
that crosses itself, as a star drawn in one line does) is cut into convex
pieces of what the even-odd rule fills, the rule by which the turtle
module's canvas fills it: a point is inside when a ray from it crosses the
outline an odd number of times, so the middle of a five-point star stays
empty there as here.
"""

import math

from .protocol import number

FAN_CORNERS = 5     # corners visited after the first one per stroke
SAME_POINT = 1e-6   # corners closer than this are one corner
MOST_BANDS = 4000   # a shape that crosses itself more is not cut: it would take minutes


def corners(points):
    """The shape's corners: points without repeats, without the closing
    point and without corners on a straight line."""
    kept = []
    for p in points:
        if not kept or math.dist(p, kept[-1]) > SAME_POINT:
            kept.append(p)
    if len(kept) > 1 and math.dist(kept[0], kept[-1]) <= SAME_POINT:
        kept.pop()
    changed = True
    while changed and len(kept) >= 3:
        changed = False
        for i in range(len(kept)):
            if abs(_turn(kept[i - 1], kept[i], kept[(i + 1) % len(kept)])) <= SAME_POINT:
                del kept[i]
                changed = True
                break
    return kept


def filled_pieces(path):
    """The convex pieces that fill the shape through the points by the
    even-odd rule: none for fewer than three corners, None for a shape that
    crosses itself too often to be cut up."""
    shape = corners(path)
    if len(shape) < 3:
        return []
    return fan_pieces(shape) if is_convex(shape) else even_odd_pieces(shape)


def _turn(a, b, c):
    return (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])


def is_convex(shape):
    """True for the corners of a convex polygon that winds once."""
    if len(shape) < 3:
        return False
    n = len(shape)
    turns = [_turn(shape[i - 1], shape[i], shape[(i + 1) % n]) for i in range(n)]
    if not (all(t > 0 for t in turns) or all(t < 0 for t in turns)):
        return False
    winding = 0.0
    for i in range(n):
        a, b, c = shape[i - 1], shape[i], shape[(i + 1) % n]
        winding += math.atan2(_turn(a, b, c),
                              (b[0] - a[0]) * (c[0] - b[0]) + (b[1] - a[1]) * (c[1] - b[1]))
    return abs(abs(winding) - 2 * math.pi) < 1e-6


def jump_line(p):
    """The command that jumps to point p."""
    return f"J {number(p[0])} {number(p[1])}"


def round_dot(centre, size):
    """The corners of a round dot of diameter size around centre: enough
    that no edge lies more than a quarter pixel inside the circle (for dots
    up to 400 across), each to a thousandth so that the commands stay short."""
    count = max(8, min(64, round(4 * math.sqrt(size))))
    radius = size / 2
    return [(round(centre[0] + radius * math.cos(2 * math.pi * k / count), 3),
             round(centre[1] + radius * math.sin(2 * math.pi * k / count), 3))
            for k in range(count)]


def fan_pieces(shape):
    """A convex shape as polygons of at most six corners, each the first
    corner and up to five that follow it."""
    pieces = []
    first = 1
    while first < len(shape) - 1:
        last = min(first + FAN_CORNERS - 1, len(shape) - 1)
        pieces.append([shape[0]] + shape[first:last + 1])
        first = last
    return pieces


def even_odd_pieces(shape):
    """Convex pieces (trapezoids and triangles, counter-clockwise) that
    together cover what the even-odd rule fills of the closed outline
    through the corners. The plane is cut at the height of every corner and
    every crossing of two sides; between two such heights no sides cross,
    so the sides that span the band, from left to right, bound the filled
    stretches in pairs: the first and second, the third and fourth. A pair
    that bounds the bands above each other is one piece. None for a shape
    that would need more than MOST_BANDS bands."""
    n = len(shape)
    sides = [(shape[i], shape[(i + 1) % n]) for i in range(n)
             if shape[i][1] != shape[(i + 1) % n][1]]   # level sides bound no band
    heights = {p[1] for p in shape}
    for i in range(len(sides)):
        for j in range(i + 1, len(sides)):
            y = _crossing_height(sides[i], sides[j])
            if y is not None:
                heights.add(y)
                if len(heights) > MOST_BANDS:
                    return None
    heights = sorted(heights)
    started = {}   # (left side, right side) -> the height its piece starts at
    pieces = []

    def finish(pair, top):
        bottom = started.pop(pair)
        left, right = sides[pair[0]], sides[pair[1]]
        piece = corners([(_x_at(left, bottom), bottom), (_x_at(right, bottom), bottom),
                         (_x_at(right, top), top), (_x_at(left, top), top)])
        if len(piece) >= 3:
            pieces.append(piece)

    for low, high in zip(heights, heights[1:]):
        middle = (low + high) / 2
        spanning = sorted((k for k, (a, b) in enumerate(sides)
                           if min(a[1], b[1]) < middle < max(a[1], b[1])),
                          key=lambda k: _x_at(sides[k], middle))
        pairs = set(zip(spanning[0::2], spanning[1::2]))
        for pair in [p for p in started if p not in pairs]:
            finish(pair, low)
        for pair in pairs:
            started.setdefault(pair, low)
    for pair in list(started):
        finish(pair, heights[-1])
    return pieces


def even_odd_inside(polygon, x, y):
    """Whether (x, y) lies inside the closed outline through the corners, by
    the even-odd rule: a ray from it crosses the outline an odd number of times."""
    crossings = 0
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (x2 - x1) * (y - y1) / (y2 - y1):
            crossings += 1
    return crossings % 2 == 1


def _x_at(side, y):
    (x1, y1), (x2, y2) = side
    return x1 + (x2 - x1) * (y - y1) / (y2 - y1)


def _crossing_height(side, other):
    """The height at which two sides cross inside both, or None."""
    (ax, ay), (bx, by) = side
    (cx, cy), (dx, dy) = other
    denominator = (bx - ax) * (dy - cy) - (by - ay) * (dx - cx)
    if denominator == 0:
        return None
    t = ((cx - ax) * (dy - cy) - (cy - ay) * (dx - cx)) / denominator
    u = ((cx - ax) * (by - ay) - (cy - ay) * (bx - ax)) / denominator
    return ay + t * (by - ay) if 0 < t < 1 and 0 < u < 1 else None


def fill_commands(pieces, color):
    """The commands that fill the convex pieces in the colour (r, g, b
    0..1), each a stroke of the polygon style from its first corner. They
    start and end with the pen up; the caller sets the line style back.
    Sent in one piece, they draw the same as one by one: the server keeps
    every pen piece of commands that arrive together."""
    lines = ["P U", "K " + " ".join(number(c) for c in color), "L S"]
    for piece in pieces:
        lines += [jump_line(piece[0]), "P D"] + [jump_line(p) for p in piece[1:]] + ["P U"]
    return lines


def fan_commands(shape, color):
    """The commands that fill a convex shape in the colour."""
    return fill_commands(fan_pieces(shape), color)


def outline_commands(path):
    """The commands that draw the path's lines again with the pen as it is,
    ending with the pen up at the path's end."""
    return ["P U", jump_line(path[0]), "P D"] + [jump_line(p) for p in path[1:]] + ["P U"]
