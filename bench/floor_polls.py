"""The floor picture for browsers: a poll of a floor that has not changed
(If-None-Match with the floor's ETag, answered 304 without the picture)
against a poll of the turtles, wrk taking turns between the two. And the
cost of the fine floor (/floor?scale=4, four pixels a field unit): the
heaviest field in turtle graphics, every client drawing every frame, while
a spectator close to the floor polls it at the viewer's pace, taking turns
with one polling /floor; the frames, the CPU a frame, and the size and
time of the fine picture."""

import statistics
import threading
import time

from common import ROUNDS, SECONDS, TIMER_RATE, WEB_PORT, Field, report, report_at_most, taking_turns
from web_snapshots import wrk_rate

VIEWER_POLL_S = 0.2   # the viewer asks for the floor this often


def floor_etag(connection):
    """The floor's ETag, checked to be answered with 304."""
    head = connection.request("GET /floor HTTP/1.1")[0].decode()
    etag = next(line.split(": ", 1)[1] for line in head.split("\r\n") if line.startswith("ETag: "))
    head = connection.request("GET /floor HTTP/1.1", [f"If-None-Match: {etag}"], with_body=False)[0]
    assert head.startswith(b"HTTP/1.1 304 "), head
    return etag


def bench_floor_polls():
    from web_client import HttpConnection
    field = Field()
    try:
        pen = field.client()
        # A trail, then time and frames enough for its picture to be published
        # (a changed floor is read back at most every 40 ms).
        for line in ("K 1 0 0", "W 3", "P D", "J 100 100", "P U"):
            pen.command(line)
        time.sleep(0.2)
        for _ in range(3):
            pen.command("T L 0")
        connection = HttpConnection()
        etag = floor_etag(connection)
        connection.close()
        floor, turtles = taking_turns(
            ROUNDS, lambda: wrk_rate(f"http://127.0.0.1:{WEB_PORT}/floor", headers=[f"If-None-Match: {etag}"])[0],
            lambda: wrk_rate(f"http://127.0.0.1:{WEB_PORT}/turtle")[0])
        report("unchanged floor polls (/floor, 304)", statistics.median(floor), "requests/s",
               statistics.median(turtles), "/turtle/s", 1.0)
    finally:
        field.close()


def spectator(path, seconds):
    """A spectator polling `path` at the viewer's pace for `seconds`, each
    poll revalidated with the copy it holds: the bytes and the seconds of the
    pictures that came whole."""
    from web_client import HttpConnection
    connection = HttpConnection()
    pictures, tag = [], None
    try:
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            asked = time.monotonic()
            head, body = connection.request(f"GET {path} HTTP/1.1", [f"If-None-Match: {tag}"] if tag else [])
            if head.startswith(b"HTTP/1.1 200 "):
                tag = next(line.split(": ", 1)[1] for line in head.decode().split("\r\n")
                           if line.startswith("ETag: "))
                pictures.append((len(body), time.monotonic() - asked))
            time.sleep(max(0.0, VIEWER_POLL_S - (time.monotonic() - asked)))
    finally:
        connection.close()
    return pictures


def bench_fine_floor():
    from heavy_fields import HeavyField
    heavy = HeavyField(False)
    try:
        def watched(path):
            def measure():
                seen = []
                poller = threading.Thread(target=lambda: seen.extend(spectator(path, SECONDS)))
                poller.start()
                frames, _, cpu = heavy.rates(SECONDS)
                poller.join()
                return frames, sum(cpu), seen
            return measure
        spectator("/floor?scale=4", 1.0)   # asked for once: drawn from now on
        fine, plain = taking_turns(ROUNDS, watched("/floor?scale=4"), watched("/floor"))
        where = f"heaviest field, turtle graphics ({heavy.describe()})"
        report(f"{where}, a spectator on /floor?scale=4: frames/s", statistics.median(f for f, _, _ in fine),
               "frames/s", TIMER_RATE, "timer/s", 0.98)
        fine_cpu = statistics.median(c for _, c, _ in fine)
        plain_cpu = statistics.median(c for _, c, _ in plain)
        report_at_most(f"{where}: CPU a frame, fine floor polled", fine_cpu, "ms", plain_cpu, "ms /floor", 1.5)
        pictures = [p for _, _, seen in fine for p in seen if p[0] > 0]
        size = statistics.median(n for n, _ in pictures) / 1e3 if pictures else 0.0
        took = statistics.median(t for _, t in pictures) * 1e3 if pictures else 0.0
        report_at_most(f"{where}: a new fine floor picture, its request ({size:.0f} kB)", took, "ms",
                       VIEWER_POLL_S * 1e3, "ms poll", 1.0)
    finally:
        heavy.close()


BENCHMARKS = [
    ("floor", bench_floor_polls),
    ("fine-floor", bench_fine_floor),
]
