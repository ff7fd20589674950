"""Colours as people write them: the names of the window system's colour
database, "#rgb", "#rrggbb", "#rrrgggbbb" and "#rrrrggggbbbb", and (r, g, b)
tuples in colour mode 1.0 (components 0..1) or 255 (0..255). The server
takes three components from 0 to 1. A colour that is none of these raises
ValueError with the turtle module's words for it."""

import json
from pathlib import Path

# Every name of the colour database, as 0..255 components: clients/colors.json
# (generated from rgb.txt by scripts/colors_from_rgb.py; its first entry
# names the source), the one list of every client library, which each
# package carries (in the source tree as a link to it).
NAMES = {name: tuple(rgb) for name, rgb in json.loads(
    (Path(__file__).parent / "colors.json").read_text()).items() if not name.startswith("_")}
HEX_DIGITS = "0123456789abcdefABCDEF"


def key(name):
    """A name as the table keeps it: names are the same in any case and
    with or without blanks, as the database reads them."""
    return name.lower().replace(" ", "")


def parse(args, mode=1.0):
    """The (r, g, b) components 0..1 of a colour given as the arguments of a
    pencolor call: a name, a hexadecimal "#..." text, a tuple, or three numbers."""
    if len(args) == 1:
        (value,) = args
        if isinstance(value, str):
            return _parse_text(value)
        try:
            args = tuple(value)
        except TypeError:
            raise ValueError(f"bad color arguments: {value}") from None
    if len(args) != 3:
        raise ValueError(f"bad color arguments: {args}")
    try:
        components = tuple(float(c) for c in args)
    except (TypeError, ValueError):
        raise ValueError(f"bad color sequence: {args}") from None
    if not all(0 <= c <= mode for c in components):
        raise ValueError(f"bad color sequence: {args}")
    return tuple(c / mode for c in components)


def _parse_text(text):
    if text.startswith("#"):
        digits = text[1:]
        if len(digits) in (3, 6, 9, 12) and all(d in HEX_DIGITS for d in digits):
            size = len(digits) // 3
            top = 16 ** size - 1
            return tuple(int(digits[i * size:(i + 1) * size], 16) / top for i in range(3))
    else:
        rgb = NAMES.get(key(text))
        if rgb is not None:
            return tuple(c / 255 for c in rgb)
    raise ValueError(f"bad color string: {text}")


def checked_mode(mode):
    """A colour mode as given to colormode(): 1.0 or 255."""
    if mode not in (1, 1.0, 255):
        raise ValueError("colour mode is 1.0 or 255")
    return 255 if mode == 255 else 1.0


def in_mode(rgb, mode):
    """Components 0..1 in colour mode 1.0 or 255 (whole numbers there)."""
    if mode == 255:
        return tuple(int(round(c * 255)) for c in rgb)
    return tuple(rgb)
