"""Colours as people write them: names, "#rrggbb" and (r, g, b) tuples in
colour mode 1.0 (components 0..1) or 255 (0..255). The server takes three
components from 0 to 1."""

# The common colour names, as 0..255 components.
NAMES = {
    "black": (0, 0, 0), "white": (255, 255, 255), "red": (255, 0, 0),
    "green": (0, 128, 0), "lime": (0, 255, 0), "blue": (0, 0, 255),
    "yellow": (255, 255, 0), "cyan": (0, 255, 255), "aqua": (0, 255, 255),
    "magenta": (255, 0, 255), "fuchsia": (255, 0, 255), "orange": (255, 165, 0),
    "purple": (128, 0, 128), "violet": (238, 130, 238), "indigo": (75, 0, 130),
    "pink": (255, 192, 203), "hotpink": (255, 105, 180), "deeppink": (255, 20, 147),
    "brown": (165, 42, 42), "maroon": (128, 0, 0), "olive": (128, 128, 0),
    "navy": (0, 0, 128), "teal": (0, 128, 128), "gray": (128, 128, 128),
    "silver": (192, 192, 192), "gold": (255, 215, 0), "salmon": (250, 128, 114),
    "coral": (255, 127, 80), "tomato": (255, 99, 71), "crimson": (220, 20, 60),
    "chocolate": (210, 105, 30), "tan": (210, 180, 140), "beige": (245, 245, 220),
    "khaki": (240, 230, 140), "orchid": (218, 112, 214), "plum": (221, 160, 221),
    "lavender": (230, 230, 250), "ivory": (255, 255, 240), "turquoise": (64, 224, 208),
    "skyblue": (135, 206, 235), "steelblue": (70, 130, 180), "royalblue": (65, 105, 225),
    "dodgerblue": (30, 144, 255), "forestgreen": (34, 139, 34), "seagreen": (46, 139, 87),
    "springgreen": (0, 255, 127), "darkgreen": (0, 100, 0), "darkblue": (0, 0, 139),
    "darkred": (139, 0, 0), "darkorange": (255, 140, 0), "darkviolet": (148, 0, 211),
    "darkgray": (169, 169, 169), "lightgray": (211, 211, 211), "lightblue": (173, 216, 230),
    "lightgreen": (144, 238, 144), "lightyellow": (255, 255, 224), "slategray": (112, 128, 144),
}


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
