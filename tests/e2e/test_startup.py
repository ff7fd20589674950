"""Start-up and the end of the process: banner, window, the turtle port."""

import json
import signal
import socket
import time
import unittest

import harness
import web_client


class Startup(harness.QuorvaneTest):
    def test_banner_comes_first(self):
        self.program.wait_for_line("starting quorvane build on ")
        first, second = self.program.lines()[:2]
        self.assertRegex(first, r"^Quorvane: \S.*$")
        self.assertRegex(second, r"^starting quorvane build on [A-Z][a-z]{2} [ \d]\d \d{4}$")

    def test_window_is_private_512_square_and_snaps_back(self):
        program = self.program
        self.assertEqual(program.title(), f"Private Quorvane @ {socket.gethostname()}")
        self.assertEqual(program.geometry(), (0, 10, 512, 512))
        program.resize(300, 200)
        harness.wait_until(lambda: program.geometry()[2:] == (512, 512), what="512 x 512 again")
        # and it stays there
        time.sleep(0.3)
        self.assertEqual(program.geometry()[2:], (512, 512))

    def test_key_Q_exits_with_status_0(self):
        self.client()
        self.program.key("q")  # only the capital quits
        time.sleep(0.3)
        self.assertIsNone(self.program.process.poll())
        self.program.key("Q")
        self.assertEqual(self.program.wait_exit(), 0)

    def test_sigterm_ends_it_with_one_line_and_status_0(self):
        self.client().command("F 5")
        self.program.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.program.wait_exit(timeout=5), 0)
        self.program.wait_for_line("quorvane: ending on SIGTERM")
        self.assertEqual(self.program.count_lines("quorvane: ending on"), 1)

    def test_starts_again_at_once_after_quitting_with_clients(self):
        for _ in range(3):
            self.client().command("F 5")
        self.program.key("Q")
        self.assertEqual(self.program.wait_exit(), 0)
        again = self.start_program()
        self.assertEqual(again.count_lines("cannot bind"), 0)
        self.assertTrue(self.client().command("Q A").ok)


class PortTaken(harness.QuorvaneTest):
    start_program_in_setup = False

    def test_window_opens_without_the_turtle_server(self):
        other = socket.socket()
        self.addCleanup(other.close)
        # As the program does: sockets left in TIME-WAIT by an earlier test on
        # this port must not make the bind fail.
        other.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        other.bind(("0.0.0.0", harness.TURTLE_PORT))
        other.listen()
        program = self.start_program(wait_port=False)
        program.wait_for_line("init_socket(): cannot bind to port 2222")
        self.assertTrue(program.title().startswith("Private Quorvane @ "))
        self.assertIsNone(program.process.poll())
        self.assertEqual(program.count_lines("handling client"), 0)
        # The web viewer still serves the field: the four edges, no turtle.
        program.wait_for_port(web_client.WEB_PORT)
        self.assertEqual(len(json.loads(web_client.get("/wall"))), 4)
        self.assertEqual(web_client.get("/turtle"), b"[]")


if __name__ == "__main__":
    unittest.main(verbosity=2)
