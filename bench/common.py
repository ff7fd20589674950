"""What every benchmark of bench/run shares: the tools it builds, the program
under Xvfb with its frames counted (optionally held to a few CPUs), one
client's round trips taking turns with an anchor's, any other measures
taking turns, and the report line.

A benchmark module defines BENCHMARKS, a list of (name, function) pairs;
bench/run lists the modules and runs the functions whose names were asked for.
"""

import mmap
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
BUILD = REPO / "build"
TOOLS = BUILD / "bench"
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402  (the e2e harness starts Xvfb and the program)
from nginx_main import write_nginx_main  # noqa: E402

TIMER_RATE = 100.0   # ticks a second the timer asks for with a turtle alive
TURTLES = 30         # slots of the turtle table
SECONDS = 5.0        # length of each timed stretch
ROUNDS = 5           # a loop alternates with its anchor's this often
WEB_PORT = 2280
SMALL_MACHINE_CPUS = 2   # the CI machines and many classroom computers


C_TOOLS = ["roundtrip", "paced_clients", "lockstep_bot"]   # bench/<name>.c, programs of build/bench


def in_private_network():
    """Runs this script again in a private network namespace of its own,
    where the program's fixed ports are free, unless it is in one already:
    None there; outside, the exit status of that run, once it has ended."""
    if os.environ.get("QUORVANE_BENCH_NAMESPACE") == "1":
        return None
    env = dict(os.environ, QUORVANE_BENCH_NAMESPACE="1")
    command = ["unshare", "-rn", "sh", "-c", 'ip link set lo up && exec "$@"', "sh",
               sys.executable, *sys.argv]
    return subprocess.run(command, env=env).returncode


def build_tools():
    subprocess.run(["cmake", "--build", str(BUILD)], check=True, stdout=subprocess.DEVNULL)
    TOOLS.mkdir(exist_ok=True)
    cc = os.environ.get("CC", "cc")
    subprocess.run([cc, "-O2", "-Wall", "-Wextra", "-shared", "-fPIC", "-o",
                    str(TOOLS / "frame_counter.so"), str(REPO / "bench" / "frame_counter.c"),
                    "-ldl"], check=True)
    for tool in C_TOOLS:
        subprocess.run([cc, "-O2", "-Wall", "-Wextra", "-o", str(TOOLS / tool),
                        str(REPO / "bench" / f"{tool}.c")], check=True)


def load():
    """The machine's load average over the last minute."""
    return os.getloadavg()[0]


def _report_line(name, figure, unit, anchor, anchor_unit, ratio, goal, met, note):
    print(f"{name:<64} {figure:>10.1f} {unit:<11} anchor {anchor:>10.1f} {anchor_unit:<11}"
          f" ratio {ratio:6.3f}  goal {goal:<8} {'met' if met else 'MISSED':<6}  load {load():5.1f}"
          f"{'  ' + note if note else ''}", flush=True)


def report(name, figure, unit, anchor, anchor_unit, goal, note=""):
    """One figure with its anchor, their ratio, the goal and the machine's load."""
    ratio = figure / anchor if anchor else 0.0
    _report_line(name, figure, unit, anchor, anchor_unit, ratio, f">= {goal}", ratio >= goal, note)


def report_at_most(name, figure, unit, anchor, anchor_unit, limit, note=""):
    """A figure for which lower is better: met while at most `limit` times the anchor."""
    ratio = figure / anchor if anchor else float("inf")
    _report_line(name, figure, unit, anchor, anchor_unit, ratio, f"<= {limit}", ratio <= limit, note)


def process_cpu_seconds(pid):
    """User and system CPU time of a process and its threads, in seconds."""
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()   # the name may hold blanks
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_port(port, timeout=harness.WAIT):
    harness.wait_until(lambda: harness.listening(port), timeout, what=f"port {port}")


def quietest_cpus(count, sample=1.0):
    """The `count` CPUs of this process's set that were idle longest over a
    short sample: held to them, a figure weighs what the other work on a
    shared machine leaves of two CPUs, not whether two busy ones were picked."""

    def idle_times():
        times = {}
        for row in Path("/proc/stat").read_text().splitlines():
            name, *fields = row.split()
            if name.startswith("cpu") and name != "cpu":
                times[int(name[3:])] = int(fields[3]) + int(fields[4])   # idle + iowait
        return times

    allowed = os.sched_getaffinity(0)
    before = idle_times()
    time.sleep(sample)
    after = idle_times()
    ranked = sorted(allowed, key=lambda cpu: before.get(cpu, 0) - after.get(cpu, 0))
    return set(ranked[:count])


