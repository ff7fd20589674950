"""Battle over real sockets: the battle mode limits, firing, hits and scores,
the got_hit event, death and the disconnection of the dead turtle's client."""

import unittest

import harness


def place(client, x, y):
    """Puts the client's turtle at (x, y) facing east (graphics mode only)."""
    reply = client.command(f"J {x} {y}")
    assert reply.ok, reply
    client.command("T E")


def park(*clients):
    """Jumps each turtle off the field, far from the others: a turtle in
    contact with another cannot jump, and the spawn places are random."""
    for k, client in enumerate(clients):
        place(client, 1000 + 100 * k, 1000)


def position(client):
    return tuple(float(v) for v in client.command("Q P").text.split())


def score(client):
    return int(client.command("Q S").text)


class Battle(harness.QuorvaneTest):
    def test_battle_mode_limits_moves_and_turns(self):
        client = self.client()
        place(client, 0, 0)
        self.assertTrue(client.command("!").ok)
        self.program.wait_for_line("entering battle mode...")
        self.assertTrue(client.command("F 100").ok)
        self.assertEqual(position(client), (2.0, 0.0))
        self.assertTrue(client.command("B 100").ok)
        self.assertEqual(position(client), (0.0, 0.0))
        self.assertTrue(client.command("T L 45").ok)
        self.assertEqual(client.command("Q D").text, "3.000000")
        facing = client.command("T N")  # refused by the mode: the position text and OK
        self.assertTrue(facing.ok)
        self.assertEqual(facing.text, "0.000000 0.000000")
        self.assertFalse(client.command("J 50 50").ok)
        self.assertFalse(client.command("G 5 5").ok)
        start = len(self.program.lines())
        self.assertTrue(client.command("! -").ok)
        self.program.wait_for_line("entering turtle graphics mode...", start=start)
        self.assertTrue(client.command("J 50 50").ok)
        self.assertTrue(client.command("T E").ok)
        self.assertTrue(client.command("F 100").ok)
        self.assertEqual(position(client), (150.0, 50.0))

    def shoot(self, shooter, victim):
        """Fires one bullet (an X during a blast is ignored, so X is repeated
        until one costs its point) and waits until it has hit the victim; the
        victim's first reply after the hit is returned."""
        before, victim_before = score(shooter), score(victim)
        harness.wait_until(lambda: shooter.command("X").ok and score(shooter) in (before - 1, before + 10),
                           what="a shot")

        def victim_hit():
            reply = victim.command("Q S")
            return reply if int(reply.text) != victim_before else None
        return harness.wait_until(victim_hit, what="the hit")

    def test_hits_move_score_and_the_fourth_kills(self):
        shooter = self.client()
        victim = self.client()
        park(shooter, victim)
        place(shooter, 0, 0)
        place(victim, 30, 0)
        hit = self.shoot(shooter, victim)
        self.assertEqual(hit.text, "70")
        self.assertEqual(hit.events & 1, 1)  # got_hit, once
        self.assertEqual(victim.command(".").events & 1, 0)
        self.assertEqual(score(shooter), 110)
        self.assertEqual(self.shoot(shooter, victim).text, "40")
        self.assertEqual(self.shoot(shooter, victim).text, "10")
        self.assertEqual(score(shooter), 130)
        # The fourth hit kills: the victim dies over 50 frames, then its client
        # is disconnected.
        self.assertEqual(self.shoot(shooter, victim).text, "0")
        self.assertEqual(score(shooter), 140)
        victim.wait_closed()
        self.assertEqual(shooter.command("Q N").text, "1")

    def test_obstacles_drones_and_robots_join_the_field(self):
        client = self.client()
        self.program.key("o")
        # An obstacle is not counted by Q N, but the radar sees it.
        harness.wait_until(lambda: client.command("Q R").ok, what="the obstacle on the radar")
        self.assertEqual(client.command("Q N").text, "1")
        for _ in range(10):
            self.assertTrue(client.command("D").ok)
        self.assertFalse(client.command("D").ok)  # ten drones per turtle
        self.assertTrue(client.command("R").ok)
        self.assertEqual(client.command("Q N").text, "12")


if __name__ == "__main__":
    unittest.main()
