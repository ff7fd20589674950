"""The Python client against a fake server: what it sends, how it reads the
replies, why it says a command was refused, and how a connection ends."""

import contextlib
import io
import math
import os
import socket
import unittest
from unittest import mock

import quorvane
from quorvane import colors, options, protocol
from fake_server import OK, FakeServer, plain_answers


def scripted(answers, default=plain_answers):
    """A handler answering commands that start with a key of answers (the
    longest key wins) and the rest with default. A list as the answer is
    used up one reply per command, its last entry then repeated."""
    def handler(line):
        keys = [key for key in answers if line.startswith(key)]
        if not keys:
            return default(line)
        answer = answers[max(keys, key=len)]
        if isinstance(answer, list):
            return answer.pop(0) if len(answer) > 1 else answer[0]
        return answer
    return handler


class ClientTest(unittest.TestCase):
    def serve(self, answers=None, **kwargs):
        server = FakeServer(scripted(answers or {}))
        self.addCleanup(server.close)
        self.server = server
        return server

    def turtle(self, answers=None, home=False, **kwargs):
        server = self.serve(answers)
        turtle = quorvane.Turtle(port=server.port, home=home, **kwargs)
        self.addCleanup(turtle.close)
        return turtle

    def sent(self, connection=0):
        """The lines sent on a connection after its first reply."""
        return self.server.received[connection][1:]


class Replies(unittest.TestCase):
    def test_reply_lines_parse_into_text_status_tick_and_events(self):
        cases = [
            ("OK @ 40 0", "", True, 40, 0),
            ("ERR @ 7 18", "", False, 7, quorvane.Events.COLLIDE_TURTLE | quorvane.Events.COLLIDE_WALL),
            ("12.500000 -3.000000 OK @ 40 0", "12.500000 -3.000000", True, 40, 0),
            ("0  OK @ 3 256", "0 ", True, 3, quorvane.Events.GOT_MSG),   # empty board
            ("37 OK @ 12 ERR OK @ 5 1", "37 OK @ 12 ERR", True, 5, quorvane.Events.GOT_HIT),
        ]
        for line, text, ok, tick, events in cases:
            with self.subTest(line=line):
                reply = protocol.Reply(line)
                self.assertEqual((reply.text, reply.ok, reply.tick, reply.events),
                                 (text, ok, tick, events))

    def test_lines_that_are_not_replies_are_protocol_errors(self):
        for line in ("", "OK", "OK @ 1", "ok @ 1 0", "OK @ -1 0", "hello"):
            with self.subTest(line=line), self.assertRaises(protocol.ProtocolError):
                protocol.Reply(line)


