"""The turtle protocol over a real socket: exact reply lines, framing, pacing."""

import re
import unittest

import harness

N = r"(\d+)"  # a tick
# (command, the whole reply line it must get, as a pattern; events are 0 here)
# The rows run in order on one turtle, so positions follow from the ones before.
SESSION = [
    ("Q B", rf"^0  OK @ {N} 0$"),  # nobody posted: empty text, two blanks
    ("C H", rf"^OK @ {N} 0$"),
    ("Q P", rf"^0\.000000 0\.000000 OK @ {N} 0$"),
    ("Q D", rf"^0\.000000 OK @ {N} 0$"),
    ("J 10 20", rf"^OK @ {N} 0$"),
    ("Q P", rf"^10\.000000 20\.000000 OK @ {N} 0$"),
    ("G 5 5", rf"^OK @ {N} 0$"),
    ("Q P", rf"^15\.000000 25\.000000 OK @ {N} 0$"),
    ("T L 90", rf"^OK @ {N} 0$"),
    ("Q D", rf"^90\.000000 OK @ {N} 0$"),
    ("F 50", rf"^OK @ {N} 0$"),
    ("Q P", rf"^15\.000000 75\.000000 OK @ {N} 0$"),
    ("B 25", rf"^OK @ {N} 0$"),
    ("Q P", rf"^15\.000000 50\.000000 OK @ {N} 0$"),
    ("T R 450", rf"^OK @ {N} 0$"),
    ("Q D", rf"^-360\.000000 OK @ {N} 0$"),  # headings are never reduced
    ("T N", rf"^OK @ {N} 0$"),
    ("Q D", rf"^90\.000000 OK @ {N} 0$"),
    ("T X 30", rf"^ERR @ {N} 0$"),
    ("P D", rf"^OK @ {N} 0$"),
    ("K 0 0 1", rf"^OK @ {N} 0$"),
    ("W 3", rf"^OK @ {N} 0$"),
    ("L B", rf"^OK @ {N} 0$"),
    ("S 48 69", rf"^OK @ {N} 0$"),
    # The blank before the text counts as one of the 128 decoding steps, so
    # the longest stamp text is 127 bytes and fits.
    ("S " + "41" * 128, rf"^OK @ {N} 0$"),
    ("N 416c696365", rf"^OK @ {N} 0$"),
    ("I 2", rf"^OK @ {N} 0$"),
    ("Q M", rf"^2 OK @ {N} 0$"),
    ("I 7", rf"^OK @ {N} 0$"),
    ("Q M", rf"^2 OK @ {N} 0$"),
    ("E 40", rf"^OK @ {N} 0$"),
    ("Y - 1", rf"^OK @ {N} 0$"),
    ("U hello world", rf"^OK @ {N} 0$"),
    ("Q B", rf"^{N} hello world OK @ {N} 0$"),
    ("Q A", rf"^1 OK @ {N} 0$"),
    ("Q S", rf"^100 OK @ {N} 0$"),
    ("Q N", rf"^1 OK @ {N} 0$"),
    ("Q O", rf"^0 OK @ {N} 0$"),
    ("Q T", rf"^{N} OK @ {N} 0$"),
    ("Q X", rf"^ERR @ {N} 0$"),
    ("Q", rf"^ERR @ {N} 0$"),
    ("C", rf"^OK @ {N} 0$"),  # back to the origin, facing east
    ("Q P", rf"^0\.000000 0\.000000 OK @ {N} 0$"),
    ("Q M", rf"^0 OK @ {N} 0$"),
    ("H 1 1 1", rf"^OK @ {N} 0$"),
    (".", rf"^OK @ {N} 0$"),
    ("A", rf"^ERR @ {N} 0$"),
    ("7", rf"^ERR @ {N} 0$"),
    ("forward 5", rf"^OK @ {N} 0$"),  # only the first character counts
    ("q pos", rf"^5\.000000 0\.000000 OK @ {N} 0$"),
]


class Replies(harness.QuorvaneTest):
    def test_every_command_gets_its_exact_reply(self):
        client = self.client()
        last_tick = 0
        for command, pattern in SESSION:
            with self.subTest(command=command):
                client.send(command + "\n")
                line = client.read_line()
                match = re.match(pattern, line)
                self.assertIsNotNone(match, f"{line!r} does not match {pattern!r}")
                tick = int(match.groups()[-1])
                self.assertGreaterEqual(tick, last_tick)
                last_tick = tick

    def test_query_of_the_tick_matches_the_reply(self):
        client = self.client()
        reply = client.command("Q T")
        self.assertIn(reply.tick - int(reply.text), (0, 1))

    def test_framing(self):
        client = self.client()
        client.send("\n\n   \n\r\n")  # blank lines: no reply at all
        client.send("Q A")  # no terminator yet: it waits
        self.assertTrue(client.no_reply_within(0.3))
        client.send("\r\n")
        self.assertRegex(client.read_line(), rf"^1 OK @ {N} 0$")
        client.send("  q a;Q S\n")  # two commands, answered in order
        self.assertRegex(client.read_line(), rf"^1 OK @ {N} 0$")
        self.assertRegex(client.read_line(), rf"^100 OK @ {N} 0$")
        self.assertTrue(client.no_reply_within(0.2))
        client.send("\r" * 600 + "\n" * 600 + "Q A\n")  # dropped bytes fill nothing
        self.assertRegex(client.read_line(), rf"^1 OK @ {N} 0$")


class Pacing(harness.QuorvaneTest):
    def test_client_waiting_for_each_reply_gets_one_move_per_frame(self):
        client = self.client()
        ticks = [client.command("F 1").tick for _ in range(20)]
        self.assertEqual(ticks, sorted(ticks))
        # One frame per tick: a command is read at most once before and once
        # after its tick's frame, never three times in one tick.
        for tick in set(ticks):
            self.assertLessEqual(ticks.count(tick), 2, ticks)
        self.assertGreaterEqual(ticks[-1] - ticks[0], 9, ticks)

    def test_pipelined_moves_are_all_answered_in_one_pass(self):
        client = self.client()
        client.command("C H")
        client.send("F 1\n" * 10)
        ticks = [client.reply().tick for _ in range(10)]
        # All in one pass: at most the timer's one step between them.
        self.assertLessEqual(max(ticks) - min(ticks), 1, ticks)
        self.assertEqual(client.command("Q P").text, "10.000000 0.000000")


if __name__ == "__main__":
    unittest.main(verbosity=2)
