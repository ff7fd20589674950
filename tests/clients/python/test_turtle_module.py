"""quorvane.turtle against a fake server: the turtle module's meanings
(angles in its units and modes, colours read back as given, several turtles
and clones, fills, stamps, world coordinates), the batches that need no reply
each, and that refusals and what a shared field cannot do only warn. What
the field draws is read back by following the commands as the server does."""

import contextlib
import io
import math
import os
import threading
import time
import unittest
from unittest import mock

from quorvane import fills, notices, pipeline, protocol
from quorvane import turtle as qturtle
from fake_server import FakeServer
from test_client import scripted

NEAR = 0.051   # the commands carry tenths of a unit


def follow(lines):
    """What the server draws for the lines, as it draws it: (kind, points,
    rgb, width) with kind "line" (a piece with the pen down in the lines
    style) or "polygon" (a stroke of the polygon style), and "clear" for V
    (the program's drawings erased: the fake field has no one else's)."""
    x = y = 0.0
    down, rgb, width, style = False, (1.0, 0.0, 0.0), 1.0, ""
    stroke, marks = [], []
    for line in lines:
        words = line.split()
        if words[0] in ("J", "G"):
            nx, ny = float(words[1]), float(words[2])
            if words[0] == "G":
                nx, ny = x + nx, y + ny
            if down and style == "":
                add_piece(marks, (x, y), (nx, ny), rgb, width)
            if down and style == "S":
                stroke.append((nx, ny))
            x, y = nx, ny
        elif line == "P D":
            down, stroke = True, [(x, y)]
        elif line == "P U":
            if down and style == "S" and len(stroke) >= 3:
                marks.append(("polygon", stroke, rgb, width))
            down = False
        elif words[0] == "K":
            rgb = tuple(float(w) for w in words[1:])
        elif words[0] == "W":
            width = float(words[1])
        elif words[0] == "L":
            style = words[1] if len(words) > 1 else ""
        elif line == "V":
            marks.append(("clear", [], None, None))
    return marks


def add_piece(marks, start, end, rgb, width):
    """A line piece; one that goes straight on from the last, in its pen,
    lengthens it (an animated move comes in hops)."""
    if marks and marks[-1][0] == "line" and marks[-1][2:] == (rgb, width):
        (ax, ay), (bx, by) = marks[-1][1]
        if (bx, by) == start and abs((bx - ax) * (end[1] - by) - (by - ay) * (end[0] - bx)) < 1e-6 \
                and (bx - ax) * (end[0] - bx) + (by - ay) * (end[1] - by) > 0:
            marks[-1][1][1] = end
            return
    marks.append(("line", [start, end], rgb, width))


class ModuleTest(unittest.TestCase):
    def setUp(self):
        self.answers = {"Q H": "1.000000 1.000000 1.000000 OK @ 1 0"}   # a white floor
        self.server = FakeServer(scripted(self.answers))
        self.addCleanup(self.server.close)
        patch = mock.patch.dict(os.environ, {"QUORVANE_PORT": str(self.server.port)})
        patch.start()
        self.addCleanup(patch.stop)
        # A fresh module state: no screen, no anonymous turtle, nothing said.
        for name in ("_screen", "_anonymous"):
            patcher = mock.patch.object(qturtle, name, None)
            patcher.start()
            self.addCleanup(patcher.stop)
        notices.forget()
        self.stderr = io.StringIO()
        redirect = contextlib.redirect_stderr(self.stderr)
        redirect.__enter__()
        self.addCleanup(redirect.__exit__, None, None, None)
        self.addCleanup(lambda: qturtle.Screen().bye())
        qturtle.Screen().delay(0)

    def sent(self):
        """What the program sent after the turtle's start (which ends with
        the pen lowered and the position and the floor's colour asked), once
        the field has it all."""
        qturtle.Screen().update()
        lines = self.server.received[0]
        return lines[lines.index("Q H") + 1:]

    def drawn(self, kind="line"):
        return [mark for mark in follow(self.sent()) if mark[0] == kind]

    def assertNear(self, points, expected):
        self.assertEqual(len(points), len(expected), points)
        for p, e in zip(points, expected):
            self.assertLessEqual(math.dist(p, e), NEAR, (points, expected))


