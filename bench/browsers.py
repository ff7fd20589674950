"""Browsers at scale, against the real program.

- The frames with crowds of browsers: the program (its X server too) held
  to one CPU, then to two, one client drawing, wrk with 100 and then 1,000
  connections polling /turtle from the other CPUs, taking turns with
  stretches without browsers, which are the anchor.
- /turtle against nginx serving the same bytes with keep-alive, wrk with 4
  threads at 8, 64, 256 and 1,000 connections, the two taking turns:
  requests a second and the 99th percentile of the latency. The program
  admits every connection (--max-browsers past the largest crowd); nginx runs at
  the niceness of the program's web threads, so that on a busy machine the
  two servers get the same share of it.
- A thousand spectators through nginx with deploy/nginx/quorvane.conf:
  wrk with 1,000 connections polling the viewer's mix (/turtle, /coin,
  /card, /camera and /floor, each revalidated with If-None-Match) for 30 s,
  with a field of clients drawing, a coin and a card on it, once at the
  viewer's pace (each document every 200 ms) and once as fast as nginx
  answers: requests a second against what a thousand viewers at the
  viewer's pace ask, latency percentiles, how often nginx asked the program
  for each document (the goal: about once per 100 ms cache period), and the
  frames meanwhile against the frames without spectators.
"""

import os
import re
import resource
import shutil
import statistics
import subprocess
import tempfile
import threading
import time
from pathlib import Path

from common import (REPO, SECONDS, WEB_PORT, Field, harness, quietest_cpus, report, report_at_most,
                    start_nginx, taking_turns)
from web_snapshots import NGINX_PORT, start_static_nginx

WEB_NICENESS = 10            # of the program's web threads (web/http_workers.h)
WRK_THREADS = 4
CROWDS = (100, 1000)         # connections polling while the frames are counted
SCALES = (8, 64, 256, 1000)  # connections, /turtle against nginx
TURNS = 3                    # stretches of each kind, taking turns
TURN_SECONDS = 2
SPECTATORS = 1000
SPECTATOR_SECONDS = 30
CACHE_PERIOD = 0.1           # seconds: the configuration's documents are kept this long
MIX = ("/turtle", "/coin", "/card", "/camera", "/floor")  # what the viewer at / polls
# Every crowd here comes from this computer, one address: the cap on one
# address's connections would turn it away, which is not what is measured.
LOCAL_CROWD = ("--max-browsers-per-address", str(2 * max(SCALES)))
VIEWER_POLL = 0.2            # seconds between two polls of one document by the viewer
DRAWING_CLIENTS = 3


def raise_file_limit(wanted=4 * SPECTATORS):
    """Room for wrk's and nginx's connections (both inherit this limit)."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(wanted, hard)), hard))


class Drawing(threading.Thread):
    """A client drawing with its pen down, one paced command per frame."""

    def __init__(self, field, k):
        super().__init__(daemon=True)
        self.client = field.client()
        self.stop = threading.Event()
        for line in ("P D", f"K {k % 2} 0.5 {1 - k % 2}", f"J {k * 60 - 60} 0", "L B"):
            self.client.command(line)
        self.start()

    def run(self):
        while not self.stop.is_set():
            self.client.command("F 3")
            self.client.command("T L 7")

    def close(self):
        self.stop.set()
        self.join(harness.WAIT)


class Wrk:
    """One run of wrk: requests answered with 2xx or 3xx a second, the
    others, and the latency percentiles in ms."""

    UNITS = {"us": 0.001, "ms": 1.0, "s": 1000.0}

    def __init__(self, url, connections, seconds, cpus=None, script=()):
        args = ["wrk", "-t", str(WRK_THREADS), "-c", str(connections), "-d", f"{seconds}s",
                "--latency", url]
        if script:
            args[1:1] = ["-s", str(script[0])]
            args += ["--", *map(str, script[1:])]
        if cpus:
            args = ["taskset", "-c", ",".join(map(str, sorted(cpus))), *args]
        out = subprocess.run(args, capture_output=True, text=True, check=True,
                             timeout=seconds + 60).stdout
        done, took, unit = re.search(r"(\d+) requests in ([\d.]+)(us|ms|s|m),", out).groups()
        took = float(took) * {"m": 60000.0, **self.UNITS}[unit] / 1000
        refused = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
        self.refused = int(refused.group(1)) if refused else 0
        self.rate = (int(done) - self.refused) / took
        self.latency = {int(p): float(v) * self.UNITS[u]
                        for p, v, u in re.findall(r"^\s+(\d+)%\s+([\d.]+)(us|ms|s)$", out, re.M)}


def bench_frames_under_crowds(cpu_count):
    cpus = quietest_cpus(cpu_count)
    others = os.sched_getaffinity(0) - cpus
    field = Field(cpus, LOCAL_CROWD)
    drawing = Drawing(field, 0)
    try:
        def crowd(connections):
            return lambda: field.frames_during(lambda: Wrk(
                f"http://127.0.0.1:{WEB_PORT}/turtle", connections, TURN_SECONDS, others))

        alone, *crowded = taking_turns(TURNS, lambda: field.frames_during(lambda: time.sleep(TURN_SECONDS))[0],
                                       *map(crowd, CROWDS))
        anchor = statistics.median(alone)
        for c, runs in zip(CROWDS, crowded):
            frames = statistics.median(f for f, _ in runs)
            served = statistics.median(w.rate for _, w in runs)
            refused = statistics.median(w.refused for _, w in runs)
            report(f"frames, {cpu_count} CPU{'s' if cpu_count > 1 else ''}, one drawing client,"
                   f" wrk -c{c} /turtle", frames, "frames/s", anchor, "alone/s", 0.9,
                   f"{served:,.0f} requests/s served, {refused:,.0f} turned away (503)")
    finally:
        drawing.close()
        field.close()


def bench_turtle_against_nginx():
    raise_file_limit()
    field = Field(args=("--max-browsers", str(2 * max(SCALES)), *LOCAL_CROWD))
    clients = [field.client() for _ in range(10)]
    root = tempfile.mkdtemp(prefix="quorvane-nginx-")
    nginx = None
    try:
        from web_client import get
        Path(root, "turtle").write_bytes(get("/turtle"))
        nginx = start_static_nginx(root, WEB_NICENESS)
        for c in SCALES:
            theirs, ours = taking_turns(TURNS, lambda: Wrk(f"http://127.0.0.1:{NGINX_PORT}/turtle", c, TURN_SECONDS),
                                        lambda: Wrk(f"http://127.0.0.1:{WEB_PORT}/turtle", c, TURN_SECONDS))
            name = f"/turtle ({len(clients)} turtles), wrk -t{WRK_THREADS} -c{c}"
            refused = statistics.median(w.refused for w in ours)
            report(f"{name}: requests/s", statistics.median(w.rate for w in ours), "requests/s",
                   statistics.median(w.rate for w in theirs), "nginx/s", 0.8,
                   f"{refused:,.0f} turned away (503)" if refused else "")
            report_at_most(f"{name}: 99th percentile", statistics.median(w.latency[99] for w in ours),
                           "ms", statistics.median(w.latency[99] for w in theirs), "nginx ms", 2.0)
    finally:
        if nginx:
            harness.stop_process(nginx)
        shutil.rmtree(root, True)
        field.close()


def spectators_site(root, port):
    """deploy/nginx/quorvane.conf as it stands, listening on loopback only
    and keeping its cache under `root`, so that no run finds the copies of
    another (tests/e2e/test_web_nginx.py runs the file with its own path)."""
    site = (REPO / "deploy" / "nginx" / "quorvane.conf").read_text()
    for old, new in (("/var/lib/nginx/quorvane", f"{root}/cache"),
                     ("    listen 80;\n    listen [::]:80;\n", f"    listen 127.0.0.1:{port};\n")):
        if old not in site:
            raise AssertionError(f"deploy/nginx/quorvane.conf no longer has {old!r}")
        site = site.replace(old, new)
    return site


def spectators(field, root, pause_ms, name, goal):
    """One crowd of spectators through nginx started afresh: its figures.
    Their requests are set against what as many viewers ask at the viewer's
    pace; `goal` is the share of that the crowd must be served."""
    upstream_log = Path(root, f"upstream-{pause_ms}.log")
    nginx = start_nginx(root, f"""
    log_format upstream '$request_uri $upstream_status';
    access_log {upstream_log} upstream if=$upstream_addr;
    {spectators_site(root, NGINX_PORT)}
