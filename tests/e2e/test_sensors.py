"""The sensors through Q F, Q W, Q R and Q R 1 to Q R 5 over real sockets,
and the eyed (64) and radar_found (128) events they raise on the turtles
they find."""

import unittest

import harness

EYED = 64
RADAR_FOUND = 128


class Sensors(harness.QuorvaneTest):
    def setUp(self):
        super().setUp()
        self.looker = self.client()
        self.seen = self.client()
        # Off the field first, apart: a turtle in contact with another cannot jump.
        for client, parking in ((self.looker, "J 1000 1000"), (self.seen, "J 1100 1000"),
                                (self.looker, "J 0 0"), (self.seen, "J 30 0")):
            self.assertTrue(client.command(parking).ok)
        self.looker.command("T E")
        self.seen.command("I 3")

    def test_range_sensor_and_proximity(self):
        self.assertEqual(self.looker.command("Q F").text, "1 3")
        self.assertEqual(self.seen.command(".").events, EYED)
        self.assertEqual(self.looker.command("Q W").text, "0 1 0")
        self.looker.command("T L 45")  # the other turtle is now ahead to the right
        self.assertEqual(self.looker.command("Q F").text, "0 0")
        self.assertEqual(self.looker.command("Q W").text, "0 0 1")
        self.assertEqual(self.seen.command(".").events, 0)
        # A wall straight ahead counts only while walls are solid.
        self.looker.command("J 0 238")  # 8 below the reach of the north edge
        self.looker.command("T N")
        self.assertEqual(self.looker.command("Q F").text, "0 0")
        self.assertEqual(self.looker.command("Q W").text, "0 1 0")  # the proximity sensor always sees walls
        self.program.key("b")
        harness.wait_until(lambda: self.looker.command("Q F").text == "4 0", what="the wall seen")

    def test_radar_ranks_and_noise(self):
        reply = self.looker.command("Q R 1")
        bearing, team = reply.text.split()
        self.assertTrue(reply.ok)
        self.assertLessEqual(abs(float(bearing)), 20.0)
        self.assertEqual(team, "3")
        self.assertEqual(self.seen.command(".").events, RADAR_FOUND)
        self.assertEqual(self.looker.command("Q R").text.split()[1], "3")
        missing = self.looker.command("Q R 2")
        self.assertFalse(missing.ok)
        self.assertEqual(missing.text.split()[1], "0")
        self.assertLessEqual(abs(float(missing.text.split()[0])), 20.0)
        self.assertFalse(self.looker.command("Q R 0").ok)
        self.assertEqual(self.looker.command("Q R 0").text, "")
        self.looker.command("T N")  # the other turtle is now to the right
        bearing = float(self.looker.command("Q R").text.split()[0])
        self.assertLessEqual(abs(bearing + 90), 20.0)


if __name__ == "__main__":
    unittest.main()