class Colours(unittest.TestCase):
    def test_colours_in_every_form_give_components_0_to_1(self):
        cases = [
            (("red",), 1.0, (1, 0, 0)),
            (("Light Grey",), 1.0, (211 / 255,) * 3),
            (("red3",), 1.0, (205 / 255, 0, 0)),             # names of the window system's database
            (("gray20",), 1.0, (51 / 255,) * 3),
            (("grey0",), 1.0, (0, 0, 0)),
            (("SeaGreen4",), 1.0, (46 / 255, 139 / 255, 87 / 255)),
            (("green",), 1.0, (0, 128 / 255, 0)),            # as the module's toolkit reads it
            (("x11green",), 1.0, (0, 1, 0)),
            (("lime",), 1.0, (0, 1, 0)),
            (("#00ff80",), 1.0, (0, 1, 128 / 255)),
            (("#f00",), 1.0, (1, 0, 0)),
            (("#fff000800",), 1.0, (1, 0, 0x800 / 0xfff)),
            (("#ffff00008000",), 1.0, (1, 0, 0x8000 / 0xffff)),
            (((0.5, 0.25, 0),), 1.0, (0.5, 0.25, 0)),
            ((0, 0, 1), 1.0, (0, 0, 1)),
            (((255, 51, 0),), 255, (1, 0.2, 0)),
            ((0, 255, 0), 255, (0, 1, 0)),
        ]
        for args, mode, rgb in cases:
            with self.subTest(args=args, mode=mode):
                for got, want in zip(colors.parse(args, mode), rgb):
                    self.assertAlmostEqual(got, want)

    def test_bad_colours_are_refused_in_the_turtle_modules_words(self):
        cases = [(("nocolour",), 1.0, "bad color string: nocolour"),
                 (("DebianRed",), 1.0, "bad color string: DebianRed"),   # not the toolkit's
                 (("#12345",), 1.0, "bad color string: #12345"),
                 (((1, 2),), 1.0, "bad color arguments: (1, 2)"),
                 ((255, 0, 0), 1.0, "bad color sequence: (255, 0, 0)"),
                 ((0, 256, 0), 255, "bad color sequence: (0, 256, 0)"),
                 ((0, -1, 0), 255, "bad color sequence: (0, -1, 0)")]
        for args, mode, message in cases:
            with self.subTest(args=args), self.assertRaises(ValueError) as caught:
                colors.parse(args, mode)
            self.assertEqual(str(caught.exception), message)

    def test_the_table_is_the_whole_database_with_its_source_first(self):
        self.assertGreater(len(colors.NAMES), 650)
        table = colors.Path(colors.__file__).parent / "colors.json"
        self.assertIn("rgb.txt", table.read_text().splitlines()[0])