def start_nginx(root, http, port, niceness=0):
    """nginx as Debian ships it, with `http` in its http block, until it is
    stopped; its files under `root`. At a niceness, to meet another server
    on the same terms."""
    conf = write_nginx_main(root, http)
    nginx = subprocess.Popen(["nice", "-n", str(niceness), "nginx", "-c", str(conf), "-p", root],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_port(port)
    return nginx


class Field:
    """The program under Xvfb with its frames counted, started with the
    options `args`; with `headless`, without a window or an X server
    (--headless). With `cpus`, the program (its GL rasteriser threads too)
    and its X server run on those CPUs only."""

    def __init__(self, cpus=None, args=(), headless=False):
        self.cpus = cpus
        self.home = tempfile.mkdtemp(prefix="quorvane-bench-")
        self.count_file = Path(self.home) / "frames"
        self.count_file.write_bytes(b"\0" * 8)
        saved_env = dict(os.environ)
        saved_cpus = os.sched_getaffinity(0)
        os.environ["LD_PRELOAD"] = str(TOOLS / "frame_counter.so")
        os.environ["QUORVANE_FRAME_COUNT"] = str(self.count_file)
        try:
            # Children inherit the affinity of the thread that starts them.
            if cpus:
                os.sched_setaffinity(0, cpus)
            self.xvfb = None if headless else harness.Xvfb()
            self.program = harness.Program(self.xvfb.display if self.xvfb else None, self.home, args)
        finally:
            os.sched_setaffinity(0, saved_cpus)
            os.environ.clear()
            os.environ.update(saved_env)
        self.program.wait_for_port()
        self.clients = []
        with open(self.count_file, "r+b") as f:
            self._counter = mmap.mmap(f.fileno(), 8)

    def frames(self):
        return int.from_bytes(self._counter[:8], "little")

    def frames_during(self, action):
        """The frames a second while `action` runs, and what it returns."""
        f0, s0 = self.frames(), time.monotonic()
        result = action()
        return (self.frames() - f0) / (time.monotonic() - s0), result

    def client(self):
        c = harness.TurtleClient()
        c.command(".")
        self.clients.append(c)
        return c

    def tick(self):
        return self.clients[0].command("Q T").tick if self.clients else None

    def pid(self):
        return self.program.process.pid

    def cpu_seconds(self):
        """CPU time used so far by the program (all its threads, llvmpipe's
        rasteriser among them) and by its X server, which copies each
        swapped frame: the work the frames ask of the machine."""
        processes = [self.pid()] + ([self.xvfb.process.pid] if self.xvfb else [])
        return tuple(process_cpu_seconds(pid) for pid in processes)

    def close(self):
        for c in self.clients:
            c.close()
        self._counter.close()
        self.program.stop()
        if self.xvfb:
            self.xvfb.stop()
        shutil.rmtree(self.home, True)


def taking_turns(rounds, *measures):
    """Each of the `measures` (functions without arguments) called in turn,
    `rounds` times over, so that whatever else the machine does at the time
    weighs on each alike: the list of every measure's results."""
    results = [[] for _ in measures]
    for _ in range(rounds):
        for measure, kept in zip(measures, results):
            kept.append(measure())
    return results


def pinned(cpus, argv):
    """argv held to `cpus` (all of this process's CPUs when None)."""
    return ["taskset", "-c", ",".join(map(str, sorted(cpus))), *argv] if cpus else list(argv)


def roundtrip_rounds(loops, rounds, seconds, count=0, cpus=None):
    """For each (port, line) loop, the (round trips, seconds) of every round,
    and how often its connection was closed and made again; the loops take
    turns within each round, on `cpus` when given."""
    args = [str(rounds), str(seconds), str(count)]
    for port, line in loops:
        args += [str(port), line]
    out = subprocess.run(pinned(cpus, [str(TOOLS / "roundtrip"), *args]), capture_output=True, text=True,
                         check=True, timeout=rounds * len(loops) * (seconds + 600)).stdout
    result = []
    for row in out.splitlines():
        numbers = row.split()
        pairs = [(int(numbers[i]), float(numbers[i + 1])) for i in range(0, len(numbers) - 1, 2)]
        result.append((pairs, int(numbers[-1])))
    return result


def roundtrips(port, line, seconds=SECONDS, count=0):
    """(round trips, seconds) of one client's loop."""
    return roundtrip_rounds([(port, line)], 1, seconds, count)[0][0][0]


def alternating_rates(*loops, cpus=None):
    """The median round trips a second of each (port, line) loop over ROUNDS
    rounds in which they take turns, so that whatever else the machine does
    at the time weighs on each alike; and each loop's reconnections. The
    loops run on `cpus` when given."""
    return [(statistics.median(done / took for done, took in rounds), reconnects)
            for rounds, reconnects in roundtrip_rounds(loops, ROUNDS, SECONDS / ROUNDS, cpus=cpus)]
