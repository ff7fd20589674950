"""JSON snapshots for browsers: wrk against /turtle of the heaviest field
(turtle graphics mode) and against nginx serving the same bytes with
keep-alive, taking turns; and the frames the field shows meanwhile."""

import shutil
import statistics
import subprocess
import tempfile
from pathlib import Path

from common import ROUNDS, TIMER_RATE, WEB_PORT, harness, report, start_nginx, taking_turns
from heavy_fields import HeavyField

NGINX_PORT = 8080
WRK_CONNECTIONS = 32
WRK_SECONDS = 2


def wrk_rate(url, seconds=WRK_SECONDS, headers=()):
    """(requests a second, requests done) of wrk with keep-alive connections,
    each request with the given header lines."""
    extra = [arg for h in headers for arg in ("-H", h)]
    out = subprocess.run(["wrk", "-t", "2", "-c", str(WRK_CONNECTIONS), "-d", f"{seconds}s", *extra, url],
                         capture_output=True, text=True, check=True, timeout=seconds + 60).stdout
    rate = float(next(l for l in out.splitlines() if l.startswith("Requests/sec:")).split()[1])
    done = int(next(l for l in out.splitlines() if "requests in" in l).split()[0])
    return rate, done


def start_static_nginx(root, niceness=0):
    """nginx serving `root` on NGINX_PORT with keep-alive."""
    return start_nginx(root, f"""
    access_log off;
    keepalive_requests 1000000;
    default_type application/json;
    server {{ listen 127.0.0.1:{NGINX_PORT}; root {root}; }}
""", NGINX_PORT, niceness)


def harness_get(path):
    from web_client import get
    return get(path)


def bench_web_snapshots():
    heavy = HeavyField(False)
    root = tempfile.mkdtemp(prefix="quorvane-nginx-")
    nginx = None
    try:
        snapshot = harness_get("/turtle")
        Path(root, "turtle").write_bytes(snapshot)
        nginx = start_static_nginx(root)
        turtles = snapshot.count(b'"id"') or snapshot.count(b"{")
        anchors, ours = taking_turns(
            ROUNDS, lambda: wrk_rate(f"http://127.0.0.1:{NGINX_PORT}/turtle")[0],
            lambda: heavy.field.frames_during(lambda: wrk_rate(f"http://127.0.0.1:{WEB_PORT}/turtle")[0]))
        report(f"web snapshots (/turtle, {turtles} turtles)", statistics.median(rate for _, rate in ours),
               "requests/s", statistics.median(anchors), "nginx/s", 0.5)
        report(f"heaviest field frames under wrk ({heavy.describe()})",
               statistics.median(frames for frames, _ in ours), "frames/s", TIMER_RATE, "timer/s", 0.95)
    finally:
        if nginx:
            harness.stop_process(nginx)
        shutil.rmtree(root, True)
        heavy.close()


BENCHMARKS = [
    ("web", bench_web_snapshots),
]
