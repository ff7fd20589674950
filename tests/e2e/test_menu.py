"""The right-button menu, chosen with the mouse as an operator does."""

import unittest

import harness

ENTRIES = ["Clear Field", "Erase Zombie", "Toggle Graphics/Battle Mode",
           "Toggle Private/Public Mode", "Capture Screen", "- - - - - - - - -",
           "About Quorvane", "Kill All Turtles", "Exit"]


class Menu(harness.QuorvaneTest):
    def choose(self, text):
        self.program.choose_menu_entry(ENTRIES.index(text), len(ENTRIES))

    def test_erase_zombie(self):
        leaver = self.client()
        leaver.close()
        self.program.wait_for_line(f"closing connection from 127.0.0.1 {leaver.port}")
        other = self.client()
        self.assertEqual(other.command("Q N").text, "2")
        self.choose("Erase Zombie")
        harness.wait_until(lambda: other.command("Q N").text == "1", what="the zombie erased")

    def test_kill_all_turtles_ends_every_connection(self):
        clients = [self.client() for _ in range(2)]
        self.choose("About Quorvane")  # shows the help screen, nothing more
        self.assertEqual(clients[0].command("Q N").text, "2")
        self.choose("Kill All Turtles")
        for client in clients:
            client.wait_closed()
            self.program.wait_for_line(f"closing connection from 127.0.0.1 {client.port}")

    def test_exit_ends_with_status_0(self):
        self.client()
        self.choose("Exit")
        self.assertEqual(self.program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
