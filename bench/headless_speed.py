"""The headless field at speed: the program without a window
(--headless --tick-rate 1000) and 10 clients, each sending its next paced
command as soon as the last one is answered, pens down in the curve style, so
that every frame draws new floor marks. A paced command is answered and the
client read again only after a frame, so a client's replies count the frames
it saw; with the ticks, against the 1,000 a second the tick rate asks for.
(Without a window nothing is swapped: most frames draw only the floor marks,
which the software renderer gathers and renders in one go.)"""

import statistics
import subprocess

from common import SECONDS, TOOLS, Field, harness, report

TICK_RATE = 1000
CLIENTS = 10
LINES = ["L B", "W 2", "P D", "+F 2", "+T L 5"]


def paced_clients(count, seconds, lines):
    """Each client's replies, the seconds taken, and the first and last tick seen."""
    out = subprocess.run([str(TOOLS / "paced_clients"), str(count), str(seconds),
                          str(harness.TURTLE_PORT), *lines],
                         capture_output=True, text=True, check=True, timeout=seconds + 120).stdout
    numbers = out.split()
    return [int(n) for n in numbers[:count]], float(numbers[count]), int(numbers[-2]), int(numbers[-1])


def bench_headless_at_speed():
    field = Field(args=["--tick-rate", str(TICK_RATE)], headless=True)
    try:
        replies, took, first_tick, last_tick = paced_clients(CLIENTS, 2 * SECONDS, LINES)
        name = f"headless field, --tick-rate {TICK_RATE}, {CLIENTS} paced clients"
        report(f"{name}: frames a client saw", statistics.median(replies) / took, "frames/s",
               TICK_RATE, "ticks asked", 0.95, f"slowest client {min(replies) / took:.0f}/s")
        report(f"{name}: ticks", (last_tick - first_tick) / took, "ticks/s", TICK_RATE, "ticks asked", 0.95)
    finally:
        field.close()


BENCHMARKS = [
    ("headless", bench_headless_at_speed),
]
