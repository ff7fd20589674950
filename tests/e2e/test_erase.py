"""Every drawing is its owner's: a student's clear() takes only that
student's drawing off the floor, and what a classmate drew over and around it
is the same, pixel for pixel, as on a field where the classmate drew alone:
in /floor, in the window (or the headless frame) and in a replay of the
recording. The teacher's kick --erase undoes a vandal's black polygon over
the whole floor."""

import json
import os
import subprocess
import sys
import textwrap
import time
import unittest
from pathlib import Path

import harness
from client_programs import python_env
from web_client import WEB_PORT, Png, get, post

SEED = "5"
RED = (255, 0, 0, 255)
# Bob draws across the middle: lines, a brush stroke (its dabs blend with
# what lies under them) and a label, over where Alice's square is.
BOB = ["N 626f62", "P U", "J -200 -40", "T E", "K 0 0.8 1", "W 4", "P D", "F 400", "P U",
       "J -180 60", "L B", "K 1 1 0", "W 12", "P D", "F 80", "T R 30", "F 80", "T R 30", "F 80", "P U",
       "L", "J -20 -100", "K 1 1 1", "S 426f622077617320686572652021", "J 1000 1000"]
# Alice, a turtle-module program, draws a thick red square, waits, clears.
ALICE = textwrap.dedent("""\
    import sys
    import turtle
    turtle.tracer(0)
    t = turtle.Turtle()
    t.pensize(9)
    t.pencolor("red")
    t.penup()
    t.goto(-120, -80)
    t.pendown()
    for _ in range(4):
        t.forward(180)
        t.left(90)
    turtle.update()
    print("drawn", flush=True)
    sys.stdin.readline()
    turtle.clearscreen()
    turtle.update()
    print("cleared", flush=True)
    """)


STILL = 0.5  # seconds the floor must stay as it is to count as drawn
ARTIFACTS = Path(harness.QUORVANE_BIN).resolve().parent / "artifacts"
RECORDING_CATCH_UP = 2.0  # seconds, more than the writer's queue of 256 frames holds


def floor_pixels():
    return Png(get("/floor")).rows


class Erase(harness.QuorvaneTest):
    start_program_in_setup = False

    def bob_draws(self, first=()):
        bob = self.connect()
        for line in (*first, *BOB):
            self.assertTrue(bob.command(line).ok, line)
        bob.command("F 0")  # a frame has drawn it all
        return bob

    def still_floor(self):
        """The floor once it has stopped changing."""
        last = []

        def still():
            last.append(floor_pixels())
            return len(last) > 1 and last[-1] == last[-2]

        harness.wait_until(still, step=STILL, what="a still floor")
        return last[-1]

    def shows(self, floor, view=None, name="floor"):
        """Waits until /floor (and the view, when given) are these pixels;
        when it does not, the two floors go to build/artifacts."""
        try:
            harness.wait_until(lambda: floor_pixels() == floor, what=f"the classmate's {name}, pixel for pixel")
        except AssertionError:
            ARTIFACTS.mkdir(parents=True, exist_ok=True)
            (ARTIFACTS / f"erase-{name}-shown.png").write_bytes(get("/floor"))
            (ARTIFACTS / f"erase-{name}-expected.rows").write_bytes(b"".join(floor))
            if getattr(self, "recording", None):
                (ARTIFACTS / "erase.qvr").write_bytes(Path(self.recording).read_bytes())
            raise
        if view is not None:
            harness.wait_until(lambda: self.program.screenshot().data == view,
                               what="the classmate's view, pixel for pixel")

    def reference(self, first=()):
        """Bob alone on a field: what the floor and the view must show."""
        self.program = self.start_program(args=["--seed", SEED, *self.extra])
        self.program.wait_for_port(WEB_PORT)
        self.bob_draws(first)
        floor = self.still_floor()
        view = self.program.screenshot().data
        self.program.stop()
        return floor, view

    extra = ()

    def test_a_students_clear_leaves_every_pixel_of_a_classmates_drawing(self):
        floor, view = self.reference()
        recording = os.path.join(self.home, "class.qvr")
        self.program = self.start_program(args=["--seed", SEED, "--record", recording])
        self.program.wait_for_port(WEB_PORT)
        program = os.path.join(self.home, "alice.py")
        with open(program, "w") as f:
            f.write(ALICE)
        alice = subprocess.Popen([sys.executable, "-m", "quorvane", "run", program], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True, env=python_env("alice"))
        self.addCleanup(harness.stop_process, alice)
        self.assertEqual(alice.stdout.readline().strip(), "drawn")
        bob = self.bob_draws()
        # Alice's square, under and beside Bob's drawing.
        harness.wait_until(lambda: Png(get("/floor")).pixel(256 - 120, 255) == RED, what="alice's square")
        alice.stdin.write("\n")
        alice.stdin.flush()
        self.assertEqual(alice.stdout.readline().strip(), "cleared")
        self.assertEqual(alice.wait(harness.WAIT), 0)
        self.assertEqual(self.program.ctl("erase-zombies").returncode, 0)  # her turtle, not her drawing
        bob.command("F 0")
        self.shows(floor, view)
        # The recording's writer, which a busy machine may leave behind, has
        # time to take every frame before the end gives it up to 0.6 s.
        time.sleep(RECORDING_CATCH_UP)
        self.program.stop()
        self.assertEqual(self.program.count_lines("the recording is given up"), 0, "the recording lost its end")

        self.recording = recording
        replay = self.start_program(wait_port=False, args=["--headless", "--replay", recording,
                                                           "--replay-speed", "16"])
        replay.wait_for_port(WEB_PORT)
        post("/replay/play")
        harness.wait_until(lambda: json.loads(get("/replay"))["ended"], timeout=30, what="the replay's end")
        self.shows(floor, name="replay")

    def test_kick_erase_undoes_a_vandals_polygon_over_the_whole_floor(self):
        self.extra = ("--class", "--class-code", "k7m2-p9qx")
        floor, _ = self.reference(first=["A k7m2-p9qx"])
        self.program = self.start_program(args=["--seed", SEED, *self.extra])
        self.program.wait_for_port(WEB_PORT)
        self.bob_draws(first=["A k7m2-p9qx"])
        vandal = self.connect()
        for line in ("A k7m2-p9qx", "N 76616e64616c", "W 1000", "K 0 0 0", "L S", "P U", "J -700 -700",
                     "P D", "J 700 -700", "J 700 700", "J -700 700", "P U", "J 900 -900"):
            self.assertTrue(vandal.command(line).ok, line)
        vandal.command(".")
        harness.wait_until(lambda: set(Png(get("/floor")).pixel(x, y)[:3] for x in range(0, 512, 64)
                                       for y in range(0, 512, 64)) == {(0, 0, 0)}, what="the floor all black")
        kicked = self.program.ctl("kick", "vandal", "--erase")
        self.assertEqual((kicked.returncode, kicked.stdout), (0, "kicked vandal, and its drawings\n"))
        vandal.wait_closed()
        self.shows(floor)


if __name__ == "__main__":
    unittest.main(verbosity=2)
