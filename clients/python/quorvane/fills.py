"""Filled shapes on a floor that only knows trail styles.

The polygon trail style fills, in each frame, the polygon through the last
points of the stroke, at most six. A convex shape is therefore filled as a
fan: the pen goes down at its first corner and visits up to five further
corners, then lifts, returns to the first corner and goes on, so that every
polygon drawn lies inside the shape and together they cover it. Shapes that
are not convex cannot be filled this way.
"""

import math

from .protocol import number

FAN_CORNERS = 5     # corners visited after the first one per stroke
SAME_POINT = 1e-6   # corners closer than this are one corner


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


def fan_commands(shape, color):
    """The commands that fill a convex shape in the colour (r, g, b 0..1).
    They start and end with the pen up; the caller sets the line style
    back. Sent in one piece, they draw the same as one by one: the server
    keeps every pen piece of commands that arrive together."""
    lines = ["P U", "K " + " ".join(number(c) for c in color), "L S"]
    first = 1
    while first < len(shape) - 1:
        last = min(first + FAN_CORNERS - 1, len(shape) - 1)
        lines += [jump_line(shape[0]), "P D"] + [jump_line(p) for p in shape[first:last + 1]] + ["P U"]
        first = last
    return lines


def outline_commands(path):
    """The commands that draw the path's lines again with the pen as it is,
    ending with the pen up at the path's end."""
    return ["P U", jump_line(path[0]), "P D"] + [jump_line(p) for p in path[1:]] + ["P U"]