class Drawing(ModuleTest):
    def test_module_functions_draw_a_square_in_the_modules_start_pen(self):
        for _ in range(4):
            qturtle.forward(100)
            qturtle.left(90)
        lines = self.drawn()
        self.assertNear([p for mark in lines for p in mark[1]],
                        [(0, 0), (100, 0), (100, 0), (100, 100), (100, 100), (0, 100), (0, 100), (0, 0)])
        self.assertEqual({(mark[2], mark[3]) for mark in lines}, {((0.0, 0.0, 0.0), 1.0)})
        self.assertEqual(qturtle.pencolor(), "black")
        self.assertEqual(self.stderr.getvalue(), "")
        self.assertNear([qturtle.position()], [(0, 0)])

    def test_every_turtle_of_a_program_draws_through_one_connection_in_its_own_pen(self):
        # Hidden, as shown ones beside the first get their shapes drawn live (LiveShapes).
        a, b = qturtle.Turtle(visible=False), qturtle.Pen(visible=False)
        a.color("red")
        a.pensize(3)
        b.color("cyan")
        b.penup()
        b.goto(0, 50)
        b.pendown()
        a.left(90)
        a.forward(10)
        twin = a.clone()          # where a is, facing north, with a's pen
        b.forward(20)
        twin.left(90)
        twin.forward(30)
        a.forward(5)
        self.assertEqual(len(self.server.received), 1)
        self.assertEqual(qturtle.Screen().turtles(), [a, b, twin])
        red, cyan = (1.0, 0.0, 0.0), (0.0, 1.0, 1.0)
        lines = self.drawn()
        self.assertEqual([(mark[2], mark[3]) for mark in lines],
                         [(red, 3.0), (cyan, 1.0), (red, 3.0), (red, 3.0)])
        self.assertNear([p for mark in lines for p in mark[1]],
                        [(0, 0), (0, 10), (0, 50), (20, 50), (0, 10), (-30, 10), (0, 10), (0, 15)])
        self.assertEqual((twin.heading(), a.heading()), (180.0, 90.0))

    def test_steps_are_measured_from_where_the_server_put_the_turtle(self):
        qturtle.tracer(0)
        for _ in range(1000):
            qturtle.forward(0.37)
        lines = self.sent()
        self.assertGreater(sum(line.startswith("G") for line in lines), 800)
        self.assertNear([follow(lines)[-1][1][1]], [(370, 0)])

    def test_a_clear_erases_only_that_turtles_drawing(self):
        a, b = qturtle.Turtle(), qturtle.Turtle()
        b.color("blue")
        a.forward(40)
        b.left(90)
        b.forward(40)
        a.clear()
        marks = follow(self.sent())
        clear = marks.index(("clear", [], None, None))
        self.assertEqual([m[2] for m in marks[clear + 1:]], [(0.0, 0.0, 1.0)])
        self.assertNear(marks[-1][1], [(0, 0), (0, 40)])

    def test_world_coordinates_map_onto_the_field_and_a_new_world_draws_all_again(self):
        screen = qturtle.Screen()
        screen.setworldcoordinates(0, 0, 10, 10)
        qturtle.penup()
        qturtle.goto(5, 5)           # the field's centre is the world's (5, 5)
        qturtle.pendown()
        qturtle.goto(10, 5)
        self.assertNear(self.drawn()[-1][1], [(0, 0), (256, 0)])
        for left in range(5):        # a zoom in steps draws the last once
            screen.setworldcoordinates(left, 0, 10, 10)
        qturtle.dot()
        marks = follow(self.sent())
        self.assertEqual([m[0] for m in marks].count("clear"), 1)
        self.assertNear(marks[marks.index(("clear", [], None, None)) + 1][1],
                        [(-256 + 512 * 1 / 6, -256 + 512 / 2), (256, 0)])


