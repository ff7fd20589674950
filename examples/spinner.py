"""A simple bot: it turns on the spot and fires whenever its gun is free.
It runs until its turtle dies or the field ends it.

    PYTHONPATH=clients/python QUORVANE_NAME=spinner python3 examples/spinner.py
"""
import sys

import quorvane


def main():
    try:
        t = quorvane.Turtle(home=False)
        while True:
            try:
                t.left(3)
                t.fire()     # ignored while its bullet flies
            except quorvane.Refused:
                pass         # no score left to fire with: keep turning
    except quorvane.Disconnected as end:
        print(f"spinner: {end}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
