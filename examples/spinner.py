"""A simple bot: it turns on the spot and fires whenever its gun is free.
It runs until its turtle dies or the field ends it, or until its score is 0:
then the turtle can no longer fire (nor, in battle mode, turn), and the bot
says so and leaves.

    PYTHONPATH=clients/python QUORVANE_NAME=spinner python3 examples/spinner.py
"""
import sys

import quorvane


def main():
    try:
        t = quorvane.Turtle(home=False)
        while True:
            t.left(3)
            t.fire()         # ignored while its bullet flies
    except quorvane.Refused as refusal:
        print(f"spinner: {refusal}; the bot leaves")
    except quorvane.Disconnected as end:
        print(f"spinner: {end}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