class Batches(ModuleTest):
    def test_batches_go_out_without_waiting_for_replies_and_fit_one_receive(self):
        sizes = []
        send = protocol.Connection.send

        def counted(connection, lines):
            if len(lines) > 1:
                sizes.append((len(lines), sum(len(line) + 1 for line in lines)))
            send(connection, lines)
        t = qturtle.Turtle()
        # The replies are held back until 50 more lines came: a client
        # that waited for each would never send the second.
        self.server.hold_until = len(self.server.received[0]) + 50
        self.addCleanup(self.server.close)   # before bye(), should it stall
        with mock.patch.object(protocol.Connection, "send", counted):
            drawing = threading.Thread(target=self._draw, args=(t,), daemon=True)
            drawing.start()
            drawing.join(20)
        self.assertFalse(drawing.is_alive(), "the drawing waited for a reply held back")
        self.assertTrue(sizes)
        self.assertLessEqual(max(size[0] for size in sizes), pipeline.BATCH_LINES)
        self.assertLessEqual(max(size[1] for size in sizes), pipeline.BATCH_BYTES)

    @staticmethod
    def _draw(t):
        qturtle.tracer(0)
        for k in range(300):
            t.forward(3)
            t.left(7)
        qturtle.update()


class Pace(ModuleTest):
    def test_an_animated_move_takes_as_long_as_on_the_canvas_and_goes_in_hops(self):
        t = qturtle.Turtle()
        t.speed(1)
        qturtle.delay(10)
        start = time.monotonic()
        t.forward(100)            # 31 updates at speed 1, each after the 10 ms delay
        took = time.monotonic() - start
        self.assertGreaterEqual(took, 0.31)
        self.assertEqual(len([line for line in self.sent() if line[0] in "JG"]), 31)
        t.left(90)                # and the field turtle faces where it does
        t.speed(0)
        t.forward(100)
        t.left(90)
        self.assertEqual(len([line for line in self.sent() if line[0] in "JG"]), 32)
        self.assertEqual([line for line in self.sent() if line[0] == "T"], ["T L 90"])


class Meanings(ModuleTest):
    def test_angles_follow_the_unit_and_the_mode(self):
        t = qturtle.Turtle()
        t.radians()
        t.left(math.pi / 2)
        self.assertAlmostEqual(t.heading(), math.pi / 2)
        t.degrees()
        qturtle.Screen()._mode = "logo"   # without the reset mode() does
        t.setheading(0)                   # logo's 0 is north
        self.assertEqual(t.heading(), 0.0)
        t.right(90)                       # and it turns clockwise
        t.forward(10)
        self.assertNear([t.position()], [(10, 0)])
        self.assertEqual(t.towards(10, 20), 0.0)

    def test_colours_read_back_as_given_in_the_colour_mode(self):
        t = qturtle.Turtle()
        t.color("red", (0, 0.5, 1))
        self.assertEqual(t.color(), ("red", (0.0, 128 / 255, 1.0)))
        qturtle.colormode(255)
        self.assertEqual(t.fillcolor(), (0, 128, 255))
        t.pencolor(255, 128, 0)
        self.assertEqual(t.pencolor(), (255, 128, 0))
        t.forward(5)
        self.assertIn("K 1 0.502 0", self.sent())
        with self.assertRaises(qturtle.TurtleGraphicsError):
            t.pencolor(300, 0, 0)
        with self.assertRaisesRegex(qturtle.TurtleGraphicsError, "^bad color string: nosuchcolour$"):
            t.fillcolor("nosuchcolour")
        t.color("red3", "gray20")
        self.assertEqual(t.color(), ("red3", "gray20"))

    def test_a_background_set_before_any_turtle_is_painted_by_the_first(self):
        qturtle.Screen().bgcolor("navy")
        self.assertEqual(self.server.received, [])
        qturtle.Turtle()
        self.assertIn("H 0 0 0.502", self.sent())
        self.assertEqual(qturtle.Screen().bgcolor(), "navy")

    def test_positions_are_vectors(self):
        t = qturtle.Turtle()
        t.goto(3, 4)
        self.assertEqual(abs(t.position()), 5.0)
        self.assertEqual(t.position() + (1, 1), (4.0, 5.0))
        self.assertEqual(repr(t.pos()), "(3.00,4.00)")
        self.assertEqual(t.distance(t), 0.0)


