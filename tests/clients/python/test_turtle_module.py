"""quorvane.turtle against a fake server: the turtle module's meanings
(angles in its units and modes, colours read back as given, fills), and
that refusals and what a shared field cannot do only warn."""

import contextlib
import io
import math
import os
import unittest
from unittest import mock

from quorvane import fills
from quorvane import turtle as qturtle
from fake_server import FakeServer
from test_client import scripted


class ModuleTest(unittest.TestCase):
    def setUp(self):
        self.answers = {}
        self.server = FakeServer(scripted(self.answers))
        self.addCleanup(self.server.close)
        patch = mock.patch.dict(os.environ, {"QUORVANE_PORT": str(self.server.port)})
        patch.start()
        self.addCleanup(patch.stop)
        # A fresh module state: no screen, no anonymous turtle, nothing warned.
        for name, value in (("_screen", None), ("_anonymous", None), ("_warned", set())):
            patcher = mock.patch.object(qturtle, name, value)
            patcher.start()
            self.addCleanup(patcher.stop)
        self.stderr = io.StringIO()
        redirect = contextlib.redirect_stderr(self.stderr)
        redirect.__enter__()
        self.addCleanup(redirect.__exit__, None, None, None)
        self.addCleanup(lambda: qturtle.Screen().bye())

    def sent(self, connection=0):
        """What the program sent after the turtle's start."""
        lines = self.server.received[connection]
        return lines[self._start_length(lines):]

    def forget(self, connection=0):
        lines = self.server.received[connection]
        del lines[self._start_length(lines):]

    @staticmethod
    def _start_length(lines):
        """The start ends with the white pen, lowered again to take it."""
        start = lines.index("K 1.0 1.0 1.0")
        assert lines[start + 1] == "P D", lines
        return start + 2


class Meanings(ModuleTest):
    def test_module_functions_drive_one_anonymous_turtle_that_starts_white(self):
        qturtle.forward(10)
        qturtle.left(90)
        qturtle.fd(5)
        self.assertIs(qturtle.getturtle(), qturtle.Screen().turtles()[0])
        self.assertEqual(len(self.server.received), 1)
        self.assertEqual(self.sent(), ["F 10.0", "T L 90.0", "F 5.0"])
        self.assertEqual(qturtle.pencolor(), "white")

    def test_angles_follow_the_unit_and_the_mode(self):
        self.answers["Q D"] = "90.000000 OK @ 1 0"
        t = qturtle.Turtle()
        t.radians()
        t.left(3.141592653589793)
        self.assertAlmostEqual(t.heading(), 3.141592653589793 / 2)
        t.degrees()
        qturtle.Screen()._mode = "logo"   # without the reset mode() does
        t.setheading(0)                   # logo's 0 is north
        self.assertEqual(t.heading(), 0.0)
        t.circle(10, 90, steps=1)
        turns = [line for line in self.sent() if line.startswith("T L")]
        self.assertEqual(turns, ["T L 180.0", "T L 90.0", "T L 45.0", "T L 45.0"])

    def test_colours_read_back_as_given_in_the_colour_mode(self):
        t = qturtle.Turtle()
        t.color("red", (0, 0.5, 1))
        self.assertEqual(t.color(), ("red", (0.0, 128 / 255, 1.0)))
        qturtle.colormode(255)
        self.assertEqual(t.fillcolor(), (0, 128, 255))
        t.pencolor(255, 128, 0)
        self.assertEqual(t.pencolor(), (255, 128, 0))
        self.assertEqual(self.sent()[-2:], ["K 1.0 0.5019607843137255 0.0", "P D"])
        with self.assertRaises(qturtle.TurtleGraphicsError):
            t.pencolor(300, 0, 0)

    def test_a_background_set_before_any_turtle_is_painted_by_the_first(self):
        qturtle.Screen().bgcolor("navy")
        self.assertEqual(self.server.received, [])
        qturtle.Turtle()
        self.assertIn("H 0.0 0.0 0.5019607843137255", self.server.received[0])
        self.assertEqual(qturtle.Screen().bgcolor(), "navy")

    def test_positions_are_vectors(self):
        self.answers["Q P"] = "3.000000 4.000000 OK @ 1 0"
        t = qturtle.Turtle()
        self.assertEqual(abs(t.position()), 5.0)
        self.assertEqual(t.position() + (1, 1), (4.0, 5.0))
        self.assertEqual(repr(t.pos()), "(3.00,4.00)")
        self.assertEqual(t.distance(t), 0.0)


class Warnings(ModuleTest):
    def test_each_kind_of_refusal_warns_once_and_the_program_goes_on(self):
        t = qturtle.Turtle()
        self.answers.update({"F": "ERR @ 1 2", "B": "ERR @ 1 16", "J": "ERR @ 1 0"})
        for _ in range(3):
            t.forward(10)
            t.back(10)
            t.goto(5, 5)
        t.left(5)
        warnings = self.stderr.getvalue().splitlines()
        self.assertEqual(len(warnings), 3, warnings)
        for warning, says in zip(warnings, ("forward(10) refused: blocked by a turtle",
                                            "back(10) refused: blocked by a wall",
                                            "goto(5.0, 5.0) refused")):
            self.assertIn(says, warning)
        self.assertEqual(self.sent()[-1], "T L 5.0")

    def test_what_a_shared_field_cannot_do_warns_once_and_returns(self):
        t = qturtle.Turtle()
        for _ in range(2):
            t.onclick(print)
            qturtle.onkey(print, "a")
            t.stamp()
            t.shapesize(2)
        self.assertIsNone(qturtle.textinput("name", "your name?"))
        self.assertEqual(qturtle.numinput("n", "how many?", 7), 7)
        warnings = self.stderr.getvalue().splitlines()
        self.assertEqual(len(warnings), 6, warnings)
        self.assertEqual(self.sent(), [])

    def test_timers_run_in_the_main_loop(self):
        ran = []
        qturtle.ontimer(lambda: ran.append("late"), 20)
        qturtle.ontimer(lambda: (ran.append("early"), qturtle.ontimer(lambda: ran.append("again"))))
        self.assertEqual(ran, [])
        qturtle.done()
        self.assertEqual(ran, ["early", "again", "late"])


