"""Turtle shapes for stamps: polygons in screen pixels around the turtle,
y along its heading and x to its right (the convention of shapes that
programs register, such as a polygon taken with get_poly()), and compound
shapes of several coloured polygons. The built-in outlines are drawn here
for the field, about as large as the turtle module's."""

import math


def _round_polygon(radius, corners):
    return tuple((radius * math.sin(2 * math.pi * k / corners),
                  radius * math.cos(2 * math.pi * k / corners)) for k in range(corners))


# A turtle seen from above, head first: head, shell, four legs and a tail.
TURTLE_OUTLINE = ((0, 14), (2.5, 12), (2, 8), (5, 7), (8, 9), (8, 6), (7, 3), (7, -3), (8, -6),
                  (6, -8), (4, -7), (2, -8), (0, -11), (-2, -8), (-4, -7), (-6, -8), (-8, -6),
                  (-7, -3), (-7, 3), (-8, 6), (-8, 9), (-5, 7), (-2, 8), (-2.5, 12))


BUILT_IN = {
    "arrow": ((-10, 0), (10, 0), (0, 10)),
    "classic": ((0, 0), (-5, -9), (0, -7), (5, -9)),
    "square": ((10, -10), (10, 10), (-10, 10), (-10, -10)),
    "triangle": ((10, -5.77), (0, 11.55), (-10, -5.77)),
    "circle": _round_polygon(10, 24),
    "turtle": TURTLE_OUTLINE,
    "blank": (),
}


class Shape:
    """A turtle shape: "polygon" (data: its corners), "compound" (parts
    added with addcomponent) or "image" (not drawn on the field)."""

    def __init__(self, type_, data=None):
        if type_ not in ("polygon", "image", "compound"):
            raise ValueError(f"there is no shape type {type_!r}")
        self._type = type_
        if type_ == "polygon":
            data = tuple(tuple(map(float, corner)) for corner in data)
        elif type_ == "compound":
            data = []
        self._data = data

    def addcomponent(self, poly, fill, outline=None):
        """Adds a polygon in the colours fill and outline (fill when None)."""
        if self._type != "compound":
            raise ValueError(f"cannot add a component to a {self._type} shape")
        self._data.append((tuple(tuple(map(float, corner)) for corner in poly),
                           fill, fill if outline is None else outline))

    def parts(self):
        """(corners, fill, outline) of each polygon; a colour is None where
        the shape takes the turtle's."""
        if self._type == "polygon":
            return [(self._data, None, None)] if self._data else []
        if self._type == "compound":
            return list(self._data)
        return []


def placed(corners, at, heading, stretch, tilt):
    """The corners of a shape around the turtle at `at` (field units, one a
    screen pixel), heading degrees counter-clockwise from east, stretched by
    (across, along) and tilted by tilt degrees."""
    across, along = stretch
    tilt_c, tilt_s = math.cos(math.radians(tilt)), math.sin(math.radians(tilt))
    c, s = math.cos(math.radians(heading)), math.sin(math.radians(heading))
    out = []
    for x, y in corners:
        x, y = across * x, along * y
        x, y = x * tilt_c + y * tilt_s, -x * tilt_s + y * tilt_c
        # y along the heading (c, s), x to its right (s, -c).
        out.append((at[0] + y * c + x * s, at[1] + y * s - x * c))
    return out