class Commands(ClientTest):
    def test_methods_send_their_commands(self):
        t = self.turtle()
        t.forward(50)
        t.back(2.5)
        t.left(90)
        t.right(1e-3)
        t.goto(10, -20)
        t.goto((1, 2))
        t.pensize(3)
        t.pencolor("yellow")
        t.colormode(255)
        t.pencolor(0, 0, 255)
        t.penup()
        t.pendown()
        t.write("Hi")
        t.name("Zoë")
        t.team(3)
        t.post("meet at the wall")
        t.fire()
        t.lay_card(53, 10, 20)
        t.write("café €")   # in the floor font's Latin-1
        t.battle_mode(False)
        commands = [line for line in self.sent() if not line.startswith("Q ")]  # queries aside
        self.assertEqual(commands, [
            "F 50.0", "B 2.5", "T L 90.0", "T R 0.001", "J 10.0 -20.0", "J 1.0 2.0", "W 3.0",
            "K 1.0 1.0 0.0", "K 0.0 0.0 1.0", "P U", "P D", "S 4869", "N 5a6fc3ab", "I 3",
            "U meet at the wall", "X", "Z 53 10.0 20.0", "S 636166e9203f", "! -"])
        self.assertTrue(t.isdown())
        self.assertEqual(t.pensize(), 3.0)
        self.assertEqual(t.pencolor(), (0, 0, 255))

    def test_a_colour_change_with_the_pen_down_lowers_it_again_to_show_from_the_next_line(self):
        t = self.turtle()
        t.pendown()
        t.pencolor("red")
        t.pensize(2)   # a width shows from the next line anyway
        t.line_style("curve")
        t.pencolor("blue")   # the brush is lifted first, to finish its stroke
        self.assertEqual(self.sent(), ["P D", "K 1.0 0.0 0.0", "P D", "W 2.0", "L B", "P U",
                                       "K 0.0 0.0 1.0", "P D"])

    def test_a_circle_turns_half_a_step_then_travels_each_turn_with_its_step(self):
        t = self.turtle()
        t.circle(60)
        steps = quorvane.client.circle_steps(60, 360)
        self.assertEqual(steps, 22)
        lines = self.sent()
        self.assertEqual(len(lines), 2 * steps + 1)
        turns = [float(line.split()[2]) for line in lines if line.startswith("T L")]
        moves = [float(line.split()[1]) for line in lines if line.startswith("F")]
        self.assertAlmostEqual(sum(turns), 360)
        self.assertAlmostEqual(turns[0], turns[-1])
        self.assertAlmostEqual(turns[1], 2 * turns[0])
        self.assertEqual(len(moves), steps)
        # Walked as the server walks it, the polygon closes around its centre
        # 60 to the left.
        x = y = heading = 0.0
        for line in lines:
            word = line.split()
            if word[0] == "T":
                heading += float(word[2])
            else:
                x += float(word[1]) * math.cos(math.radians(heading))
                y += float(word[1]) * math.sin(math.radians(heading))
                self.assertAlmostEqual(math.hypot(x, y - 60), 60)
        self.assertAlmostEqual(math.hypot(x, y), 0)
        # A clockwise half circle of 4 steps, and every step in one piece with its turn.
        self.server.received[0][1:] = []
        t.circle(-10, 180, steps=4)
        lines = self.sent()
        self.assertEqual([line.split()[0] for line in lines], ["T", "F"] * 4 + ["T"])
        self.assertAlmostEqual(sum(float(line.split()[2]) for line in lines[::2]), -180)

    def test_texts_that_would_break_the_framing_never_reach_the_server(self):
        t = self.turtle()
        for text in ("a;b", "two\nlines", "café"):
            with self.subTest(text=text), self.assertRaises(ValueError):
                t.post(text)
        with self.assertRaises(ValueError):
            t.command("F 1; F 2")
        with self.assertRaises(ValueError):
            t.forward(float("nan"))
        t.write("x" * 200)
        t.name("n" * 200)
        self.assertEqual(self.sent(), ["S " + "78" * 127, "N " + "6e" * 127])

    def test_queries_read_their_answers(self):
        t = self.turtle({
            "Q P": "12.500000 -3.000000 OK @ 9 0", "Q D": "-450.000000 OK @ 9 0",
            "Q R 2": "-12.345678 3 OK @ 9 0", "Q R 3": "4.000000 0 ERR @ 9 0",
            "Q F": "2 0 OK @ 9 0", "Q W": "0 1 0 OK @ 9 0", "Q B": "37 hello  world OK @ 9 0",
            "Q O": "10 OK @ 9 0", "Q T": "77 OK @ 9 0",
        })
        self.assertEqual(t.position(), (12.5, -3.0))
        self.assertEqual(t.heading(), 270.0)
        self.assertAlmostEqual(t.distance(15.5, 1), 5.0)
        self.assertAlmostEqual(t.towards(12.5, 10), 90.0)
        self.assertEqual(t.radar(2), quorvane.Radar(-12.345678, 3))
        self.assertIsNone(t.radar(3))
        self.assertEqual(t.range_sensor(), quorvane.Seen(quorvane.DRONE, 0))
        self.assertEqual(t.proximity(), quorvane.Proximity(False, True, False))
        self.assertEqual(t.board(), quorvane.Board(37, "hello  world"))
        self.assertEqual(t.coins(), 10)
        self.assertEqual(t.tick(), 77)

    def test_events_collect_from_every_reply_until_asked_for(self):
        t = self.turtle({"F": ["OK @ 2 1", "OK @ 3 256", OK], ".": "OK @ 4 32"})
        t.forward(1)
        t.forward(1)
        happened = t.events()
        self.assertEqual(happened, quorvane.Events.GOT_HIT | quorvane.Events.GOT_MSG
                         | quorvane.Events.COIN_NEAR)
        self.assertEqual(t.events(), quorvane.Events.COIN_NEAR)


