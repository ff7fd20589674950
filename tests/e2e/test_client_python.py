"""The Python client library against the real program: a learner's drawing
lands on the floor, refusals name their reason, and a connection that ends
says whether the turtle died or the operator ended it."""

import json
import math
import os
import re
import subprocess
import sys
import time
import unittest
from unittest import mock

import harness
import web_client
from client_programs import python_env
from field_view import round_dot_misses, wait_view

sys.path.insert(0, str(harness.REPO / "clients" / "python"))
import quorvane  # noqa: E402

RED = (255, 0, 0)
YELLOW = (255, 255, 0)


class PythonClient(harness.QuorvaneTest):
    def turtle(self, **kwargs):
        t = quorvane.Turtle(**kwargs)
        self.addCleanup(t.close)
        return t

    def test_a_learners_square_and_circle_land_on_the_floor(self):
        t = self.turtle()
        self.assertEqual(t.position(), (0.0, 0.0))
        t.pensize(3)
        for _ in range(4):
            t.forward(100)
            t.left(90)
        t.penup()
        t.goto(-100, -100)
        t.pendown()
        t.circle(50)
        self.assertAlmostEqual(t.heading(), 0.0, places=4)
        t.penup()
        t.goto(200, 200)   # off the drawing
        on_lines = [(50, 0), (100, 50), (50, 100), (0, 50),             # the square's sides
                    (-100, -100), (-50, -50), (-100, 0), (-150, -50)]   # the circle's
        view = wait_view(self.program, lambda v: all(
            v.field(x - 0.5, y - 0.5) == RED for x, y in on_lines), "the square and the circle")
        for x, y in ((50, 50), (-100, -50), (150, 0)):
            self.assertEqual(view.field(x, y), (0, 0, 0), (x, y))

    def test_the_readmes_first_program_draws_its_circle(self):
        readme = (harness.REPO / "README.md").read_text()
        section = readme[readme.index("## Write a client"):]
        program = re.search(r"```python\n(.*?)```", section, re.S).group(1)
        result = subprocess.run([sys.executable, "-c", program], env=python_env(),
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        # A circle of radius 80 around (0, 80), drawn from (0, 0) eastwards
        # with a pen 1 wide: red next to each of these points of it.
        on_circle = [(80 * math.cos(a), 80 + 80 * math.sin(a))
                     for a in (math.radians(d) for d in (0, 90, 180))]
        wait_view(self.program, lambda v: all(
            RED in {v.field(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
            for x, y in on_circle), "the README's circle")

    def test_refusals_name_what_refused_them(self):
        t = self.turtle()
        other = self.turtle()          # (0, 0) is taken: it starts where it was born
        self.assertNotEqual(other.position(), (0.0, 0.0))
        other.penup()
        other.goto(30, 0)
        for _ in range(2):   # the server reports the contact once; the reason stays
            with self.assertRaises(quorvane.Refused) as caught:
                t.forward(20)
            self.assertEqual(caught.exception.reason, "turtle")
        self.assertEqual(t.position(), (0.0, 0.0))
        t.battle_mode()
        with self.assertRaises(quorvane.Refused) as caught:
            t.goto(0, 50)
        self.assertEqual(caught.exception.reason, "battle_mode")
        self.assertIn("not allowed in battle mode", str(caught.exception))
        with self.assertRaises(quorvane.Refused) as caught:
            t.buy_coins()
            for _ in range(30):
                other.buy_coins()
        self.assertEqual(caught.exception.reason, "bank_empty")

    def test_dots_are_round_as_wide_as_asked_and_the_pen_goes_on_after_them(self):
        t = self.turtle()
        t.pensize(3)
        t.penup()
        t.goto(60, 60)
        t.dot(30, "yellow")
        t.goto(-60, 60)
        t.pendown()
        t.dot()                 # a little wider than the pen, in its colour: 7 across
        t.forward(40)           # and on with the pen as it was
        t.penup()
        t.goto(0, -100)
        def drawn(view):
            beside_line = [(x, y) for x, y in round_dot_misses(view, (-60, 60), 7, RED)
                           if x < -60 or not 58 <= y <= 61]
            return (not round_dot_misses(view, (60, 60), 30, YELLOW) and not beside_line
                    and view.field(-30, 59) == RED)
        wait_view(self.program, drawn,
                  "a yellow dot 30 across, a red one 7 across and the line after it")

    def test_goto_onto_another_turtle_is_refused_and_both_go_on(self):
        t = self.turtle()                   # at (0, 0)
        other = self.turtle()
        born = other.position()
        other.penup()
        for target in ((0, 0), (10, -10)):   # on it, and touching it
            with self.assertRaises(quorvane.Refused) as caught:
                other.goto(*target)
            self.assertEqual(caught.exception.reason, "turtle")
            self.assertIn("is taken", str(caught.exception))
            self.assertEqual(other.position(), born)
        other.goto(50, 0)
        t.pencolor("lime")
        t.pensize(3)
        t.goto(100, 0)                      # over the other turtle: the jump is free
        self.assertEqual(t.position(), (100.0, 0.0))
        t.forward(10)
        other.home()
        self.assertEqual(other.position(), (0.0, 0.0))
        # Beside the turtles, which stand on it at 50 and 110.
        wait_view(self.program, lambda v: all(v.field(x, 0) == (0, 255, 0) for x in (20, 30, 70, 90)),
                  "the green line from (0, 0) to (100, 0)")

    def test_setheading_in_battle_mode_turns_all_the_way_in_steps(self):
        t = self.turtle(home=False)
        t.battle_mode()
        for heading in (100, 315):
            t.setheading(heading)
            self.assertAlmostEqual(t.heading(), heading, places=4)

    def test_the_operator_ending_every_turtle_ends_the_program_with_disconnected(self):
        t = self.turtle()
        t.forward(1)
        self.program.key("K")
        with self.assertRaises(quorvane.Disconnected) as caught:
            deadline = time.monotonic() + harness.WAIT
            while time.monotonic() < deadline:
                t.forward(1)
                time.sleep(0.02)
        self.assertEqual(caught.exception.reason, "ended")

    def test_a_turtle_shot_dead_ends_with_disconnected_saying_it_died(self):
        shooter = self.turtle()
        victim = self.turtle()
        victim.penup()
        victim.goto(40, 0)
        shooter.battle_mode()
        with self.assertRaises(quorvane.Disconnected) as caught:
            deadline = time.monotonic() + 4 * harness.WAIT
            while time.monotonic() < deadline:
                shooter.fire()
                victim.events()
                time.sleep(0.05)
        self.assertEqual(caught.exception.reason, "died")
        self.assertGreater(shooter.score(), 100)

    def test_the_environment_names_the_program_and_its_turtles(self):
        with mock.patch.dict(os.environ, {"QUORVANE_NAME": "ann"}), \
                mock.patch.object(quorvane.options, "_named", iter(range(1, 9))):
            self.turtle(home=False)
            self.turtle(home=False)
        self.program.wait_for_port(web_client.WEB_PORT)
        names = sorted(turtle["name"] for turtle in json.loads(web_client.get("/turtle")))
        self.assertEqual(names, ["ann", "ann-2"])


if __name__ == "__main__":
    unittest.main()
