"""The pace of the turtle module's own canvas, kept on the field while a
program animates (tracer 1 and speed 1 to 10): the canvas shows a move in
hops and a turn in steps, each a screen update that waits the screen's
delay, so a move is never quicker here than there. The other settings draw
as fast as the field takes the commands. Used by the program's thread only.
"""

import time

# What one screen update costs the module's canvas besides its delay,
# measured under Xvfb (bench/turtle_demos.py prints it again).
UPDATE_SECONDS = 0.0003


def animated(speed, tracing):
    """Whether moves are shown in hops: speed 1 to 10 with every update shown."""
    return speed != 0 and tracing == 1


def move_updates(pixels, speed):
    """The updates by which the canvas shows a move this many screen pixels long."""
    return 1 + int(pixels / (3 * 1.1 ** speed * speed))


def turn_updates(degrees, speed):
    """The updates by which the canvas shows a turn, its last one included."""
    return 2 + int(abs(degrees) / (3.0 * speed))


class Pacer:
    """A clock of the canvas's time: each update is due a delay after the
    last one; the program waits for it when it is ahead."""

    def __init__(self):
        self._due = 0.0

    def updates(self, count, delay_ms, before_waiting):
        """Counts `count` updates; when they are due later than now, calls
        before_waiting (which sends what waits) and sleeps until then."""
        now = time.monotonic()
        self._due = max(self._due, now) + count * (delay_ms / 1000.0 + UPDATE_SECONDS)
        if self._due > now:
            before_waiting()
            remaining = self._due - time.monotonic()
            if remaining > 0:
                time.sleep(remaining)