class LiveShapes(ModuleTest):
    def last_redraw(self):
        """What the shapes' ghosts show once the shapes as they stand are on
        the field: what each drew since its last erase."""
        qturtle.Screen()._live_shown()
        shown = []
        for lines in self.server.received[1:]:
            if "Q H" not in lines:
                # The second ghost, still connecting: it has drawn nothing yet.
                self.assertNotIn("V", lines)
                continue
            self.assertEqual(lines[:lines.index("Q H")][-1], "P G")   # a ghost before it draws
            marks = follow(lines[lines.index("Q H") + 1:])
            erases = [k for k, mark in enumerate(marks) if mark[0] == "clear"]
            shown += marks[erases[-1] + 1 if erases else 0:]
        return shown

    def test_a_shown_turtle_beside_the_first_is_drawn_in_its_shape_as_it_stands_by_a_ghost(self):
        qturtle.hideturtle()                      # the first: the field's own turtle
        block = qturtle.Turtle(shape="square")
        block.penup()
        block.fillcolor("red")
        block.shapesize(1, 2, 3)                  # 20 across, 40 along, outline 3
        block.goto(50, 0)
        block.left(90)                            # along is north now
        fill, *outline = self.last_redraw()
        self.assertEqual((fill[0], fill[2]), ("polygon", (1.0, 0.0, 0.0)))
        corners = sorted(set(fill[1]))
        self.assertNear(corners, [(40, -20), (40, 20), (60, -20), (60, 20)])
        self.assertEqual({(kind, rgb, width) for kind, _, rgb, width in outline},
                         {("line", (0.0, 0.0, 0.0), 3.0)})
        ends = sorted(p for _, piece, _, _ in outline for p in piece)
        self.assertNear(ends, [corner for corner in corners for _ in range(2)])   # each side's two
        self.assertNotIn("P G", self.sent())      # the program's drawing pen is no ghost
        block.hideturtle()
        self.assertEqual(self.last_redraw(), [])

    def test_a_screen_cleared_before_its_first_turtle_then_shows_the_turtles(self):
        qturtle.clearscreen()                     # as round_dance starts
        qturtle.shape("triangle")
        qturtle.forward(10)
        (shape,) = [mark for mark in self.last_redraw() if mark[0] == "polygon"]
        self.assertNear([max(shape[1])], [(21.55, 0)])   # its tip, 11.55 ahead of it

    def test_a_redraw_draws_the_new_shapes_whole_before_it_erases_the_old(self):
        heard = []
        answer = self.server.handler
        self.server.handler = lambda line: (heard.append(line), answer(line))[1]
        qturtle.hideturtle()
        block = qturtle.Turtle(shape="square")
        block.penup()
        for x in (10, 60, 110):
            block.goto(x, 0)
            self.last_redraw()
        (shape,) = [mark for mark in self.last_redraw() if mark[0] == "polygon"]
        self.assertNear([min(shape[1])], [(100, -10)])
        self.assertEqual(len(self.server.received), 3)           # the program's pen and two ghosts
        # The last redraw filled the shape on one ghost, then erased the other.
        self.assertEqual(heard[-1], "V")
        since_the_erase_before = heard[len(heard) - 2 - heard[-2::-1].index("V"):-1]
        self.assertIn("L S", since_the_erase_before)

    def test_programs_without_shapes_to_show_keep_one_connection(self):
        qturtle.forward(10)                       # the first, shown in the classic shape
        hidden = qturtle.Turtle(visible=False)
        hidden.shape("turtle")
        hidden.forward(10)
        qturtle.Screen()._live_shown()
        self.assertEqual(len(self.server.received), 1)


