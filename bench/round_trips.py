"""One client's round trips: a paced command against the frame rate, and a
query against redis-server answering inline PING, on an idle field and on
the heaviest field (turtle graphics mode), the two loops taking turns. For
the queries both servers are held to the same two quiet CPUs (the program
with its X server and renderer, redis beside the field), and the querying
client to a third."""

import subprocess

from common import (SMALL_MACHINE_CPUS, Field, alternating_rates, harness, pinned, quietest_cpus, report,
                    roundtrips, wait_port)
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
    """redis-server on loopback, as Debian ships it, for as long as the block
    runs; held to `cpus` when given."""

    def __init__(self, cpus=None):
        self.cpus = cpus

    def __enter__(self):
        self.process = subprocess.Popen(pinned(self.cpus, ["redis-server", "--port", str(REDIS_PORT), "--save", "",
                                                           "--appendonly", "no", "--bind", "127.0.0.1"]),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_port(REDIS_PORT)
        return self

    def __exit__(self, *_):
        harness.stop_process(self.process)


def query_against_redis(name, goal, client_cpus):
    (ours, reconnects), (redis, _) = alternating_rates((harness.TURTLE_PORT, "Q P"),
                                                       (REDIS_PORT, "PING"), cpus=client_cpus)
    report(name, ours, "replies/s", redis, "PING/s", goal,
           f"querying client shot down {reconnects} times" if reconnects else "")


def bench_query_round_trip():
    quiet = sorted(quietest_cpus(SMALL_MACHINE_CPUS + 1))
    servers, client = set(quiet[:SMALL_MACHINE_CPUS]), set(quiet[SMALL_MACHINE_CPUS:])
    where = f"servers on CPUs {','.join(map(str, sorted(servers)))}"
    with RedisServer(servers):
        field = Field(servers)
        try:
            field.client()
            query_against_redis(f"query round trip (Q P), idle ({where})", 1.0, client)
        finally:
            field.close()
        # The querying client is the tenth: nine drive, and its slot of the
        # table is kept. A robot may shoot the querying turtle: it connects
        # again into its slot, and the time that takes is not counted.
        heavy = HeavyField(False, HeavyField.CLIENTS - 1, spare_turtles=1, cpus=servers)
        try:
            query_against_redis(f"query round trip (Q P), heaviest ({heavy.describe()}; {where})", 1.0, client)
        finally:
            heavy.close()


BENCHMARKS = [
    ("paced", bench_paced_round_trip),
    ("query", bench_query_round_trip),
]
