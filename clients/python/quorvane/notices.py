"""The turtle module stand-in's notices on stderr: each said once, so that a
program that does the same thing a thousand times is told once."""

import sys

_said = set()


def once(key, message):
    """Prints message unless a notice with this key was printed before."""
    if key not in _said:
        _said.add(key)
        print(f"quorvane.turtle: {message}", file=sys.stderr)


def forget():
    """Every notice may be said again (for a program run anew, and tests)."""
    _said.clear()
