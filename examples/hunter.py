"""A radar hunter bot for battle mode: it aims at the nearest turtle by the
mean of a few radar looks (each has up to 20 degrees of noise), fires when it
faces it and closes in. It runs until its turtle dies or the field ends it,
or until its score is 0: then the turtle can no longer fire (nor, in battle
mode, move or turn), and the bot says so and leaves.

    PYTHONPATH=clients/python QUORVANE_NAME=hunter python3 examples/hunter.py
"""
import sys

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
    """Hunts until the score is 0 (a Refused with reason no_score ends it)."""
    blocked = False
    while True:
        try:
            if blocked:
                blocked = False
                t.right(MAX_TURN)    # look elsewhere
                continue
            bearing = aim(t)
            if bearing is None:
                t.right(MAX_TURN)    # alone: look round, a frame at a time
            elif abs(bearing) > AIM:
                t.left(max(-MAX_TURN, min(MAX_TURN, bearing)))
            else:
                t.fire()
                t.forward(2)
        except quorvane.Refused as refusal:
            if refusal.reason == "no_score":
                raise
            blocked = True


def main():
    try:
        hunt(quorvane.Turtle(home=False))
    except quorvane.Refused as refusal:
        print(f"hunter: {refusal}; the bot leaves")
    except quorvane.Disconnected as end:
        print(f"hunter: {end}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
