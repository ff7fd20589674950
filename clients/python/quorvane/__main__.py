"""python3 -m quorvane run PROGRAM.py [ARGS...]

Runs a program written for Python's turtle module on Quorvane's shared field:
its `import turtle` gets quorvane.turtle. The connection options come from
QUORVANE_HOST, QUORVANE_PORT and QUORVANE_NAME.
"""

import os
import runpy
import sys

from .errors import Disconnected

USAGE = "usage: python3 -m quorvane run PROGRAM.py [ARGS...]"


def run(program, args):
    from . import turtle
    sys.modules["turtle"] = turtle
    sys.argv = [program] + list(args)
    sys.path.insert(0, os.path.dirname(os.path.abspath(program)))
    try:
        runpy.run_path(program, run_name="__main__")
    except Disconnected as error:
        print(f"quorvane: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        # A program waiting for its page's clicks runs until stopped, as its window would.
        return 130
    finally:
        turtle.Screen().bye()
    return 0


def main(argv):
    if len(argv) < 2 or argv[0] != "run":
        print(USAGE, file=sys.stderr)
        return 2
    if not os.path.isfile(argv[1]):
        print(f"quorvane: no program {argv[1]!r}", file=sys.stderr)
        return 2
    return run(argv[1], argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
