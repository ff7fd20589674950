"""Without a window: --headless runs with no X display at all, draws its
frames offscreen (a capture on SIGUSR1 shows them), keeps the timer's cadence
on a frame loop of its own, and ends cleanly on SIGTERM and SIGINT. Without
EGL it still runs the field, drawing nothing."""

import math
import os
import signal
import time
import unittest
from unittest import mock

import harness
import web_client
from field_view import wait_view
from test_frame import tick_rate

CYAN = (0, 255, 255)
BLACK = (0, 0, 0)


class Headless(harness.QuorvaneTest):
    headless = True
    start_program_in_setup = False

    def test_the_capture_holds_a_trail_a_client_drew(self):
        program = self.start_program()
        with open(f"/proc/{program.process.pid}/environ", "rb") as f:
            self.assertFalse([v for v in f.read().split(b"\0") if v.startswith(b"DISPLAY=")])
        client = self.client()
        for line in ("J -100 -50", "K 0 1 1", "W 3", "P D", "J 100 -50", "P U", "J 200 200"):
            client.command(line)
        view = wait_view(program, lambda v: v.field(0, -50) == CYAN, "the trail in the capture")
        for x in (-90, -40, 40, 90):
            self.assertEqual(view.field(x, -50), CYAN, f"the trail at x {x}")
        self.assertEqual(view.field(0, -60), BLACK)   # 3 wide, not more
        self.assertEqual(view.field(0, 50), BLACK)    # upright: not mirrored north
        self.assertEqual(program.count_lines("drawing nothing"), 0)

    def test_tick_rate_sets_the_active_rate_and_a_tenth_of_it_idle(self):
        # Below the default rather than above it: a loaded machine may not draw
        # frames faster than 100 a second, but it never runs a slow timer fast.
        self.start_program(args=["--tick-rate", "20"])
        leaver = self.client()
        before = leaver.command(".")
        started = time.monotonic()
        leaver.close()  # only a zombie is left: a tenth of the rate
        time.sleep(3.0)
        active = self.client()
        idle_rate = (active.command(".").tick - before.tick) / (time.monotonic() - started)
        active_rate = tick_rate(active, 2.0)
        self.assertGreater(idle_rate, 0.5)  # 2 a second; the default idles at 10
        self.assertLess(idle_rate, 5)
        self.assertGreater(active_rate, 8)  # 20 a second; the default runs at 100
        self.assertLess(active_rate, 30)

    def test_sigterm_and_sigint_end_it_with_one_line_and_status_0(self):
        for sig, name in ((signal.SIGTERM, "SIGTERM"), (signal.SIGINT, "SIGINT")):
            program = self.start_program()
            self.client().command("F 5")
            program.process.send_signal(sig)
            self.assertEqual(program.wait_exit(timeout=5), 0, name)
            self.assertEqual(program.count_lines("quorvane: ending on"), 1)
            program.wait_for_line(f"quorvane: ending on {name}")

    def test_public_serves_other_computers_from_the_start(self):
        self.start_program(args=["--public"]).wait_for_port(web_client.WEB_PORT)
        self.assertEqual(self.client(source="127.0.0.2").command("Q A").text, "1")
        browser = web_client.HttpConnection(source="127.0.0.2")
        self.addCleanup(browser.close)
        head, body = browser.request("GET /wall HTTP/1.1")
        self.assertTrue(head.startswith(b"HTTP/1.1 200"), head)


class WithoutEgl(harness.QuorvaneTest):
    """No EGL vendor library to be found: one line, and the field runs undrawn."""
    headless = True
    start_program_in_setup = False

    def test_runs_the_field_step_without_drawing(self):
        with mock.patch.dict(os.environ, {"__EGL_VENDOR_LIBRARY_FILENAMES": "/nonexistent.json"}):
            program = self.start_program()
        # The log has a thread of its own: the line may come after the port opened.
        program.wait_for_line("drawing nothing")
        self.assertEqual(program.count_lines("drawing nothing"), 1)
        client = self.client()
        # Off its birthplace, which may lie near the wall ahead of it.
        for line in ("J 0 0", "T E"):
            self.assertTrue(client.command(line).ok, line)
        start = [float(v) for v in client.command("Q P").text.split()]
        first = client.command("F 5")
        for _ in range(3):  # paced: each is read only after a frame released it
            self.assertTrue(client.command("F 5").ok)
        self.assertGreater(client.command(".").tick, first.tick)
        end = [float(v) for v in client.command("Q P").text.split()]
        self.assertAlmostEqual(math.dist(start, end), 20, places=4)
        program.process.send_signal(signal.SIGUSR1)
        program.wait_for_line("no capture")
        program.wait_for_port(web_client.WEB_PORT)
        browser = web_client.HttpConnection()
        self.addCleanup(browser.close)
        head, _ = browser.request("GET /floor HTTP/1.1")
        self.assertTrue(head.startswith(b"HTTP/1.1 404 Not Found\r\n"), "no floor picture without drawing")


if __name__ == "__main__":
    unittest.main(verbosity=2)
