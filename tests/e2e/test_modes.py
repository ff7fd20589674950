"""The mode switches: keys ! and @, the menu entries 3 and 4, the command "!",
their lines on standard error, the window title and the walls key b."""

import unittest

import harness

MENU_ENTRIES = 9
MENU_TOGGLE_BATTLE = 2   # the third entry from the top
MENU_TOGGLE_PRIVATE = 3


class Modes(harness.QuorvaneTest):
    def battle(self, client):
        """True in battle mode, where J is refused."""
        here = client.command("Q P").text.split()
        return not client.command(f"J {here[0]} {here[1]}").ok

    def test_key_and_menu_toggle_the_play_mode(self):
        client = self.client()
        self.program.key("exclam")
        self.program.wait_for_line("entering battle mode...")
        self.assertTrue(self.battle(client))
        self.program.key("exclam")
        self.program.wait_for_line("entering turtle graphics mode...")
        self.assertFalse(self.battle(client))
        start = len(self.program.lines())
        self.program.choose_menu_entry(MENU_TOGGLE_BATTLE, MENU_ENTRIES)
        self.program.wait_for_line("entering battle mode...", start=start)
        self.assertTrue(self.battle(client))

    def test_the_command_enters_the_mode_each_time(self):
        client = self.client()
        client.command("!")
        client.command("!")
        harness.wait_until(lambda: self.program.count_lines("entering battle mode...") == 2,
                           what="two battle mode lines")
        client.command("! u")
        self.program.wait_for_line("entering turtle graphics mode...")
        self.assertFalse(self.battle(client))

    def test_key_b_toggles_solid_walls(self):
        client = self.client()
        self.assertTrue(client.command("J 250 0").ok)  # walls passable: anywhere
        self.program.key("b")
        harness.wait_until(lambda: not client.command("J 251 0").ok, what="solid walls")
        self.program.key("B")
        harness.wait_until(lambda: client.command("J 251 0").ok, what="passable walls")

    def test_private_and_public_mode(self):
        title = self.program.title()
        self.assertTrue(title.startswith("Private "), title)
        base = title[len("Private "):]
        self.assertEqual(self.connect(source="127.0.0.2").wait_closed(), b"")

        self.program.key("at")
        self.program.wait_for_line("entering public mode...")
        # The timer retitles the window at its next call.
        harness.wait_until(lambda: self.program.title() == "Public " + base, what="the public title")
        self.assertTrue(self.client(source="127.0.0.2").command("Q A").ok)

        self.program.choose_menu_entry(MENU_TOGGLE_PRIVATE, MENU_ENTRIES)
        self.program.wait_for_line("entering private mode...")
        harness.wait_until(lambda: self.program.title() == title, what="the private title")


if __name__ == "__main__":
    unittest.main()
