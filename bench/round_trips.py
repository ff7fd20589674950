"""One client's round trips: a paced command against the frame rate, and a
query against redis-server answering inline PING, on an idle field and on
the heaviest field (turtle graphics mode), the two loops taking turns."""

import subprocess

from common import Field, alternating_rates, harness, report, roundtrips, wait_port
from heavy_fields import HeavyField

REDIS_PORT = 6379


def bench_paced_round_trip():
    field = Field()
    try:
        field.client()
        f0 = field.frames()
        done = roundtrips(harness.TURTLE_PORT, "F 1")
        f1 = field.frames()
        report("paced round trip (F 1)", done[0] / done[1], "replies/s",
               (f1 - f0) / done[1], "frames/s", 0.95)
    finally:
        field.close()


class RedisServer:
    """redis-server on loopback, as Debian ships it, for as long as the block runs."""

    def __enter__(self):
        self.process = subprocess.Popen(["redis-server", "--port", str(REDIS_PORT), "--save", "",
                                         "--appendonly", "no", "--bind", "127.0.0.1"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_port(REDIS_PORT)
        return self

    def __exit__(self, *_):
        harness.stop_process(self.process)


def query_against_redis(name, goal):
    (ours, reconnects), (redis, _) = alternating_rates((harness.TURTLE_PORT, "Q P"),
                                                       (REDIS_PORT, "PING"))
    report(name, ours, "replies/s", redis, "PING/s", goal,
           f"querying client shot down {reconnects} times" if reconnects else "")


def bench_query_round_trip():
    with RedisServer():
        field = Field()
        try:
            field.client()
            query_against_redis("query round trip (Q P), idle", 0.8)
        finally:
            field.close()
        # The querying client is the tenth: nine drive, and its slot of the
        # table is kept. A robot may shoot the querying turtle: it connects
        # again into its slot, and the time that takes is not counted.
        heavy = HeavyField(False, HeavyField.CLIENTS - 1, spare_turtles=1)
        try:
            query_against_redis(f"query round trip (Q P), heaviest ({heavy.describe()})", 0.5)
        finally:
            heavy.close()


BENCHMARKS = [
    ("paced", bench_paced_round_trip),
    ("query", bench_query_round_trip),
]
