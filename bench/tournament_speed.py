"""Tournaments at speed: a round robin of 8 C bots (bench/tournament_bot.c,
one paced command per reply), each meeting a match of 3,000 lockstep ticks,
run by `quorvane tournament` with 1, 2, 4 and 8 fields at once and with as
many as this process has CPUs. The matches an hour of one field are measured
against the same match files run by hand, one `quorvane match` after
another (the tournament's own cost); those of N fields against N times one
field's (the goal: a speed-up of at least 0.8 of the fields, up to the CPUs).
(The cost of a Slurm task is bench/tournament_slurm.py.)"""

import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from common import REPO, TOOLS, harness, report, report_at_most

BOTS = 8
TICKS = 3000
ROUNDS = 8            # each pair meets this often: 224 matches, enough waves for 15 fields
PLAIN_MATCHES = 56    # match files run by hand for the anchor
GOAL_SPEED_UP = 0.8


def build_bot():
    bot = TOOLS / "tournament_bot"
    subprocess.run([os.environ.get("CC", "cc"), "-O2", "-Wall", "-Wextra", "-I", str(REPO / "clients" / "c"),
                    "-o", str(bot), str(REPO / "bench" / "tournament_bot.c")], check=True)
    return bot


def tournament_file(folder, bot, rounds, parallel, name="bench"):
    bots = [{"name": f"bot{k}", "run": [str(bot), str(20 + 5 * k)]} for k in range(1, BOTS + 1)]
    path = Path(folder) / f"{name}.json"
    path.write_text(json.dumps({"mode": "graphics", "ticks": TICKS, "lockstep": True, "rounds": rounds,
                                "parallel": parallel, "bots": bots}))
    return path


def run_tournament(path, *options, env=None):
    """Seconds the tournament took, and its matches, all of them done."""
    started = time.monotonic()
    done = subprocess.run([harness.QUORVANE_BIN, "tournament", *options, str(path)], capture_output=True,
                          text=True, env=env, timeout=3600)
    took = time.monotonic() - started
    if done.returncode != 0:
        raise AssertionError(f"the tournament failed: {done.stderr[-2000:]}")
    standings = json.loads((path.parent / f"{path.stem}-results" / "standings.json").read_text())
    return took, standings["matches"]["done"]


def run_by_hand(results, count):
    """Seconds for `count` of the tournament's match files, one `quorvane match` after another."""
    files = sorted(Path(results).glob("*/match.json"))[:count]
    scratch = Path(tempfile.mkdtemp(prefix="quorvane-bench-plain-"))
    try:
        copies = []
        for k, f in enumerate(files):
            (scratch / str(k)).mkdir()
            copies.append(shutil.copy(f, scratch / str(k) / "match.json"))
        started = time.monotonic()
        for copy in copies:
            subprocess.run([harness.QUORVANE_BIN, "match", copy], capture_output=True, check=True, timeout=600)
        return time.monotonic() - started, len(copies)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def per_hour(matches, seconds):
    return matches / seconds * 3600


def bench_tournament_fields():
    bot = build_bot()
    cpus = len(os.sched_getaffinity(0))
    folder = Path(tempfile.mkdtemp(prefix="quorvane-bench-tournament-"))
    try:
        name = f"tournament: round robin of {BOTS} C bots, {TICKS} lockstep ticks a match"
        one = None
        for fields in sorted({1, 2, 4, 8, cpus}):
            (folder / str(fields)).mkdir()
            path = tournament_file(folder / str(fields), bot, ROUNDS, fields)
            took, matches = run_tournament(path)
            rate = per_hour(matches, took)
            if fields == 1:
                one = rate
                plain_took, plain = run_by_hand(path.parent / f"{path.stem}-results", PLAIN_MATCHES)
                report(f"{name}: 1 field", rate, "matches/h", per_hour(plain, plain_took), "by hand/h", 0.95,
                       f"{matches} matches in {took:.1f} s")
            else:
                report(f"{name}: {fields} fields{' (the CPUs)' if fields == cpus else ''}", rate, "matches/h",
                       fields * one, "N x 1 field", GOAL_SPEED_UP,
                       f"speed-up {rate / one:.2f} over 1 field; {matches} matches in {took:.1f} s")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


BENCHMARKS = [("tournament_fields", bench_tournament_fields)]
