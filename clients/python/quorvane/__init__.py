"""Quorvane's Python client: drive a turtle on the shared field.

    import quorvane
    t = quorvane.Turtle()
    t.forward(100)

quorvane.Turtle connects to the turtle server (QUORVANE_HOST, QUORVANE_PORT,
127.0.0.1:2222) and offers Python turtle's method names beside Quorvane's own
commands. quorvane.turtle is a stand-in for Python's turtle module, and
`python3 -m quorvane run PROGRAM.py` runs a turtle-module program with it.
"""

from .client import (DRONE, NOTHING, OBSTACLE, TURTLE, WALL, Board, Proximity, Radar, Seen,
                     Turtle)
from .errors import Disconnected, QuorvaneError, Refused
from .protocol import Events, Reply

__all__ = ["Turtle", "Refused", "Disconnected", "QuorvaneError", "Events", "Reply", "Radar",
           "Seen", "Proximity", "Board", "NOTHING", "TURTLE", "DRONE", "OBSTACLE", "WALL"]
