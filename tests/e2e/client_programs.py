"""Client programs for end-to-end tests, run as a user runs them: C programs
compiled with the one header of the C client and every warning an error,
Python programs with clients/python on PYTHONPATH."""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

import harness

C_CLIENT = harness.REPO / "clients" / "c"
PYTHON_CLIENT = harness.REPO / "clients" / "python"


def compile_c(source):
    """Compiles one C file against clients/c; the path of the program."""
    folder = Path(tempfile.mkdtemp(prefix="quorvane-c-"))
    program = folder / Path(source).stem
    subprocess.run(["cc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-I", str(C_CLIENT),
                    "-o", str(program), str(source)], check=True, timeout=120)
    return program


def python_env(name=None):
    """The environment of a Python client program, its turtles named name."""
    env = dict(os.environ, PYTHONPATH=str(PYTHON_CLIENT), PYTHONDONTWRITEBYTECODE="1")
    if name:
        env["QUORVANE_NAME"] = name
    return env


def start_turtle_program(test, path, cwd=None):
    """Starts a turtle-module program through quorvane run, its standard
    streams piped (text); it is killed, if it still runs, when the test ends."""
    program = subprocess.Popen([sys.executable, "-m", "quorvane", "run", str(path)], env=python_env(),
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, cwd=cwd)
    for ending in (program.stdin.close, program.stderr.close, program.stdout.close, program.wait,
                   program.kill):
        test.addCleanup(ending)
    return program


def run_turtle_program(path, timeout=240):
    """Runs a turtle-module program through quorvane run; (exit code, stdout, stderr)."""
    result = subprocess.run([sys.executable, "-m", "quorvane", "run", str(path)],
                            env=python_env(), capture_output=True, text=True, timeout=timeout)
    return result.returncode, result.stdout, result.stderr
