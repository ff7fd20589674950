"""The floor's kept marks: the memory a million of them take, and what an
erase costs when the floor is drawn again from them, as a client sees it.
Ten clients draw a million line pieces on a headless field (the most the
field keeps before it merges the oldest into its base layer), each going
round a circle of its own; then erases (V) of three sizes: one of the ten
takes its 100,000 pieces away (its circle, a quarter of the floor), a
student draws a small circle of 100 pieces and takes it away again among the
900,000 left, and a zigzag from edge to edge of the floor is taken away, which
uncovers all of the floor and draws it again from every kept mark (what
any erase cost while an erase drew the whole floor again). Each is
the round trip of the eraser's next paced command (read only after the
frame that drew the floor again), timed against the same round trip without
an erase (the second paced command after it: the frame's drawing runs after
its locked stretch has released the first). The memory is the program's
resident growth over the drawing."""

import socket
import statistics
import threading
import time

from common import Field, harness, report_at_most
from memory import process_usage

MARKS = 1_000_000        # the field's KEPT_MARKS_MAX (record/kept_marks.h)
CLIENTS = 10
TICK_RATE = 1000         # frames a second while the clients draw
BATCH = "F 2\nT L 1\n" * 51   # one receive: 51 pieces and turns, about a circle each 360
ROUNDS = 5               # paced round trips without an erase, for the median
REPAINT_BUDGET_MS = 1000.0
SMALL_ERASE_BUDGET_MS = 50.0    # five frames: an erase of what one student drew in a minute
SMALL_AGAINST_WHOLE = 0.1       # a small erase costs what it erased, not what the floor holds
MEMORY_BUDGET_MB = 200.0
SMALL_DRAWING = ["P D"] + ["F 1", "T L 3.6"] * 100 + ["P U"]   # a circle 32 units across
# A zigzag from edge to edge of the floor, up it half a tile at a time:
# every tile of the floor. A corner where another turtle stands moves
# inwards (a jump onto a turtle is refused).
ZIGZAG_CORNERS = [(-240 if k % 2 == 0 else 240, -240 + 16 * k) for k in range(31)]


class Drawer(threading.Thread):
    """A client that pipelines batches of pieces until the field holds `share`."""

    def __init__(self, share):
        super().__init__(daemon=True)
        self.sock = socket.create_connection(("127.0.0.1", harness.TURTLE_PORT))
        self.file = self.sock.makefile("rb")
        self.share = share
        self.pieces = 0
        self.exchange(["P D"])

    def exchange(self, lines):
        self.sock.sendall("".join(line + "\n" for line in lines).encode())
        return [self.file.readline() for _ in lines]

    def jump_near(self, x, y, step):
        """Jumps to (x, y), or to the first place where no turtle stands of
        the seven further along x by `step`."""
        if not any(self.exchange([f"J {x + step * i} {y}"])[0].startswith(b"OK") for i in range(8)):
            raise RuntimeError(f"no free place near {x} {y}")

    def draw(self, lines):
        for line, reply in zip(lines, self.exchange(lines)):
            if not reply.startswith(b"OK"):
                raise RuntimeError(f"{line!r} answered {reply!r}")

    def run(self):
        per_batch = BATCH.count("F ")
        lines = BATCH.count("\n")
        sent = in_flight = 0
        while self.pieces < self.share:
            # Two batches in flight: the next receive waits in the socket.
            while in_flight < 2 and sent < self.share:
                self.sock.sendall(BATCH.encode())
                sent += per_batch
                in_flight += 1
            for _ in range(lines):
                self.file.readline()
            in_flight -= 1
            self.pieces += per_batch

    def paced_round_trip(self, before):
        """Seconds from sending `before` to the reply of the second paced F 0
        after it: the first is released by the locked stretch of the frame
        that draws the floor again, the second by the next frame's, which
        starts once that drawing is done."""
        start = time.monotonic()
        self.exchange([before])
        self.exchange(["F 0"])
        self.exchange(["F 0"])
        return time.monotonic() - start


def bench_kept_marks():
    # The ten drawers, the student and the zigzag.
    field = Field(headless=True, args=["--tick-rate", str(TICK_RATE), "--max-clients", str(CLIENTS + 2),
                                         "--seed", "1"])
    try:
        drawers = [Drawer(MARKS // CLIENTS) for _ in range(CLIENTS)]
        time.sleep(1.0)
        rss_before = process_usage(field.pid())[0]
        started = time.monotonic()
        for d in drawers:
            d.start()
        for d in drawers:
            d.join()
        drawn = sum(d.pieces for d in drawers)
        took = time.monotonic() - started
        time.sleep(1.0)
        growth_mb = (process_usage(field.pid())[0] - rss_before) / 1024
        report_at_most(f"kept marks: memory for {drawn:,} line pieces", growth_mb, "MB", MEMORY_BUDGET_MB,
                       "MB budget", 1.0, f"{growth_mb * 1024 * 1024 / drawn:.0f} bytes a piece; drawn in "
                                         f"{took:.1f} s")
        quiet = statistics.median(drawers[1].paced_round_trip("T L 0") for _ in range(ROUNDS))

        def erase_figure(name, eraser, budget, kept):
            erased = eraser.paced_round_trip("V")
            ms = (erased - quiet) * 1000
            report_at_most(f"kept marks: {name} among {kept:,}", ms, "ms", budget,
                           "ms budget", 1.0, f"paced round trip {erased * 1000:.0f} ms against {quiet * 1000:.1f} "
                                             "ms without")
            return ms

        kept = drawn - drawers[0].pieces
        erase_figure(f"erase of {drawers[0].pieces:,} on a quarter of the floor", drawers[0], REPAINT_BUDGET_MS, kept)
        # The student and the zigzag are ghosts: wherever the drawers' turtles
        # stopped, none stands in their way.
        student = Drawer(0)
        student.draw(["P G", "P U"])
        student.jump_near(0, 0, 40)
        student.draw(SMALL_DRAWING)
        small_ms = erase_figure("erase of a student's 100 pieces", student, SMALL_ERASE_BUDGET_MS, kept)
        zigzag = Drawer(0)
        zigzag.draw(["P G"])
        for k, (x, y) in enumerate(ZIGZAG_CORNERS):
            if k == 1:
                zigzag.draw(["P D"])
            zigzag.jump_near(x, y, -8 if x > 0 else 8)
        whole_ms = erase_figure("erase of a zigzag over all the floor (all drawn again)", zigzag, REPAINT_BUDGET_MS,
                                kept)
        report_at_most("kept marks: the student's erase against all the floor drawn again", small_ms, "ms",
                       whole_ms, "ms", SMALL_AGAINST_WHOLE)
    finally:
        field.close()


BENCHMARKS = [
    ("kept-marks", bench_kept_marks),
]
