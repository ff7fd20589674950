"""A radar hunter bot for battle mode: it aims at the nearest turtle by the
mean of a few radar looks (each has up to 20 degrees of noise), fires when it
faces it and closes in. It runs until its turtle dies or the field ends it.

    PYTHONPATH=clients/python QUORVANE_NAME=hunter python3 examples/hunter.py
"""
import sys
import time

import quorvane

LOOKS = 12        # radar looks per aim
AIM = 3.0         # degrees: near enough to fire
MAX_TURN = 3.0    # what battle mode allows per turn


def aim(t):
    """The mean bearing of the nearest turtle, or None when there is none."""
    looks = [t.radar(1) for _ in range(LOOKS)]
    if any(look is None for look in looks):
        return None
    return sum(look.bearing for look in looks) / LOOKS


def hunt(t):
    while True:
        bearing = aim(t)
        if bearing is None:
            time.sleep(0.1)      # alone on the field: wait for company
            continue
        try:
            if abs(bearing) > AIM:
                t.left(max(-MAX_TURN, min(MAX_TURN, bearing)))
            else:
                t.fire()
                t.forward(2)
        except quorvane.Refused:
            t.right(MAX_TURN)    # blocked, or no score to move: look elsewhere


def main():
    try:
        hunt(quorvane.Turtle(home=False))
    except quorvane.Disconnected as end:
        print(f"hunter: {end}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