class Field(ModuleTest):
    def test_black_on_a_black_floor_is_drawn_as_asked_and_the_cure_said_once(self):
        self.answers["Q H"] = "0.000000 0.000000 0.000000 OK @ 1 0"
        for _ in range(3):
            qturtle.forward(10)
        self.assertEqual({mark[2] for mark in self.drawn()}, {(0.0, 0.0, 0.0)})
        (warning,) = self.stderr.getvalue().splitlines()
        self.assertIn("--background 255,255,255", warning)

    def test_the_field_turtle_is_the_programs_first_while_it_is_shown_in_the_classic_shape(self):
        a, b = qturtle.Turtle(), qturtle.Turtle(visible=False)
        a.hideturtle()
        b.showturtle()            # drawn in its shape instead
        self.assertFalse(a.isvisible())
        a.showturtle()
        a.shape("turtle")         # now a is drawn in its shape too
        self.assertEqual([line for line in self.sent() if line in ("P H", "P S")],
                         ["P H", "P S", "P H"])

    def test_a_canvas_of_the_programs_own_is_said_once_and_its_turtle_draws_on_the_field(self):
        root = qturtle.TK.Tk()
        canvas = qturtle.TK.Canvas(root, width=300, height=200, bg="#ddffff")
        canvas.pack()
        screen = qturtle.TurtleScreen(canvas)
        self.assertIs(screen, qturtle.Screen())
        t = qturtle.RawTurtle(screen)
        t.forward(20)
        self.assertEqual(len(self.drawn()), 1)
        self.assertEqual(len(self.stderr.getvalue().splitlines()), 2)
        qturtle.TK.mainloop()

    def test_text_and_numbers_are_asked_on_the_terminal(self):
        answers = iter(["Ada", "many", "12", "3", ""])
        with mock.patch("builtins.input", lambda prompt: next(answers)), \
                contextlib.redirect_stdout(io.StringIO()) as out:
            self.assertEqual(qturtle.textinput("Name", "Your name?"), "Ada")
            self.assertEqual(qturtle.numinput("Count", "How many?", 5, minval=1, maxval=10), 3.0)
            self.assertEqual(qturtle.numinput("Count", "How many?", 5), 5.0)
        self.assertIn("Not a number", out.getvalue())
        self.assertIn("from 1 to 10", out.getvalue())
        with mock.patch("builtins.input", side_effect=EOFError):
            self.assertIsNone(qturtle.textinput("Name", "Your name?"))


class PageEvents(ModuleTest):
    def test_the_pages_clicks_drags_and_keys_reach_the_programs_handlers(self):
        self.answers["Q E "] = "0 none OK @ 1 0"
        self.answers["Q E"] = ["2 click 100.000 -50.000 1 OK @ 1 0", "1 drag 120.000 -50.000 1 OK @ 1 0",
                               "0 keyup space OK @ 1 0", "0 click -10.000 0.000 3 OK @ 1 0",
                               "0 none OK @ 1 0"]
        screen = qturtle.Screen()
        screen.setworldcoordinates(0, 0, 512, 512)   # world = field + 256
        knob = qturtle.Turtle()
        knob.penup()
        knob.goto(356, 206)                          # on the field at (100, -50)
        knob.shape("square")
        seen = []
        knob.onclick(lambda x, y: seen.append(("knob", x, y)))
        knob.ondrag(lambda x, y: seen.append(("drag", x, y)))
        screen.onscreenclick(lambda x, y: seen.append(("screen 1", x, y)))
        screen.onscreenclick(lambda x, y: seen.append(("screen 3", x, y)), 3)
        screen.onkey(lambda: (seen.append("space"), screen.onkey(None, "space")), "space")
        screen.listen()
        screen._input()
        screen._input()
        self.assertEqual(seen, [("knob", 356.0, 206.0), ("screen 1", 356.0, 206.0), ("drag", 376.0, 206.0),
                                "space", ("screen 3", 246.0, 256.0)])
        (line,) = [w for w in self.stderr.getvalue().splitlines() if "/play/" in w]
        secret = line.rstrip("/").split("/")[-1]
        self.assertIn(f"Q E {secret}", self.server.received[0])
        self.assertGreater(len(secret), 20)


