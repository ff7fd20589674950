"""Command lines sent in batches without waiting for each reply.

The server runs every command that one receive brought in one pass, so a
client that sends a batch and reads its replies later draws a batch a frame
instead of a command a frame. A batch holds at most BATCH_BYTES and
BATCH_LINES (what one receive takes and one pass runs); batches of at most
IN_FLIGHT_BYTES together wait for their replies, so that the next receive's
worth is already in the server's socket when a frame lets it read again,
and the replies never pile up. Refusals are reported when their replies arrive,
through the connection's own reporting (quorvane.Turtle._do), once every
reply sent before has arrived. Used by the program's thread only.
"""

import collections
import time

# Measured with bench/turtle_batches.py: see the README's Performance table.
BATCH_BYTES = 512
BATCH_LINES = 64
IN_FLIGHT_BYTES = 2 * BATCH_BYTES
# A batch that is not full goes out once its first line waited this long, so
# that what a program draws shows while it draws (a frame of the field).
LONGEST_WAIT = 0.01


class Pipeline:
    """The batches of one connection (a quorvane.Turtle)."""

    def __init__(self, turtle):
        self._turtle = turtle
        self._queued = []            # (line, call) not sent yet
        self._queued_bytes = 0
        self._first_queued = 0.0
        self._in_flight = collections.deque()   # (bytes, [(line, call)]) per batch sent
        self._in_flight_bytes = 0

    def queue(self, line, call):
        """Adds a command; sends a batch once it is full or its first line waited."""
        size = len(line) + 1
        if self._queued and (self._queued_bytes + size > BATCH_BYTES
                             or len(self._queued) == BATCH_LINES):
            self._send_batch()
        if not self._queued:
            self._first_queued = time.monotonic()
        self._queued.append((line, call))
        self._queued_bytes += size
        if time.monotonic() - self._first_queued >= LONGEST_WAIT:
            self._send_batch()

    def push(self):
        """Sends what is queued without waiting for its replies."""
        if self._queued:
            self._send_batch()

    def flush(self):
        """Sends what is queued and reads every reply still owed."""
        self.push()
        self._settle(self._read(len(self._in_flight)))

    def waiting(self):
        """Whether lines are queued or replies owed."""
        return bool(self._queued or self._in_flight)

    def _send_batch(self):
        batch, size, self._queued, self._queued_bytes = self._queued, self._queued_bytes, [], 0
        while self._in_flight and self._in_flight_bytes + size > IN_FLIGHT_BYTES:
            self._settle(self._read(1))
        self._turtle._send_only([line for line, _ in batch])
        self._in_flight.append((size, batch))
        self._in_flight_bytes += size

    def _read(self, batches):
        """The (line, call, reply) of the oldest batches in flight."""
        answered = []
        for _ in range(batches):
            size, batch = self._in_flight.popleft()
            self._in_flight_bytes -= size
            replies = self._turtle._receive_only(len(batch))
            answered += [(line, call, reply) for (line, call), reply in zip(batch, replies)]
        return answered

    def _settle(self, answered):
        """Reports what the replies say. A refusal is explained by asking the
        field, which needs every reply before it read first."""
        if any(not reply.ok for _, _, reply in answered):
            answered += self._read(len(self._in_flight))
        for line, call, reply in answered:
            self._turtle._do(line, call, reply)
