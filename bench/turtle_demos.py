"""The turtle-module programs that Python ships (Debian's python3.11-examples),
each timed on the field and on the module's own canvas in the same run: from
the program's start until it reaches its main loop, with its own speed,
tracer and delay settings. Here it runs through the turtle module stand-in
against the program in its window (with --background 255,255,255, the
canvas's white); there with Python's own module under Xvfb, recorded by
tests/e2e/turtle_reference.py. The anchor is the canvas's time; the goal is
at most twice it. Each line's note gives what the program printed of its own
times. round_dance runs until a key stops it, so it has no end to time."""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

from common import REPO, Field, report_at_most

DEMOS = Path("/usr/lib/python3.11/turtledemo")
RECORDER = REPO / "tests" / "e2e" / "turtle_reference.py"
RUNNER = REPO / "bench" / "turtle_demo_run.py"
DEBIAN_PYTHON = "/usr/bin/python3"
WITHOUT_AN_END = {"round_dance"}
LONGEST = 900   # seconds one program may take on either side


def canvas_seconds(program):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", DEBIAN_PYTHON, str(RECORDER),
                        str(program), out.name], check=True, timeout=LONGEST, cwd=DEMOS,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        record = json.loads(Path(out.name).read_text())
    return record["seconds"], record["printed"]


def field_seconds(program):
    run = subprocess.run([sys.executable, str(RUNNER), str(program)], capture_output=True, text=True,
                         check=True, timeout=LONGEST)
    record = json.loads(run.stdout.splitlines()[-1])
    return record["seconds"], record["printed"]


def own_words(printed):
    """The program's own report of its time, if it printed one."""
    words = " ".join(line for line in printed.splitlines() if "sec" in line or ":" in line)
    return words[:60]


def bench_turtle_demos():
    programs = sorted(p for p in DEMOS.glob("*.py") if not p.name.startswith("__")
                      and p.stem not in WITHOUT_AN_END)
    for program in programs:
        field = Field(args=["--background", "255,255,255"])
        try:
            here, printed_here = field_seconds(program)
        finally:
            field.close()
        there, printed_there = canvas_seconds(program)
        note = f"own words: here {own_words(printed_here)!r}, canvas {own_words(printed_there)!r}"
        report_at_most(f"turtledemo {program.stem}: start to main loop", here, "s", there,
                       "s canvas", 2.0, note)


BENCHMARKS = [
    ("turtle-demos", bench_turtle_demos),
]