class Warnings(ModuleTest):
    def blocked_turtle(self):
        """A turtle whose every move the field refuses, drawing in batches."""
        t = qturtle.Turtle()
        self.answers.update({"J": "ERR @ 1 2", "G": "ERR @ 1 2"})
        qturtle.tracer(0)
        return t

    def test_each_kind_of_refusal_warns_once_and_the_program_goes_on(self):
        t = self.blocked_turtle()
        for _ in range(30):
            t.forward(10)
            t.goto(5, 5)
        qturtle.update()
        warnings = self.stderr.getvalue().splitlines()
        self.assertEqual(len(warnings), 2, warnings)
        self.assertIn("forward(10) refused: blocked by a turtle", warnings[0])
        self.assertIn("goto(5.0, 5.0) refused: blocked by a turtle", warnings[1])

    def test_a_refusal_read_in_the_middle_of_a_long_drawing_does_not_stop_it(self):
        # Enough lines that replies are read while later moves are queued.
        t = self.blocked_turtle()
        for k in range(300):
            t.forward(10)
            t.left(7)
            if k % 50 == 0:
                t.dot(5)
        qturtle.update()
        self.assertIn("forward(10) refused", self.stderr.getvalue())
        self.assertGreater(sum(line.startswith(("J", "G")) for line in self.sent()), 300)

    def test_what_a_shared_field_cannot_do_warns_once_and_returns(self):
        t = qturtle.Turtle()
        for _ in range(2):
            t.shearfactor(0.5)
            qturtle.bgpic("sky.gif")
            t.undo()
        qturtle.Screen().setup(800, 600)
        warnings = self.stderr.getvalue().splitlines()
        self.assertEqual(len(warnings), 4, warnings)
        self.assertEqual(self.sent(), [])

    def test_timers_run_in_the_main_loop(self):
        ran = []
        qturtle.ontimer(lambda: ran.append("late"), 20)
        qturtle.ontimer(lambda: (ran.append("early"), qturtle.ontimer(lambda: ran.append("again"))))
        self.assertEqual(ran, [])
        qturtle.done()
        self.assertEqual(ran, ["early", "again", "late"])


class Fills(ModuleTest):
    def test_a_convex_fill_is_a_polygon_under_its_outline_drawn_again(self):
        t = qturtle.Turtle()
        t.fillcolor("blue")
        t.begin_fill()
        for _ in range(4):
            t.forward(10)
            t.left(90)
        t.end_fill()
        marks = follow(self.sent())
        polygon = [m for m in marks if m[0] == "polygon"]
        self.assertEqual(len(polygon), 1)
        self.assertNear(polygon[0][1], [(0, 0), (10, 0), (10, 10), (0, 10)])
        self.assertEqual(polygon[0][2], (0.0, 0.0, 1.0))
        after = marks[marks.index(polygon[0]) + 1:]
        self.assertEqual(len(after), 4)
        self.assertEqual({m[2] for m in after}, {(0.0, 0.0, 0.0)})

    def test_a_stamp_is_the_shape_at_the_turtles_place_and_heading_until_cleared(self):
        t = qturtle.Turtle()
        t.penup()
        t.goto(50, 0)
        t.left(90)
        t.shape("square")
        t.shapesize(1, 2, 3)          # 20 across, 40 along the heading
        self.assertEqual(t.shapesize(), (1, 2, 3))
        t.color("black", "yellow")
        first = t.stamp()
        t.forward(100)
        t.stamp()
        polygons = self.drawn("polygon")
        self.assertEqual([p[2] for p in polygons], [(1.0, 1.0, 0.0)] * 2)
        xs, ys = zip(*polygons[0][1])
        self.assertEqual((min(xs), max(xs), min(ys), max(ys)), (40, 60, -20, 20))
        outline = self.drawn()[:4]
        self.assertEqual({(m[2], m[3]) for m in outline}, {((0.0, 0.0, 0.0), 3.0)})
        t.clearstamp(first)
        marks = follow(self.sent())
        left = marks[max(i for i, m in enumerate(marks) if m[0] == "clear") + 1:]
        self.assertEqual([m[0] for m in left], ["polygon"] + ["line"] * 4)
        self.assertEqual(min(y for _, y in left[0][1]), 80)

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
    return fills.even_odd_inside(shape, x, y)


if __name__ == "__main__":
    unittest.main()
