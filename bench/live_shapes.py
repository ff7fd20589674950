"""What the turtle module's live shapes cost the field and everyone on it.

A program of the module's kind (tests/e2e/turtle_programs/moving_blocks.py)
shows ten blocks and moves one of them a step at a time, the tracer off and
update() after each step, as fast as it can for a few seconds, so the shapes'
thread redraws them as fast as the field takes it
(clients/python/quorvane/live_shapes.py).
Figures: the frames one redraw costs (the field's frames meanwhile over the
redraws), the field's frames a second meanwhile against the timer's 100, and
another client's paced round trip meanwhile against its own before the
program started. Twice: on a fresh floor, and on one with 20,000 line pieces
kept, which every erase of the shapes' ghosts (V) draws again where it erased:
the same goals."""

import json
import os
import statistics
import subprocess
import sys
import threading
import time

from common import REPO, TIMER_RATE, Field, harness, report, report_at_most
from turtle_batches import batches, jump_lines

SECONDS = 4.0
KEPT_PIECES = 20_000

PROGRAM = REPO / "tests" / "e2e" / "turtle_programs" / "moving_blocks.py"


def draw_kept_pieces(count):
    """Another client draws `count` line pieces, which the floor keeps."""
    client = harness.TurtleClient()
    client.command(".")
    client.command("P D")
    for batch in batches(jump_lines(count), 512):
        client.send("".join(line + "\n" for line in batch))
        for _ in batch:
            client.read_line()
    return client


def round_trips(client, stop):
    """Paced round trips (a turn by nothing) until stop is set, in ms."""
    times = []
    while not stop.is_set():
        start = time.perf_counter()
        client.command("T L 0")
        times.append((time.perf_counter() - start) * 1000)
    return times


def measure(kept):
    field = Field(args=["--background", "255,255,255"])
    try:
        if kept:
            draw_kept_pieces(kept)
        other = harness.TurtleClient()
        other.command(".")
        stop = threading.Event()
        threading.Timer(1.5, stop.set).start()
        alone = statistics.median(round_trips(other, stop))
        stop.clear()
        during = []
        watcher = threading.Thread(target=lambda: during.extend(round_trips(other, stop)))
        watcher.start()
        env = dict(os.environ, PYTHONPATH=str(REPO / "clients" / "python"))

        def run():
            program = subprocess.Popen([sys.executable, "-m", "quorvane", "run", str(PROGRAM)], env=env,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            assert program.stdout.readline().strip() == "moving"
            time.sleep(SECONDS)
            program.stdin.close()
            result = json.loads(program.stdout.readline())
            program.wait(timeout=60)
            return result
        rate, result = field.frames_during(run)
        stop.set()
        watcher.join()
    finally:
        field.close()
    floor = f"{kept:,} pieces kept" if kept else "a fresh floor"
    frames = rate * result["seconds"]
    per_redraw = frames / max(1, result["redraws"])
    note = (f"{result['redraws']} redraws of 10 shapes in {result['seconds']:.1f} s, "
            f"{result['steps']} steps of the program")
    report_at_most(f"live shapes, 10 blocks, {floor}: frames a redraw", per_redraw, "frames",
                   1.0, "a frame", 4.0, note)
    report(f"live shapes, 10 blocks, {floor}: the field's frames a second", rate, "frames/s",
           TIMER_RATE, "timer", 0.9)
    report_at_most(f"live shapes, 10 blocks, {floor}: another client's paced round trip",
                   statistics.median(during), "ms", alone, "ms alone", 1.5)


def bench_live_shapes():
    measure(0)
    measure(KEPT_PIECES)


BENCHMARKS = [
    ("live-shapes", bench_live_shapes),
]
