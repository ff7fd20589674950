"""Limits and abuse: what an attacker cannot take away from the others. Each
test runs the attack against the real program and measures what an honest
client or browser gets meanwhile: whether it gets in, its round trips, the
status of its answers."""

import socket
import time
import unittest

import harness


class TurtlePort(harness.QuorvaneTest):
    headless = True  # nothing here looks at pixels

    def round_trip(self, client):
        started = time.monotonic()
        self.assertTrue(client.command("Q A").ok)
        return time.monotonic() - started

    def test_connect_and_close_cycles_never_close_the_field(self):
        honest = self.client()
        worst = 0.0
        # nc -z, forty times: each connection gets a turtle and leaves it as a
        # zombie, more of them than the table has slots.
        for probe in range(40):
            with socket.create_connection(("127.0.0.1", harness.TURTLE_PORT)) as cycle:
                port = cycle.getsockname()[1]
            # Closed as it left, or refused: the server is done with it.
            line = harness.wait_until(lambda: next((line for line in self.program.lines()
                                                    if line.endswith(f" 127.0.0.1 {port}")
                                                    and not line.startswith("handling")), None),
                                      what=f"the probe from {port} seen")
            self.assertNotIn("no turtle", line, f"probe {probe + 1} of 40 was refused")
            worst = max(worst, self.round_trip(honest))
        self.assertEqual(honest.command("Q N").text, "30")  # the table is full, of zombies bar one
        newcomer = self.client()  # got its turtle: its first reply came back
        self.assertEqual(newcomer.command("Q N").text, "30")
        self.program.wait_for_line(f"is erased to make room for 127.0.0.1 {newcomer.port}")
        self.assertLess(worst, 0.5)


if __name__ == "__main__":
    unittest.main(verbosity=2)