class Refusals(ClientTest):
    def refusal(self, t, call):
        with self.assertRaises(quorvane.Refused) as caught:
            call(t)
        return caught.exception

    def test_a_blocked_move_says_what_blocked_it_while_the_server_keeps_it_latched(self):
        t = self.turtle({"F": ["ERR @ 5 4", "ERR @ 6 0", OK, "ERR @ 8 0"]})
        first = self.refusal(t, lambda t: t.forward(10))
        self.assertEqual((first.reason, str(first)), ("drone", "forward(10) refused: blocked by a drone"))
        # Reported once by the server; the library remembers it.
        self.assertEqual(self.refusal(t, lambda t: t.forward(10)).reason, "drone")
        t.forward(10)
        # After a move that went through, a silent refusal needs asking.
        self.assertEqual(self.refusal(t, lambda t: t.forward(10)).reason, "refused")

    def test_refusals_without_events_are_explained_by_asking_the_field(self):
        battle = {"T E": "0.000000 0.000000 OK @ 1 0"}   # facing refused: battle mode
        cases = [
            ({"J": "ERR @ 1 0", **battle}, lambda t: t.goto(5, 5), "battle_mode"),
            ({"J": "ERR @ 1 0"}, lambda t: t.goto(300, 0), "wall"),
            ({"J": "ERR @ 1 0"}, lambda t: t.goto(5, 5), "turtle"),
            ({"X": "ERR @ 1 0", "Q S": "0 OK @ 1 0"}, lambda t: t.fire(), "no_score"),
            ({"F": "ERR @ 1 0", "Q S": "0 OK @ 1 0", **battle}, lambda t: t.forward(3), "no_score"),
            ({"X": "ERR @ 1 0", "Q A": "0 OK @ 1 0"}, lambda t: t.fire(), "dead"),
            ({"O B": "ERR @ 1 0"}, lambda t: t.buy_coins(), "bank_empty"),
            ({"O S": "ERR @ 1 0"}, lambda t: t.drop_coin(), "no_coins"),
            ({"R": "ERR @ 1 0"}, lambda t: t.launch_robot(), "field_full"),
        ]
        for answers, call, reason in cases:
            with self.subTest(reason=reason):
                self.assertEqual(self.refusal(self.turtle(answers), call).reason, reason)

    def test_the_battle_probe_in_graphics_mode_turns_the_heading_back_exactly(self):
        t = self.turtle({"J": "ERR @ 1 0", "Q D": "33.500000 OK @ 1 0"})
        self.refusal(t, lambda t: t.goto(5, 5))
        self.assertEqual(self.sent()[-2:], ["T E", "T L 33.5"])

    def test_the_eleventh_drone_is_refused_for_the_limit(self):
        t = self.turtle({"D": [OK] * 10 + ["ERR @ 1 0"]})
        for _ in range(10):
            t.launch_drone()
        self.assertEqual(self.refusal(t, lambda t: t.launch_drone()).reason, "drone_limit")


class Disconnections(ClientTest):
    def test_a_hit_before_the_end_means_the_turtle_died(self):
        t = self.turtle({"F": ["OK @ 5 1", None]})
        t.forward(1)
        with self.assertRaises(quorvane.Disconnected) as caught:
            t.forward(1)
        self.assertEqual(caught.exception.reason, "died")
        with self.assertRaises(quorvane.Disconnected):
            t.left(1)   # and it stays ended

    def test_an_end_without_a_hit_was_the_operator(self):
        t = self.turtle({"F": None})
        with self.assertRaises(quorvane.Disconnected) as caught:
            t.forward(1)
        self.assertEqual(caught.exception.reason, "ended")
        self.assertIsInstance(caught.exception, ConnectionError)

    def test_a_connection_closed_at_once_or_not_accepted(self):
        server = self.serve({".": None})
        with self.assertRaises(quorvane.Disconnected) as caught:
            quorvane.Turtle(port=server.port)
        self.assertEqual(caught.exception.reason, "rejected")
        unused = socket.socket()
        unused.bind(("127.0.0.1", 0))
        with self.assertRaises(quorvane.Disconnected) as caught:
            quorvane.Turtle(port=unused.getsockname()[1])
        unused.close()
        self.assertEqual(caught.exception.reason, "unreachable")


# The radar finds someone: this turtle is not alone on the field.
NOT_ALONE = {"Q R 1": "35.000000 0 OK @ 1 0"}


