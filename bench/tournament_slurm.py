"""The cost of a Slurm task: a round robin of 8 C bots (28 matches of 3,000
lockstep ticks) through `quorvane tournament --slurm` on a one-node cluster
of one CPU, so that one task runs at a time, beside the same tournament on
one field of this machine. What a task costs beyond its match is measured
against what Slurm takes for a task that does nothing (an array of `true` of
as many tasks on the same cluster): the part that is Slurm's own. Needs root
and Slurm (scripts/install-deps.sh --test), and says so where they are missing. It runs in the machine's own
network, beside the namespace of the others: Slurm resolves its hosts only
where some interface other than loopback has an address, and its cluster
and the matches take free ports."""

import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from common import report_at_most
from tournament_speed import TICKS, build_bot, run_tournament, tournament_file

OWN_NETWORK = True
ROUNDS = 1
GOAL = 1.5   # a task's cost beyond its match, against an empty task's


def empty_task_seconds(cluster, tasks):
    """Seconds a task of an array of `true` takes, one task at a time."""
    env = cluster.environment()
    started = time.monotonic()
    job = subprocess.run(["sbatch", "--parsable", f"--array=0-{tasks - 1}", "--output=/dev/null", "--wrap", "true"],
                         env=env, capture_output=True, text=True, check=True).stdout.strip()
    while subprocess.run(["squeue", "-h", "-j", job], env=env, capture_output=True, text=True).stdout.strip():
        time.sleep(0.1)
    return (time.monotonic() - started) / tasks


def bench_tournament_slurm_task():
    import slurm_cluster
    name = f"tournament: a Slurm task beyond its match ({TICKS} lockstep ticks, C bots)"
    why = slurm_cluster.missing()
    if why:
        print(f"{name}: not measured: {why}", flush=True)
        return
    bot = build_bot()
    folder = Path(tempfile.mkdtemp(prefix="quorvane-bench-slurm-")).resolve()
    folder.chmod(0o755)
    cluster = slurm_cluster.Cluster(cpus=1).start()
    try:
        (folder / "local").mkdir()
        (folder / "slurm").mkdir()
        (folder / "slurm").chmod(0o755)
        local_took, local = run_tournament(tournament_file(folder / "local", bot, ROUNDS, 1))
        slurm_path = tournament_file(folder / "slurm", bot, ROUNDS, 1)
        slurm_took, on_slurm = run_tournament(slurm_path, "--slurm", env=cluster.environment())
        local_each, slurm_each = local_took / local, slurm_took / on_slurm
        report_at_most(name, slurm_each - local_each, "s a task", empty_task_seconds(cluster, on_slurm),
                       "s empty", GOAL, f"a match {slurm_each:.2f} s on Slurm, {local_each:.2f} s locally; "
                       f"{on_slurm} tasks one at a time")
    finally:
        cluster.stop()
        shutil.rmtree(folder, ignore_errors=True)


BENCHMARKS = [("tournament_slurm", bench_tournament_slurm_task)]
