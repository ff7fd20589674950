"""The floor's kept marks: the memory a million of them take, and what an
erase costs when the floor is drawn again from them, as a client sees it.
Ten clients draw a million line pieces on a headless field (the most the
field keeps before it merges the oldest into its base layer); then one of
them erases its drawings (V), and the round trip of its next paced command
(read only after the frame that drew the floor again) is timed against the
same round trip without an erase (the second paced command after it: the
frame's drawing runs after its locked stretch has released the first). The
memory is the program's resident growth over the drawing."""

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
MEMORY_BUDGET_MB = 200.0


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
    field = Field(headless=True, args=["--tick-rate", str(TICK_RATE)])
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
        erased = drawers[0].paced_round_trip("V")
        repaint_ms = (erased - quiet) * 1000
        report_at_most(f"kept marks: floor drawn again from {drawn - drawers[0].pieces:,} after an erase",
                       repaint_ms, "ms", REPAINT_BUDGET_MS, "ms budget", 1.0,
                       f"paced round trip {erased * 1000:.0f} ms against {quiet * 1000:.1f} ms without")
    finally:
        field.close()


BENCHMARKS = [
    ("kept-marks", bench_kept_marks),
]
