"""Runs one turtle-module program on the field as `python3 -m quorvane run`
does and prints, as one JSON line, the seconds from its start until its
main loop (by then the field has everything it drew) and what it printed:
the same measure tests/e2e/turtle_reference.py takes of the module's own
canvas.

    python3 bench/turtle_demo_run.py PROGRAM.py
"""

import contextlib
import io
import json
import os
import runpy
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "clients" / "python"))

from quorvane import turtle  # noqa: E402


class Reached(Exception):
    """The program reached its main loop."""


def main(program):
    printed = io.StringIO()
    start = time.perf_counter()
    took = []

    def reach(*args, **kwargs):
        turtle.Screen().update()
        turtle.Screen()._live_shown()   # and its turtles' shapes
        took.append(time.perf_counter() - start)
        raise Reached()

    for name in ("mainloop", "done", "exitonclick"):
        setattr(turtle, name, reach)
    turtle._Screen.mainloop = turtle._Screen.done = turtle._Screen.exitonclick = reach
    turtle.TK.mainloop = reach
    sys.modules["turtle"] = turtle
    sys.argv = [program]
    os.chdir(os.path.dirname(program))
    try:
        with contextlib.redirect_stdout(printed):
            runpy.run_path(program, run_name="__main__")
    except Reached:
        pass
    if not took:
        turtle.Screen().update()
        took.append(time.perf_counter() - start)
    turtle.Screen().bye()
    print(json.dumps({"seconds": took[0], "printed": printed.getvalue()}))


if __name__ == "__main__":
    main(sys.argv[1])
