"""Resident memory, descriptors and threads of the program before and after
100,000 commands and as many HTTP requests."""

import os
import time
from pathlib import Path

from common import WEB_PORT, Field, harness, report_at_most, roundtrips
from web_snapshots import wrk_rate

GROWTH_BUDGET_KB = 1024


def process_usage(pid):
    """(resident kB, open descriptors, threads) of a process."""
    status = Path(f"/proc/{pid}/status").read_text()
    rss = int(next(l for l in status.splitlines() if l.startswith("VmRSS:")).split()[1])
    return rss, len(os.listdir(f"/proc/{pid}/fd")), len(os.listdir(f"/proc/{pid}/task"))


def bench_memory():
    field = Field()
    try:
        field.client()
        # Warm up: the first commands, requests and frames settle the
        # allocator and the GL driver; idle connection threads end after 5 s.
        roundtrips(harness.TURTLE_PORT, "Q P", count=1000)
        wrk_rate(f"http://127.0.0.1:{WEB_PORT}/turtle", seconds=1)
        time.sleep(6.0)
        before = process_usage(field.pid())
        roundtrips(harness.TURTLE_PORT, "Q P", count=100_000)
        requests = 0
        while requests < 100_000:
            requests += wrk_rate(f"http://127.0.0.1:{WEB_PORT}/turtle", seconds=2)[1]
        time.sleep(6.0)
        after = process_usage(field.pid())
        name = f"memory, 100,000 commands, {requests:,} HTTP requests"
        report_at_most(f"{name}: resident growth", after[0] - before[0], "kB", GROWTH_BUDGET_KB,
                       "kB budget", 1.0, f"{before[0]} -> {after[0]} kB")
        for what, was, now in zip(("descriptors", "threads"), before[1:], after[1:]):
            report_at_most(f"{name}: {what}", now, "open", was, "before", 1.0)
    finally:
        field.close()


BENCHMARKS = [
    ("memory", bench_memory),
]
