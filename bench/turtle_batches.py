"""How fast one client draws when it sends its commands in batches and reads
the replies later, for batch sizes and amounts in flight around what the
server takes in one receive: the figures behind the Python client's
pipeline (clients/python/quorvane/pipeline.py). The lines are jumps as the
turtle module stand-in writes them, pen down. The anchor is what the server
can take at all: one receive of 512 bytes a frame at the timer's 100 frames
a second."""

import math
import socket
import time

from common import TIMER_RATE, Field, harness, report

RECEIVE = 512
LINES = 3000
ROUNDS = 3           # the best of three: another program's moment weighs on one
# (batch bytes, bytes in flight); the pipeline's own choice first.
SHAPES = [(512, 1024), (128, 128), (256, 256), (512, 512), (1024, 1024), (256, 1024),
          (512, 2048), (2048, 4096)]
CHOSEN = SHAPES[0]


def jump_lines(count):
    return ["J %.1f %.1f" % (200 * math.cos(k * 0.01), 200 * math.sin(k * 0.013))
            for k in range(count)]


def batches(lines, batch_bytes, most_lines=64):
    out, current, size = [], [], 0
    for line in lines:
        if current and (size + len(line) + 1 > batch_bytes or len(current) == most_lines):
            out.append(current)
            current, size = [], 0
        current.append(line)
        size += len(line) + 1
    return out + ([current] if current else [])


def lines_a_second(batch_bytes, in_flight_bytes, lines):
    """Lines drawn a second, from the first send to the last reply."""
    with socket.create_connection(("127.0.0.1", harness.TURTLE_PORT)) as sock:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        replies = sock.makefile("rb")
        sock.sendall(b"P D\n")
        replies.readline()
        waiting, waiting_bytes = [], 0
        start = time.monotonic()
        for batch in batches(lines, batch_bytes):
            data = "".join(line + "\n" for line in batch).encode()
            while waiting and waiting_bytes + len(data) > in_flight_bytes:
                count, size = waiting.pop(0)
                waiting_bytes -= size
                for _ in range(count):
                    replies.readline()
            sock.sendall(data)
            waiting.append((len(batch), len(data)))
            waiting_bytes += len(data)
        for count, _ in waiting:
            for _ in range(count):
                replies.readline()
        took = time.monotonic() - start
        sock.sendall(b"C F\n")
        replies.readline()
    return len(lines) / took


def bench_turtle_batches():
    field = Field()
    try:
        lines = jump_lines(LINES)
        mean = sum(len(line) + 1 for line in lines) / len(lines)
        ceiling = RECEIVE * TIMER_RATE / mean
        lines_a_second(*CHOSEN, lines[:300])   # the field's first frames with a turtle
        for shape in SHAPES:
            rate = max(lines_a_second(*shape, lines) for _ in range(ROUNDS))
            name = f"pen jumps in batches of {shape[0]} bytes, {shape[1]} in flight"
            report(name + (" (the client's)" if shape == CHOSEN else ""), rate, "lines/s",
                   ceiling, "512 B/frame", 0.9 if shape == CHOSEN else 0.0,
                   f"{mean:.1f} bytes a line")
    finally:
        field.close()


BENCHMARKS = [
    ("turtle-batches", bench_turtle_batches),
]
