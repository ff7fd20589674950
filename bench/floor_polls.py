"""The floor picture for browsers: a poll of a floor that has not changed
(If-None-Match with the floor's ETag, answered 304 without the picture)
against a poll of the turtles, wrk taking turns between the two."""

import statistics
import time

from common import ROUNDS, WEB_PORT, Field, report, taking_turns
from web_snapshots import wrk_rate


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


BENCHMARKS = [
    ("floor", bench_floor_polls),
]