def jump_target(line):
    x, y = line.split()[1:]
    return float(x), float(y)


class Jumps(ClientTest):
    def test_alone_on_the_field_a_jump_goes_straight(self):
        t = self.turtle()
        t.goto(5, 5)
        self.assertEqual(self.sent(), ["Q R 1", "Q D", "Q P", "J 5.0 5.0"])

    def test_with_others_the_sensor_looks_towards_the_target_and_all_is_set_back(self):
        t = self.turtle({**NOT_ALONE, "Q D": "30.000000 OK @ 1 0",
                         "Q P": "10.000000 0.000000 OK @ 1 0"})
        t.sensor_range(50)
        t.goto(10, 40)
        self.assertEqual(self.sent()[1:], ["Q R 1", "Q D", "Q P", "T L 60.0", "E 40.0", "Q F",
                                           "E 50.0", "T L -60.0", "J 10.0 40.0"])

    def test_seen_on_the_way_it_looks_closer_from_a_hair_beside_the_target(self):
        # A move of length 0 there tells whether another turtle is within 20.
        for probe, free in (("OK @ 1 0", True), ("ERR @ 1 2", False)):
            with self.subTest(free=free):
                t = self.turtle({**NOT_ALONE, "Q F": "1 0 OK @ 1 0", "F 0": probe,
                                 "Q D": "90.000000 OK @ 1 0"})
                t.pendown()
                try:
                    t.goto(100, 0)
                    refusal = None
                except quorvane.Refused as caught:
                    refusal = caught
                lines = self.sent()
                look = lines.index("F 0")
                self.assertEqual(lines[look - 2], "P U")
                self.assertAlmostEqual(math.dist(jump_target(lines[look - 1]), (100, 0)), 1e-3)
                back = ["J 0.0 0.0", "T E", "T L 90.0", "P D"]   # where, how and as it was
                if free:
                    self.assertEqual(lines[-5:], back + ["J 100.0 0.0"])
                    self.assertIsNone(refusal)
                else:
                    self.assertEqual(lines[-4:], back)
                    self.assertEqual(refusal.reason, "turtle")
                    self.assertIn("(100, 0) is taken", str(refusal))
                    self.assertIn("F 30.0", lines[look:])   # it stepped away before going back
                    self.assertNotIn("J 100.0 0.0", lines)

    def test_a_new_turtle_goes_home_faces_east_and_lowers_its_pen(self):
        t = self.turtle({"Q P": "60.000000 -80.000000 OK @ 1 0"}, home=True)
        self.assertEqual(self.sent(), ["T E", "Q R 1", "Q D", "Q P", "J 0 0", "P D"])
        self.assertTrue(t.isdown())

    def test_where_home_is_taken_it_says_so_and_starts_where_it_was_born(self):
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            self.turtle({**NOT_ALONE, "Q P": "0.000000 -40.000000 OK @ 1 0",
                         "Q F": "1 0 OK @ 1 0", "F 0": "ERR @ 1 2"}, home=True)
        self.assertNotIn("J 0 0", self.sent())
        self.assertIn("J 0.0 -40.0", self.sent())
        self.assertIn("(0, 0) is taken; this turtle starts at (0.0, -40.0)", stderr.getvalue())

    def test_in_battle_mode_a_new_turtle_stays_as_it_was_born(self):
        self.turtle({"T E": "1.000000 2.000000 OK @ 1 0"}, home=True)
        self.assertEqual(self.sent(), ["T E"])


def battle_field(score=100):
    """Answers as a field in battle mode does: facing refused (answered with
    the position), turns clamped to 3 degrees and refused without score."""
    heading = [0.0]

    def handler(line):
        if line == "T E":
            return "0.000000 0.000000 OK @ 1 0"
        if line.startswith("T L "):
            if score < 1:
                return "ERR @ 1 0"
            heading[0] += max(-3.0, min(3.0, float(line[4:])))
            return OK
        if line == "Q D":
            return f"{heading[0]:.6f} OK @ 1 0"
        if line == "Q S":
            return f"{score} OK @ 1 0"
        return plain_answers(line)
    return handler