class Fills(ModuleTest):
    def test_a_convex_fill_is_fanned_from_its_first_corner_then_outlined_again(self):
        positions = ["0.000000 0.000000 OK @ 1 0", "10.000000 0.000000 OK @ 1 0",
                     "10.000000 10.000000 OK @ 1 0", "0.000000 10.000000 OK @ 1 0",
                     "0.000000 0.000000 OK @ 1 0"]
        self.answers["Q P"] = ["0.000000 0.000000 OK @ 1 0"] + positions
        t = qturtle.Turtle()
        t.fillcolor("blue")
        t.begin_fill()
        for _ in range(4):
            t.forward(10)
            t.left(90)
        self.forget()
        t.end_fill()
        self.assertEqual(self.sent(), [
            "P U", "K 0.0 0.0 1.0", "L S",
            "J 0.0 0.0", "P D", "J 10.0 0.0", "J 10.0 10.0", "J 0.0 10.0", "P U",
            "L", "K 1.0 1.0 1.0",
            "P U", "J 0.0 0.0", "P D", "J 10.0 0.0", "J 10.0 10.0", "J 0.0 10.0", "J 0.0 0.0",
            "P U", "P D"])

    def test_corners_and_convexity(self):
        square = [(0, 0), (5, 0), (10, 0), (10, 10), (0, 10), (0, 0)]
        self.assertEqual(fills.corners(square), [(0, 0), (10, 0), (10, 10), (0, 10)])
        self.assertTrue(fills.is_convex(fills.corners(square)))
        star = [(0, 0), (10, 0), (2, 6), (5, -3), (8, 6)]   # a five-point star, winding twice
        self.assertFalse(fills.is_convex(star))
        dart = [(0, 0), (10, 0), (5, 2), (5, 10)]
        self.assertFalse(fills.is_convex(dart))

    def test_a_shape_that_is_not_convex_is_cut_into_what_the_even_odd_rule_fills(self):
        def walk(turn, steps, length):
            x = y = heading = 0.0
            points = []
            for _ in range(steps):
                points.append((x, y))
                x += length * math.cos(math.radians(heading))
                y += length * math.sin(math.radians(heading))
                heading += turn
            return points

        shapes = {
            "five-point star": walk(144, 5, 100),
            "the star of 36 points": walk(170, 36, 200),
            "an L": [(0, 0), (100, 0), (100, 30), (30, 30), (30, 100), (0, 100)],
            "a bow tie": [(0, 0), (100, 100), (100, 0), (0, 100)],
        }
        for name, shape in shapes.items():
            with self.subTest(name):
                pieces = fills.even_odd_pieces(fills.corners(shape))
                for piece in pieces:
                    self.assertTrue(fills.is_convex(piece), piece)
                xs, ys = [p[0] for p in shape], [p[1] for p in shape]
                wrong = [(x, y) for x in grid(min(xs), max(xs), 40, 0.61) for y in grid(min(ys), max(ys), 39, 0.37)
                         if any(inside(piece, x, y) for piece in pieces) != odd_crossings(shape, x, y)]
                self.assertEqual(wrong, [])
        # The middle of the five-point star is empty, as on the module's canvas.
        star = fills.even_odd_pieces(shapes["five-point star"])
        self.assertFalse(any(inside(piece, 50, 10) for piece in star))
        self.assertTrue(any(inside(piece, 50, -30) for piece in star))

    def test_a_shape_that_crosses_itself_thousands_of_times_is_not_cut(self):
        many = [(200 * math.cos(math.radians(179 * k)), 200 * math.sin(math.radians(179 * k)))
                for k in range(120)]
        self.assertIsNone(fills.even_odd_pieces(many))

    def test_a_fan_of_many_corners_restarts_at_the_first_every_five(self):
        shape = [(float(i), float(i * i)) for i in range(12)]
        lines = fills.fan_commands(shape, (1, 0, 0))
        strokes = " ".join(lines).split("P D")[1:]
        visited = [stroke.split("P U")[0].split("J ")[1:] for stroke in strokes]
        self.assertEqual([len(jumps) for jumps in visited], [5, 5, 3])
        # Each stroke begins at the last corner of the one before.
        self.assertEqual(visited[1][0], visited[0][-1])
        self.assertEqual(visited[2][0], visited[1][-1])


def grid(low, high, count, offset):
    """count points across (low, high); the offsets keep them off the
    outlines' corners and off the lines through them."""
    return [low + (high - low) * (k + offset) / count for k in range(count)]


def inside(piece, x, y):
    """Whether (x, y) lies inside the counter-clockwise convex piece."""
    return all((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]) > 0
               for a, b in zip(piece, piece[1:] + piece[:1]))


def odd_crossings(shape, x, y):
    """The even-odd rule: a ray from (x, y) crosses the outline an odd number of times."""
    crossings = 0
    for (x1, y1), (x2, y2) in zip(shape, shape[1:] + shape[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (x2 - x1) * (y - y1) / (y2 - y1):
            crossings += 1
    return crossings % 2 == 1


if __name__ == "__main__":
    unittest.main()
