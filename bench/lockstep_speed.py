"""Lockstep matches at speed: four bots, each sending its next paced command
as soon as the last is answered, on a lockstep field held to two CPUs
(`quorvane match` with "lockstep": true, graphics mode, nothing drawn), the
frames a second measured from the field's tick over a timed stretch; once
with four C bots (bench/lockstep_bot.c on clients/c), once with four Python
bots (the Python client), and each once more with --record. A lockstep frame
needs one round trip of every bot, so the anchor is the bots' own loopback
round trip: four loops of the same kind (bench/roundtrip.c, bench/ping_loop.py)
against redis-server's PING at once on the same two CPUs, the slowest of
them; the two take turns. The recording's cost is the recorded rate against
the unrecorded one."""

import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from common import REPO, SMALL_MACHINE_CPUS, TOOLS, harness, pinned, quietest_cpus, report, wait_port
from round_trips import REDIS_PORT, RedisServer
from web_client import get

BOTS = 4
SECONDS = 3.0
ROUNDS = 3
WARM_UP_TICKS = 200
GOAL_C_FRAMES = 10000.0
PYTHON_BOT = ("import quorvane\n"
              "t = quorvane.Turtle(home=False)\n"
              "while True:\n"
              "    t.left(1)\n")


def match_file(folder, run, record):
    match = {"mode": "graphics", "ticks": 1000000000, "seed": 1, "until_one_team": False,
             "bots": [{"name": f"bot{k}", "team": k, "run": run} for k in range(1, BOTS + 1)]}
    if record:
        match["record"] = "round-{round}.qvr"
    path = Path(folder) / "match.json"
    path.write_text(json.dumps(match))
    return path


def field_tick(web_port):
    turtles = json.loads(get("/turtle", web_port))
    return max(t["time"] for t in turtles) if turtles else 0


def lockstep_rate(cpus, run, record):
    """Frames a second of a lockstep match of BOTS bots started with `run`
    (and bytes a frame of its recording when `record`)."""
    folder = tempfile.mkdtemp(prefix="quorvane-lockstep-")
    env = dict(os.environ, PYTHONPATH=str(REPO / "clients" / "python"))
    match = subprocess.Popen(pinned(cpus, [harness.QUORVANE_BIN, "match", str(match_file(folder, run, record))]),
                             cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        web_port = None
        for line in match.stderr:
            if "to watch: http://127.0.0.1:" in line:
                web_port = int(line.rsplit(":", 1)[1].strip().rstrip("/"))
                break
        if web_port is None:
            raise RuntimeError("the match did not start")
        wait_port(web_port)
        harness.wait_until(lambda: field_tick(web_port) >= WARM_UP_TICKS, what="the match under way")
        recording = Path(folder) / "round-1.qvr"
        k0, t0 = field_tick(web_port), time.monotonic()
        size0 = recording.stat().st_size if record else 0
        time.sleep(SECONDS)
        k1, t1 = field_tick(web_port), time.monotonic()
        size1 = recording.stat().st_size if record else 0
        return (k1 - k0) / (t1 - t0), (size1 - size0) / max(1, k1 - k0)
    finally:
        match.send_signal(signal.SIGTERM)
        try:
            match.wait(harness.WAIT)
        finally:
            harness.stop_process(match)
            subprocess.run(["rm", "-rf", folder])


def round_trip_limit(cpus, loop):
    """Round trips a second of the slowest of BOTS loops `loop(seconds)` run at once."""
    loops = [subprocess.Popen(pinned(cpus, loop(SECONDS)), stdout=subprocess.PIPE, text=True)
             for _ in range(BOTS)]
    rates = []
    for p in loops:
        done, took = p.communicate(timeout=SECONDS + 60)[0].split()[:2]
        rates.append(int(done) / float(took))
    return min(rates)


def bots_against_their_round_trip(name, cpus, run, loop, goal_frames=None, goal_ratio=0.5):
    with RedisServer():
        plain, recorded, limits, sizes = [], [], [], []
        for _ in range(ROUNDS):
            plain.append(lockstep_rate(cpus, run, False)[0])
            rate, size = lockstep_rate(cpus, run, True)
            recorded.append(rate)
            sizes.append(size)
            limits.append(round_trip_limit(cpus, loop))
    frames, limit = statistics.median(plain), statistics.median(limits)
    where = f"{BOTS} {name} bots, {len(cpus)} CPUs"
    report(f"lockstep match, {where}: frames/s", frames, "frames/s", limit, "bot RTT/s", goal_ratio,
           f"runs {min(plain):.0f} to {max(plain):.0f}")
    if goal_frames:
        report(f"lockstep match, {where}: frames/s against the goal", frames, "frames/s", goal_frames, "goal",
               1.0)
    report(f"lockstep match, {where}, --record: frames/s", statistics.median(recorded), "frames/s", frames,
           "unrecorded", 0.8, f"{statistics.median(sizes):.0f} bytes a frame")


def bench_lockstep_c_bots():
    bot = TOOLS / "lockstep_bot"
    cpus = quietest_cpus(SMALL_MACHINE_CPUS)
    bots_against_their_round_trip("C", cpus, [str(bot)],
                                  lambda s: [str(TOOLS / "roundtrip"), "1", str(s), "0", str(REDIS_PORT), "PING"],
                                  GOAL_C_FRAMES)


def bench_lockstep_python_bots():
    cpus = quietest_cpus(SMALL_MACHINE_CPUS)
    loop = Path(__file__).resolve().parent / "ping_loop.py"
    # The anchor is a bare socket loop: the Python client's own work on each
    # command and reply (formatting, parsing, events) is the bot's, so less of
    # the round trip is left to the field than with C bots.
    bots_against_their_round_trip("Python", cpus, [sys.executable, "-c", PYTHON_BOT],
                                  lambda s: [sys.executable, str(loop), str(REDIS_PORT), "PING", str(s)],
                                  goal_ratio=0.4)


BENCHMARKS = [
    ("lockstep-c", bench_lockstep_c_bots),
    ("lockstep-python", bench_lockstep_python_bots),
]