class BattleTurns(ClientTest):
    def battle_turtle(self, score=100):
        self.server = FakeServer(battle_field(score))
        self.addCleanup(self.server.close)
        t = quorvane.Turtle(port=self.server.port, home=False)
        self.addCleanup(t.close)
        return t

    def test_setheading_turns_there_in_steps_the_short_way(self):
        for to, heading, turns in ((90, 90.0, 31), (-170, 190.0, 58), (2, 2.0, 1)):
            with self.subTest(to=to):
                t = self.battle_turtle()
                t.setheading(to)
                self.assertAlmostEqual(t.heading(), heading, places=5)
                sent_turns = [line for line in self.sent() if line.startswith("T L")]
                self.assertLessEqual(len(sent_turns), turns + 1)

    def test_without_score_setheading_is_refused_at_once(self):
        t = self.battle_turtle(score=0)
        with self.assertRaises(quorvane.Refused) as caught:
            t.setheading(90)
        self.assertEqual(caught.exception.reason, "no_score")
        self.assertEqual(sum(line.startswith("T L") for line in self.sent()), 1)


class Dots(ClientTest):
    def test_a_dot_is_a_fan_of_jumps_around_the_turtle_which_comes_back_with_its_pen(self):
        t = self.turtle({"Q P": "50.000000 -20.000000 OK @ 1 0"})
        t.pendown()
        t.line_style("curve")
        del self.server.received[0][1:]
        t.dot(20, "blue")
        lines = self.sent()
        self.assertEqual(lines[:4], ["Q P", "P U", "K 0.0 0.0 1.0", "L S"])
        corners = {jump_target(line) for line in lines[4:-4] if line.startswith("J")}
        self.assertEqual(len(corners), 18)
        for corner in corners:
            self.assertAlmostEqual(math.dist(corner, (50, -20)), 10, delta=1e-3)
        self.assertEqual(lines[-4:], ["J 50.0 -20.0", "L B", "K 1.0 0.0 0.0", "P D"])

    def test_a_dot_refused_beside_another_turtle_steps_away_and_comes_back(self):
        t = self.turtle({**NOT_ALONE, "Q P": "50.000000 -20.000000 OK @ 1 0",
                         "J 50.0 -20.0": ["ERR @ 1 0", OK]})
        with self.assertRaises(quorvane.Refused) as caught:
            t.dot(10)
        self.assertEqual(caught.exception.reason, "turtle")
        lines = self.sent()
        back = lines.index("J 50.0 -20.0")
        self.assertEqual(lines[back + 3:back + 8],
                         ["Q R 1", "T L 215.0", "F 30.0", "T E", "J 50.0 -20.0"])


class Environment(ClientTest):
    def test_host_port_and_names_come_from_the_environment(self):
        server = self.serve()
        env = {"QUORVANE_HOST": "127.0.0.1", "QUORVANE_PORT": str(server.port),
               "QUORVANE_NAME": "ann"}
        with mock.patch.dict(os.environ, env), mock.patch.object(options, "_named",
                                                                 iter(range(1, 9))):
            first = quorvane.Turtle(home=False)
            second = quorvane.Turtle(home=False)
            third = quorvane.Turtle(name="bob", home=False)
        for t in (first, second, third):
            t.close()
        self.assertEqual([lines[1] for lines in server.received],
                         ["N " + "ann".encode().hex(), "N " + "ann-2".encode().hex(),
                          "N " + "bob".encode().hex()])

    def test_a_port_that_is_no_number_is_named(self):
        with mock.patch.dict(os.environ, {"QUORVANE_PORT": "twenty"}), \
                self.assertRaisesRegex(ValueError, "QUORVANE_PORT"):
            quorvane.Turtle()


if __name__ == "__main__":
    unittest.main()