""", NGINX_PORT)
    try:
        alone = field.frames_during(lambda: time.sleep(SECONDS))[0]
        frames, crowd = field.frames_during(lambda: Wrk(
            f"http://127.0.0.1:{NGINX_PORT}", SPECTATORS, SPECTATOR_SECONDS,
            script=(REPO / "bench" / "spectators.lua", pause_ms)))
        alone = (alone + field.frames_during(lambda: time.sleep(SECONDS))[0]) / 2
    finally:
        harness.stop_process(nginx)  # its log is complete once it has stopped
    asked = [row.split() for row in upstream_log.read_text().splitlines()]
    percentiles = ", ".join(f"{p}% {crowd.latency[p]:.1f} ms" for p in sorted(crowd.latency))
    report(f"{name}: requests/s", crowd.rate, "requests/s", SPECTATORS * len(MIX) / VIEWER_POLL,
           "viewers ask", goal, f"latency {percentiles}")
    for path in MIX:
        rows = [status for uri, status in asked if uri == path]
        statuses = ", ".join(f"{s} {rows.count(s)}" for s in sorted(set(rows)))
        report_at_most(f"{name}: program asked for {path}", len(rows) / SPECTATOR_SECONDS,
                       "requests/s", 1 / CACHE_PERIOD, "periods/s", 1.2, f"answers {statuses}")
    report(f"{name}: frames ({DRAWING_CLIENTS} drawing clients)", frames, "frames/s",
           alone, "alone/s", 0.95)


def bench_spectators():
    raise_file_limit()
    field = Field(args=LOCAL_CROWD)
    drawing = [Drawing(field, k) for k in range(DRAWING_CLIENTS)]
    # A coin and a card on the field, so their documents are what a field
    # in use gives the viewer, and the crowd tells them apart by their bytes.
    things = field.client()
    for line in ("J 150 150", "O B", "O S", "Z 1 100 -200", "J 200 -60"):
        things.command(line)
    root = tempfile.mkdtemp(prefix="quorvane-nginx-")
    try:
        # The viewer polls each of the documents every VIEWER_POLL seconds.
        pause = round(1000 * VIEWER_POLL / len(MIX))
        # Paced, the crowd gets what it asks for but the time each answer
        # takes; flat out, it must at least get that.
        spectators(field, root, pause, f"{SPECTATORS} spectators via nginx, viewer's pace", 0.8)
        spectators(field, root, 0, f"{SPECTATORS} spectators via nginx, flat out", 1.0)
    finally:
        for d in drawing:
            d.close()
        shutil.rmtree(root, True)
        field.close()


BENCHMARKS = [
    ("browsers-1cpu", lambda: bench_frames_under_crowds(1)),
    ("browsers-2cpus", lambda: bench_frames_under_crowds(2)),
    ("browsers-scale", bench_turtle_against_nginx),
    ("browsers-spectators", bench_spectators),
]
