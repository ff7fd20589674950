"""Tournaments through Slurm, on a one-node cluster of the test's own
(munged, slurmctld and slurmd as root in a temporary folder, stopped
afterwards): the same round robin of example bots run locally and with
`--slurm` runs the same matches, each counted once, and, the matches being
in lockstep, ends in the same standings. The batch script of one task is
killed while it runs: the task is requeued once, its matches run again where
they left no results, and still count once. Nothing of the cluster runs on.

Needs root and Debian's slurm-wlm and munge (scripts/install-deps.sh --test);
skipped without them (CTest label "slurm")."""

import copy
import os
import shutil
import signal
import tempfile
import threading
import time
import unittest
from pathlib import Path

import slurm_cluster
import tournaments

# A bot cut by the turn timeout is not moved in that frame, so the default
# 20 ms would let a busy machine change a match: the long timeout keeps the
# comparison about Slurm, not about the load beside the test.
TOURNAMENT = {"format": "round_robin", "rounds": 2, "seed": 11, "ticks": 3000, "lockstep": True,
              "turn_timeout_ms": 5000,
              "bots": [tournaments.HUNTER, tournaments.SPINNER, tournaments.COLLECTOR]}


def batch_scripts_running(conf):
    """The ids of the processes that run a task's batch script (Slurm's copy
    of it, slurm_script) on the cluster of `conf`, with the task's number."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if not any(word.endswith(b"/slurm_script") for word in f.read().split(b"\0")):
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
        except OSError:
            continue
        if env.get(b"SLURM_CONF") == str(conf).encode() and b"SLURM_ARRAY_TASK_ID" in env:
            found.append((int(pid), int(env[b"SLURM_ARRAY_TASK_ID"])))
    return found


class KillOneTask(threading.Thread):
    """Kills the batch script of the first task of the array that it sees
    running, once: the task fails as if its node had gone."""

    def __init__(self, conf):
        super().__init__(daemon=True)
        self.conf = conf
        self.killed = None  # the task's number
        self.finish = threading.Event()

    def run(self):
        while not self.finish.is_set() and self.killed is None:
            for pid, task in batch_scripts_running(self.conf):
                try:
                    os.kill(pid, signal.SIGKILL)
                    self.killed = task
                except ProcessLookupError:
                    continue
                return
            time.sleep(0.002)


@unittest.skipIf(slurm_cluster.missing(), slurm_cluster.missing())
class SlurmTournament(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="quorvane-slurm-tournament-")).resolve()
        self.folder.chmod(0o755)
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.cluster = slurm_cluster.Cluster(cpus=4).start()
        self.addCleanup(self.check_nothing_left)

    def check_nothing_left(self):
        self.cluster.stop()
        self.assertEqual(self.cluster.leftovers(), [])

    def test_same_matches_and_standings_as_a_local_run(self):
        local = copy.deepcopy(TOURNAMENT)
        local["results"] = "local"
        done = tournaments.run(tournaments.write(self.folder, local, "local.json"))
        self.assertEqual(done.returncode, 0, done.stderr)

        on_slurm = copy.deepcopy(TOURNAMENT)
        on_slurm["results"] = "slurm"
        path = tournaments.write(self.folder, on_slurm, "slurm.json")
        killer = KillOneTask(self.cluster.conf)
        killer.start()
        started = time.monotonic()
        process = tournaments.start(path, "--slurm", env=self.cluster.environment(tournaments.environment()))
        try:
            out, err = process.communicate(timeout=240)
        finally:
            killer.finish.set()
            if process.poll() is None:
                process.kill()
        seconds = time.monotonic() - started
        self.assertEqual(process.returncode, 0, err + self.cluster.logs())
        self.assertIn("tournament: Slurm job ", err)
        self.assertIsNotNone(killer.killed, "no task's batch script was seen running")
        self.assertIn(f"tournament: Slurm task {killer.killed} ended FAILED; it runs once more", err)
        print(f"\nthe tournament through Slurm took {seconds:.1f} s", flush=True)

        mine = tournaments.standings(self.folder / "local")
        theirs = tournaments.standings(self.folder / "slurm")
        # The same matches, each once: the same bots and seeds, all done.
        for s in (mine, theirs):
            self.assertEqual(s["matches"], {"total": 6, "done": 6, "failed": 0})
            self.assertEqual(sum(b["matches"] for b in s["standings"]), 12)
        self.assertEqual([(r["match"], r["bots"], r["seed"]) for r in mine["results"]],
                         [(r["match"], r["bots"], r["seed"]) for r in theirs["results"]])
        if TOURNAMENT["lockstep"]:
            # Lockstep: the same seeds give the same matches, so the same standings.
            self.assertEqual([(r["places"], r["scores"]) for r in mine["results"]],
                             [(r["places"], r["scores"]) for r in theirs["results"]])
            for key in ("standings", "history", "pairings"):
                self.assertEqual(mine[key], theirs[key], key)


if __name__ == "__main__":
    unittest.main()
