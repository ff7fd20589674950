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
        self.assertEqual(first, "Quorvane: a shared field of turtles, driven over TCP port 2222")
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

    def test_starts_again_at_once_after_quitting_with_clients(self):
        for _ in range(3):
            self.client().command("F 5")
        self.program.key("Q")
        self.assertEqual(self.program.wait_exit(), 0)
        again = self.start_program()
        self.assertEqual(again.count_lines("cannot bind"), 0)
        self.assertTrue(self.client().command("Q A").ok)


class Signals(harness.QuorvaneTest):
    start_program_in_setup = False

    def test_sigterm_and_sigint_end_it_and_sigusr1_captures_the_window(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGUSR1):
            with self.subTest(sig.name):
                program = self.start_program()
                self.client().command("F 5")
                if sig == signal.SIGUSR1:
                    captured = program.capture()  # sends it, and waits for the whole file
                    self.assertEqual(captured.pixel(256, 256), program.window_pixel(256, 256))
                    self.assertIsNone(program.process.poll())
                    continue
                program.process.send_signal(sig)
                self.assertEqual(program.wait_exit(timeout=5), 0)
                program.wait_for_line(f"quorvane: ending on {sig.name}")
                self.assertEqual(program.count_lines("quorvane: ending on"), 1)


class PortTaken(harness.QuorvaneTest):
    start_program_in_setup = False

    def test_window_opens_without_the_turtle_server(self):
        self.hold_port(harness.TURTLE_PORT)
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
