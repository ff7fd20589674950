"""Lockstep: the same match, run once held to one CPU beside busy loops and
once on eight CPUs, gives the same results and the same recordings byte
for byte; on a --lockstep field a client that never answers costs each frame
the turn timeout and no more, a client that floods still moves once a frame,
and once the silent one has gone the frames follow the clients' answers."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import harness

EXAMPLES = harness.REPO / "examples"
WANDERER = harness.REPO / "tests" / "e2e" / "turtle_programs" / "lockstep_wanderer.py"
BUSY_LOOPS = 2
MATCH = {"mode": "battle", "rounds": 2, "ticks": 1000, "seed": 11, "until_one_team": False,
         # Long enough that no load makes a bot miss its turn: what the
         # determinism is promised for.
         "turn_timeout_ms": 5000,
         "record": "round-{round}.qvr",
         "bots": [{"name": "hunter", "team": 1, "run": [sys.executable, str(EXAMPLES / "hunter.py")]},
                  {"name": "spinner", "team": 2, "run": [sys.executable, str(EXAMPLES / "spinner.py")]},
                  {"name": "wanderer", "team": 3, "run": [sys.executable, str(WANDERER)]}]}


def run_match_on(cpus, folder):
    """The match in `folder`, its processes held to `cpus`: its results and
    each round's recording, as bytes."""
    path = Path(folder) / "match.json"
    path.write_text(json.dumps(MATCH))
    env = dict(os.environ, PYTHONPATH=str(harness.REPO / "clients" / "python"))
    env.pop("DISPLAY", None)
    done = subprocess.run(["taskset", "-c", ",".join(map(str, sorted(cpus))), harness.QUORVANE_BIN, "match",
                           str(path)], cwd=folder, env=env, capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        raise AssertionError(f"match failed: {done.stderr}")
    files = ["match.results.json", "round-1.qvr", "round-2.qvr"]
    return {name: (Path(folder) / name).read_bytes() for name in files}, done.stderr


class Determinism(unittest.TestCase):
    def test_the_same_match_on_one_busy_cpu_and_on_eight_gives_the_same_files(self):
        allowed = sorted(os.sched_getaffinity(0))
        if len(allowed) < 9:
            self.skipTest("needs nine CPUs: one busy, eight more")
        busy_cpu, spread = allowed[0], set(allowed[1:9])
        loops = [subprocess.Popen(["taskset", "-c", str(busy_cpu), "sh", "-c", "while :; do :; done"])
                 for _ in range(BUSY_LOOPS)]
        try:
            with tempfile.TemporaryDirectory() as folder:
                crowded, crowded_log = run_match_on({busy_cpu}, folder)
        finally:
            for loop in loops:
                harness.stop_process(loop)
        with tempfile.TemporaryDirectory() as folder:
            spread_out, _ = run_match_on(spread, folder)
        for name, data in crowded.items():
            self.assertEqual(data, spread_out[name], f"{name} differs between the two runs")
        results = json.loads(crowded["match.results.json"])
        # Something happened worth reproducing: shots hit, and the rounds,
        # seeded apart, went differently.
        self.assertGreater(sum(b["hits"] for b in results["total"]), 0, results)
        # Every bot answered every turn in time: what the promise is for.
        self.assertEqual([b["turns_cut"] for b in results["total"]], [0, 0, 0], results)
        self.assertNotEqual(results["rounds"][0]["bots"], results["rounds"][1]["bots"])
        self.assertNotEqual(crowded["round-1.qvr"], crowded["round-2.qvr"])
        self.assertNotIn("lost to a full queue)", crowded_log.replace("(0 lost to a full queue)", ""))


class TurnTimeout(harness.QuorvaneTest):
    headless = True
    program_args = ["--lockstep=50"]
    TIMEOUT = 0.05

    def paced_replies(self, client, seconds):
        """The replies to F 1 that `client` gets in `seconds`, one after another."""
        replies = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            replies.append(client.command("F 1"))
        return replies

    def test_a_silent_client_costs_each_frame_the_timeout_and_no_more(self):
        silent = self.client()
        mover = self.client()
        replies = self.paced_replies(mover, 1.0)
        # Every frame waited for the silent client's whole share: no more
        # frames than the timeout allows ...
        self.assertLessEqual(len(replies), 1.0 / self.TIMEOUT + 2, replies)
        # ... and not much longer either (a loaded machine may add a little).
        self.assertGreater(len(replies), 0.25 / self.TIMEOUT, replies)
        # One frame between two paced replies: the tick is the frame count.
        ticks = [r.tick for r in replies]
        self.assertEqual(ticks, list(range(ticks[0], ticks[0] + len(ticks))))
        silent.close()
        fast = self.paced_replies(mover, 0.5)
        self.assertGreater(len(fast), 2 * 0.5 / self.TIMEOUT, "frames still waited after the silent one left")
        self.assertEqual(mover.command("Q N").text, "2")   # its turtle stays, a zombie

    def test_a_client_that_floods_moves_once_a_frame(self):
        flooder = self.client()
        other = self.client()
        flooder.send("F 1\n" * 5)
        other.command("F 1")
        first = flooder.reply().tick
        for k in range(1, 5):
            other.command("F 1")
            self.assertEqual(flooder.reply().tick, first + k)


if __name__ == "__main__":
    unittest.main()
