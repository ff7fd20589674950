"""A one-node Slurm cluster of its own for a test or a benchmark: munged,
slurmctld and slurmd (Debian's munge and slurm-wlm) started as root in a
temporary folder with a key and a configuration of their own, and stopped by
their process ids afterwards, with any job they left. Nothing is read from or
written to /etc; the commands (sbatch, squeue ...) find the cluster through
SLURM_CONF in the environment that `environment()` gives."""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path

DAEMONS = ("munged", "slurmctld", "slurmd")
START_WAIT = 60.0  # seconds for the node to be idle


def missing():
    """Why no cluster can be started here, or None."""
    if os.geteuid() != 0:
        return "a Slurm cluster of its own needs root"
    for program in DAEMONS + ("mungekey", "sbatch", "squeue", "sinfo", "scontrol", "scancel"):
        if not shutil.which(program) and not Path("/usr/sbin", program).exists():
            return f"{program} is not installed (scripts/install-deps.sh --test installs slurm-wlm and munge)"
    return None


def free_port():
    """A TCP port that nothing listens on now: the cluster runs in the
    machine's own network, beside any Slurm it may have."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def program(name):
    return shutil.which(name) or str(Path("/usr/sbin", name))


class Cluster:
    def __init__(self, cpus=4, memory_mb=4000):
        self.folder = Path(tempfile.mkdtemp(prefix="quorvane-slurm-"))
        self.processes = []
        # A node said to have more CPUs than the machine is drained by slurmctld.
        self.cpus = min(cpus, os.cpu_count() or 1)
        self.memory_mb = memory_mb
        self.conf = self.folder / "slurm.conf"

    def environment(self, base=None):
        env = dict(base if base is not None else os.environ)
        env["SLURM_CONF"] = str(self.conf)
        return env

    def start(self):
        """The daemons, and the node idle; whatever started is stopped again
        when the rest fails."""
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        f = self.folder
        f.chmod(0o755)  # munged wants its socket's folders open to all
        for sub in ("munge", "state", "spool"):
            (f / sub).mkdir()
        subprocess.run([program("mungekey"), "--create", "--keyfile", str(f / "munge" / "key")], check=True)
        munge_socket = f / "munge" / "socket"
        self._daemon([program("munged"), "--foreground", "--force", f"--socket={munge_socket}",
                      f"--key-file={f / 'munge' / 'key'}", f"--log-file={f / 'munge' / 'log'}",
                      f"--pid-file={f / 'munge' / 'pid'}", f"--seed-file={f / 'munge' / 'seed'}"], "munged")
        self._wait(munge_socket.exists, "munged's socket")
        self.conf.write_text("\n".join([
            "ClusterName=quorvane-test",
            "SlurmctldHost=localhost",
            "SlurmUser=root",
            "SlurmdUser=root",
            "AuthType=auth/munge",
            "CredType=cred/munge",
            f"AuthInfo=socket={munge_socket}",
            f"SlurmctldPort={free_port()}",
            f"SlurmdPort={free_port()}",
            f"StateSaveLocation={f / 'state'}",
            f"SlurmdSpoolDir={f / 'spool'}",
            f"SlurmctldPidFile={f / 'slurmctld.pid'}",
            f"SlurmdPidFile={f / 'slurmd.pid'}",
            f"SlurmctldLogFile={f / 'slurmctld.log'}",
            f"SlurmdLogFile={f / 'slurmd.log'}",
            "ProctrackType=proctrack/linuxproc",
            "TaskPlugin=task/none",
            "SelectType=select/cons_tres",
            "SelectTypeParameters=CR_CPU",
            "SchedulerType=sched/backfill",
            "MpiDefault=none",
            "JobCompType=jobcomp/none",
            "AccountingStorageType=accounting_storage/none",
            "ReturnToService=2",
            "MinJobAge=600",
            "SchedulerParameters=sched_interval=1",
            f"NodeName=localhost CPUs={self.cpus} RealMemory={self.memory_mb} State=UNKNOWN",
            "PartitionName=main Nodes=localhost Default=YES MaxTime=INFINITE State=UP",
        ]) + "\n")
        self._daemon([program("slurmctld"), "-D", "-f", str(self.conf)], "slurmctld")
        self._daemon([program("slurmd"), "-D", "-N", "localhost", "-f", str(self.conf)], "slurmd")
        self._wait(self._idle, "the node to be idle")

    def stop(self):
        """Cancels every job, stops the daemons (slurmd, slurmctld, munged)
        by their ids and removes the folder."""
        env = self.environment()
        if self.processes and self.processes[-1].poll() is None:
            subprocess.run([program("scancel"), "--user=root"], env=env, capture_output=True, timeout=30)
            deadline = time.monotonic() + START_WAIT
            while time.monotonic() < deadline and subprocess.run(
                    ["squeue", "-h"], env=env, capture_output=True, text=True, timeout=30).stdout.strip():
                time.sleep(0.2)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        shutil.rmtree(self.folder, ignore_errors=True)

    def leftovers(self):
        """The processes still running that came of this cluster: its
        daemons, the job steps and what the jobs started (they all have its
        SLURM_CONF in their environment)."""
        mark = f"SLURM_CONF={self.conf}".encode()
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if mark not in f.read().split(b"\0"):
                        continue
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    found.append(f.read().replace(b"\0", b" ").decode(errors="replace"))
            except OSError:
                continue
        return found

    def _daemon(self, argv, name):
        log = open(self.folder / f"{name}.out", "wb")
        self.processes.append(subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                               env=self.environment()))
        log.close()

    def _idle(self):
        for process in self.processes:
            if process.poll() is not None:
                raise AssertionError(f"{process.args[0]} ended: " + self.logs())
        done = subprocess.run(["sinfo", "-h", "-o", "%T"], env=self.environment(), capture_output=True, text=True)
        return done.returncode == 0 and done.stdout.strip() == "idle"

    def _wait(self, ready, what):
        deadline = time.monotonic() + START_WAIT
        while not ready():
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}: " + self.logs())
            time.sleep(0.1)

    def logs(self):
        text = ""
        for name in ("munged.out", "slurmctld.out", "slurmd.out", "slurmctld.log", "slurmd.log"):
            path = self.folder / name
            if path.exists():
                text += f"\n--- {name}:\n" + path.read_text(errors="replace")[-2000:]
        return text
