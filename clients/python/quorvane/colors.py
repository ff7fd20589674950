"""Colours as people write them: names, "#rrggbb" and (r, g, b) tuples in
colour mode 1.0 (components 0..1) or 255 (0..255). The server takes three
components from 0 to 1."""

import json
from pathlib import Path

# The common colour names, as 0..255 components: clients/colors.json, the
# one list of every client library, which each package carries (in the
# source tree as a link to it).
NAMES = {name: tuple(rgb) for name, rgb in json.loads(
    (Path(__file__).parent / "colors.json").read_text()).items()}


def _key(name):
    return name.lower().replace(" ", "").replace("grey", "gray")


def parse(args, mode=1.0):
    """The (r, g, b) components 0..1 of a colour given as the arguments of a
    pencolor call: a name, "#rgb", "#rrggbb", a tuple, or three numbers."""
    if len(args) == 1:
        (value,) = args
        if isinstance(value, str):
            return _parse_text(value)
        args = tuple(value)
    if len(args) != 3:
        raise ValueError(f"bad colour {args!r}: give a name, '#rrggbb' or (r, g, b)")
    components = tuple(float(c) for c in args)
    if not all(0 <= c <= mode for c in components):
        raise ValueError(f"bad colour {args!r}: each component 0..{mode:g} in colour mode {mode:g}")
    return tuple(c / mode for c in components)


def _parse_text(text):
    if text.startswith("#"):
        digits = text[1:]
        if len(digits) in (3, 6, 12) and all(d in "0123456789abcdefABCDEF" for d in digits):
            size = len(digits) // 3
            top = 16 ** size - 1
            return tuple(int(digits[i * size:(i + 1) * size], 16) / top for i in range(3))
        raise ValueError(f"bad colour {text!r}: write '#rrggbb'")
    rgb = NAMES.get(_key(text))
    if rgb is None:
        raise ValueError(f"unknown colour name {text!r}")
    return tuple(c / 255 for c in rgb)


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
