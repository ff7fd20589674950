"""Screenshots of the program's window read in field coordinates: in the top
view, field point (x, y) is window pixel (x + 256, y + 256) from the lower
left."""

import math
import os
import subprocess

import harness


class FieldView:
    """One screenshot of the window, read in field coordinates."""

    def __init__(self, program):
        left, top, _, _ = program.geometry()
        self.left, self.top = left, top
        self.image = program.screenshot()

    def window(self, x, y):
        """Window pixel x, y from the top left."""
        return self.image.pixel(self.left + x, self.top + y)

    def field(self, x, y):
        """The pixel showing the field unit square whose lower-left corner is (x, y)."""
        return self.window(math.floor(x) + 256, 255 - math.floor(y))

    def keep(self, name):
        """Writes the window as name.png into $QUORVANE_SHOTS, when that is set,
        for a person to look at."""
        folder = os.environ.get("QUORVANE_SHOTS")
        if not folder:
            return
        rows = [self.image.data[((self.top + y) * self.image.width + self.left) * 3:
                                ((self.top + y) * self.image.width + self.left + 512) * 3]
                for y in range(512)]
        subprocess.run(["convert", "ppm:-", os.path.join(folder, name + ".png")],
                       input=b"P6 512 512 255\n" + b"".join(rows), check=True)


def round_dot_misses(view, centre, size, colour):
    """The field pixels that show a dot of this diameter and colour around
    centre wrongly: those whose middle lies more than a pixel inside the
    circle and do not show the colour, and those more than a pixel outside
    that do. Empty for a round dot of the size."""
    cx, cy = centre
    reach = int(size / 2) + 3
    misses = []
    for x in range(math.floor(cx) - reach, math.floor(cx) + reach):
        for y in range(math.floor(cy) - reach, math.floor(cy) + reach):
            off = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - size / 2
            if (off < -1 and view.field(x, y) != colour) or (off > 1 and view.field(x, y) == colour):
                misses.append((x, y))
    return misses


def wait_view(program, check, what):
    """Screenshots until check(view) holds; the last view is returned."""
    views = []

    def ready():
        views.append(FieldView(program))
        return check(views[-1])

    harness.wait_until(ready, step=0.05, what=what)
    return views[-1]
