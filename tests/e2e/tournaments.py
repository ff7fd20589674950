"""Tournament files of the example bots and the program run on them, for the
tournament tests (local and through Slurm) and the benchmark."""

import json
import os
import subprocess
import sys
from pathlib import Path

import harness

EXAMPLES = harness.REPO / "examples"

# Each example bot as a tournament file lists it.
HUNTER = {"name": "hunter", "run": [sys.executable, str(EXAMPLES / "hunter.py")]}
SPINNER = {"name": "spinner", "run": [sys.executable, str(EXAMPLES / "spinner.py")]}
COLLECTOR = {"name": "collector", "run": ["node", str(EXAMPLES / "coin_collector.mjs")]}
BROKEN = {"name": "broken", "run": ["/nonexistent/bot"]}


def environment():
    env = dict(os.environ, PYTHONPATH=str(harness.REPO / "clients" / "python"))
    env.pop("DISPLAY", None)
    return env


def write(folder, tournament, name="league.json"):
    path = Path(folder) / name
    path.write_text(json.dumps(tournament, indent=1))
    return path


def start(path, *options, **popen):
    """The tournament as a process: `quorvane tournament [OPTIONS] PATH`."""
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    popen.setdefault("env", environment())
    return subprocess.Popen([harness.QUORVANE_BIN, "tournament", *options, str(path)], cwd=Path(path).parent,
                            text=True, **popen)


def run(path, *options, timeout=240):
    return subprocess.run([harness.QUORVANE_BIN, "tournament", *options, str(path)], cwd=Path(path).parent,
                          env=environment(), capture_output=True, text=True, timeout=timeout)


def standings(results):
    return json.loads((Path(results) / "standings.json").read_text())


def match_results(results, entry):
    """A match's own results file, as `quorvane match` wrote it, from its
    entry in standings.json."""
    return json.loads((Path(results) / entry["results"]).read_text())
