"""Coins over real sockets: buying, dropping, picking up and throwing, the
counting queries and the coin_near event (32), with every count conserved."""

import unittest

import harness

COIN_NEAR = 32


def value(client, query):
    return int(client.command(query).text)


class Coins(harness.QuorvaneTest):
    def test_coins_move_between_bank_purse_and_field(self):
        client = self.client()
        client.command("J 0 0")
        self.assertTrue(client.command("O B").ok)
        self.assertEqual(value(client, "Q O"), 10)
        self.assertEqual(value(client, "Q C"), 0)
        self.assertTrue(client.command("O S").ok)
        self.assertTrue(client.command("O +").ok)
        self.assertEqual(value(client, "Q O"), 8)
        self.assertEqual(value(client, "Q C"), 2)
        self.assertTrue(client.command("O").ok)
        self.assertEqual(value(client, "Q O"), 9)
        self.assertEqual(value(client, "Q C"), 1)
        client.command("J 100 100")
        self.assertTrue(client.command("O").ok)  # nothing within reach: still OK
        self.assertEqual(value(client, "Q O"), 9)
        # 290 coins left in the bank: 29 more purchases empty it.
        for _ in range(29):
            self.assertTrue(client.command("O B").ok)
        self.assertFalse(client.command("O B").ok)
        self.assertFalse(client.command("O X").ok)
        self.assertEqual(value(client, "Q O"), 299)

    def test_a_thrown_coin_comes_from_the_bank(self):
        client = self.client()
        for _ in range(29):
            client.command("O B")
        self.assertTrue(client.command("O X").ok)  # the bank's last ten: one thrown
        self.assertFalse(client.command("O B").ok)  # nine left
        for _ in range(9):
            self.assertTrue(client.command("O X").ok)
        self.assertFalse(client.command("O X").ok)

    def test_coin_near_is_reported_once_per_approach(self):
        dropper = self.client()
        walker = self.client()
        # Off the field first, apart: a turtle in contact with another cannot jump.
        self.assertTrue(walker.command("J 1000 1000").ok)
        self.assertTrue(dropper.command("J 100 100").ok)
        dropper.command("O B")
        dropper.command("O S")
        # The coin watch runs in every frame; the dropper stands on the coin.
        harness.wait_until(lambda: dropper.command(".").events & COIN_NEAR, what="coin_near for the dropper")
        self.assertTrue(dropper.command("J 100 200").ok)  # J is paced: the next reply comes after a frame
        self.assertEqual(dropper.command(".").events & COIN_NEAR, 0)
        self.assertEqual(walker.command(".").events & COIN_NEAR, 0)
        self.assertTrue(walker.command("J 110 100").ok)
        events = [walker.command(".").events for _ in range(5)]
        self.assertEqual(sum(1 for e in events if e & COIN_NEAR), 1, events)
        self.assertTrue(walker.command("J 130 100").ok)  # 30 away: out of reach
        walker.command(".")
        self.assertTrue(walker.command("J 100 95").ok)
        harness.wait_until(lambda: walker.command(".").events & COIN_NEAR, what="coin_near again")


if __name__ == "__main__":
    unittest.main()
