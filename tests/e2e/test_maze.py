"""The maze toggle with key M: the field is emptied and every client closed,
the maze comes with its four centre drones and battle mode, new turtles start
in the south-west cell; M again removes it all."""

import unittest

import harness


class Maze(harness.QuorvaneTest):
    def test_key_m_builds_and_removes_the_maze(self):
        before = self.client()
        self.program.key("M")
        self.program.wait_for_line("entering maze mode...")
        lines = self.program.lines()
        self.assertLess(lines.index("entering battle mode..."), lines.index("entering maze mode..."))
        before.wait_closed()

        client = self.client()
        x, y = (float(v) for v in client.command("Q P").text.split())
        self.assertTrue(-256 <= x <= -224 and -256 <= y <= -224, (x, y))
        self.assertEqual(client.command("Q D").text, "0.000000")
        self.assertEqual(client.command("Q N").text, "5")  # the four centre drones and this turtle
        self.assertFalse(client.command("J 0 0").ok)      # battle mode
        self.assertTrue(client.command("T L 45").ok)      # a maze wall may block a move, never a turn
        self.assertEqual(client.command("Q D").text, "3.000000")

        start = len(self.program.lines())
        self.program.key("M")
        self.program.wait_for_line("exited from maze mode...", start=start)
        client.wait_closed()
        after = self.client()
        self.assertEqual(after.command("Q N").text, "1")
        self.assertFalse(after.command("J 0 0").ok)  # battle mode stays on

    def test_lower_case_m_does_nothing(self):
        client = self.client()
        self.program.key("m")
        self.assertEqual(client.command("Q N").text, "1")
        self.assertTrue(client.command("J 0 0").ok)
        self.assertEqual(self.program.count_lines("maze mode"), 0)


if __name__ == "__main__":
    unittest.main()
