"""C programs for end-to-end tests, compiled as a user compiles them: with
the one header of the C client and every warning an error."""

import subprocess
import tempfile
from pathlib import Path

import harness

C_CLIENT = harness.REPO / "clients" / "c"


def compile_c(source):
    """Compiles one C file against clients/c; the path of the program."""
    folder = Path(tempfile.mkdtemp(prefix="quorvane-c-"))
    program = folder / Path(source).stem
    subprocess.run(["cc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-I", str(C_CLIENT),
                    "-o", str(program), str(source)], check=True, timeout=120)
    return program
