"""Records what Python's own turtle module draws for a program: runs the
program with the real module (under an X server: Xvfb in the tests) and,
when it reaches mainloop() or done(), reads every item off the module's
canvas, in world coordinates, and the time it took to get there.

    python3 turtle_reference.py PROGRAM.py OUT.json

OUT.json: {"seconds": time from the program's start to its main loop,
"printed": what it printed, "world": [llx, lly, urx, ury] or null,
"background": [r, g, b], "items": [...]}, each item {"kind": "line" |
"polygon" | "text" | "shape", "points": [[x, y], ...], "fill": [r, g, b] or
null, "outline": [r, g, b] or null, "width": pixels}, in the canvas's order
(later items on top); "shape" is a polygon of a shown turtle's own shape, as
the canvas shows it, and "polygon" the rest (fills, stamps). A program that
ends without a main loop is recorded where it ends.
"""

import contextlib
import io
import json
import runpy
import sys
import time
import turtle


# The program's last setworldcoordinates(), as it gave them.
WORLD = []


class Reached(Exception):
    """The program reached its main loop."""


def remember_world(setworldcoordinates):
    def wrapped(self, llx, lly, urx, ury):
        WORLD[:] = [llx, lly, urx, ury]
        return setworldcoordinates(self, llx, lly, urx, ury)
    return wrapped


def rgb(canvas, colour):
    if not colour:
        return None
    return [c // 257 for c in canvas.winfo_rgb(colour)]


def snapshot(seconds, printed):
    screen = turtle.Screen()
    canvas = screen.getcanvas()
    shapes = set()
    for t in screen.turtles():
        item = t.turtle._item
        shapes.update(item if isinstance(item, list) else [item])   # a compound shape's parts
    items = []
    for item in canvas.find_all():
        if canvas.itemcget(item, "state") == "hidden":
            continue
        kind = canvas.type(item)
        flat = canvas.coords(item)
        points = [[round(flat[i] / screen.xscale, 4), round(-flat[i + 1] / screen.yscale, 4)]
                  for i in range(0, len(flat) - 1, 2)]
        if len({tuple(p) for p in points}) < 2 and kind != "text":
            continue   # a hidden turtle's shape, or a line not drawn yet
        if kind == "line":
            items.append({"kind": "line", "points": points,
                          "fill": rgb(canvas, canvas.itemcget(item, "fill")),
                          "outline": None, "width": float(canvas.itemcget(item, "width"))})
        elif kind == "polygon":
            items.append({"kind": "shape" if item in shapes else "polygon", "points": points,
                          "fill": rgb(canvas, canvas.itemcget(item, "fill")),
                          "outline": rgb(canvas, canvas.itemcget(item, "outline")),
                          "width": float(canvas.itemcget(item, "width"))})
        elif kind == "text":
            items.append({"kind": "text", "points": points,
                          "fill": rgb(canvas, canvas.itemcget(item, "fill")),
                          "outline": None, "width": 0.0,
                          "text": canvas.itemcget(item, "text")})
    world = list(WORLD) if screen.mode() == "world" and WORLD else None
    return {"seconds": seconds, "printed": printed, "world": world,
            "background": rgb(canvas, canvas.cget("bg")), "items": items}


def main(program, out):
    printed = io.StringIO()
    start = time.perf_counter()
    result = {}

    def reach(*args, **kwargs):
        if not result:
            result.update(snapshot(time.perf_counter() - start, printed.getvalue()))
        raise Reached()

    for name in ("mainloop", "done", "exitonclick"):
        setattr(turtle, name, reach)
    turtle.TurtleScreen.mainloop = turtle.TurtleScreen.exitonclick = reach
    turtle.TK.mainloop = reach
    turtle.TurtleScreen.setworldcoordinates = remember_world(turtle.TurtleScreen.setworldcoordinates)
    sys.argv = [program]
    try:
        with contextlib.redirect_stdout(printed):
            runpy.run_path(program, run_name="__main__")
    except (Reached, turtle.Terminator):
        pass
    if not result:
        result.update(snapshot(time.perf_counter() - start, printed.getvalue()))
    with open(out, "w") as file:
        json.dump(result, file)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
