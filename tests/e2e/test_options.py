"""The real program's command line: help and version with no display, the
refusals with status 2, the three ports, a fixed seed, the zombie timeout and
the locked field."""

import json
import re
import subprocess
import time
import unittest

import harness
import web_client
from test_web_field import FLOOR_READBACK_WAIT, floor_pixel, header
from web_client import Png

RED = (255, 0, 0)
BLACK = (0, 0, 0)


def run(*args):
    """The program run to its end with these options and no X display."""
    return subprocess.run([harness.QUORVANE_BIN, *args], env=harness.program_environment(None, "/tmp"),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=harness.WAIT)


class CommandLine(unittest.TestCase):
    def test_help_and_version_need_no_display(self):
        shown = run("--help")
        self.assertEqual(shown.returncode, 0)
        self.assertEqual(shown.stderr, b"")
        self.assertTrue(shown.stdout.startswith(b"Usage: quorvane "), shown.stdout)
        for name in ("--help", "--version", "--headless", "--tick-rate N", "--public", "--port N",
                     "--web-port N", "--script-port N", "--seed N", "--zombie-timeout S", "--locked",
                     "--max-clients N", "--max-launches N", "--unique-names", "--class-code CODE", "--class-code-file FILE",
                     "--control PATH", "--teacher-token-file FILE", "--web-bind ADDR"):
            self.assertRegex(shown.stdout, rb"\n  " + re.escape(name.encode()) + rb"\s")
        version = run("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout.decode(), r"^quorvane \d+\.\d+\.\d+ \(built on [A-Z][a-z]{2} [ \d]\d \d{4}\)\n$")

    def test_unknown_options_and_bad_values_end_with_status_2_and_the_usage(self):
        for args, named in ((["--bogus"], "'--bogus'"), (["--port", "70000"], "'70000' for --port: a port is a number from 1 to 65535"),
                            (["--headless", "--tick-rate", "fast"], "'fast' for --tick-rate"),
                            (["--max-clients", "31"], "'31' for --max-clients"),
                            (["--max-clients", "0"], "'0' for --max-clients")):
            refused = run(*args)
            self.assertEqual(refused.returncode, 2, args)
            first, rest = refused.stderr.decode().split("\n", 1)
            self.assertIn(named, first)
            self.assertTrue(rest.startswith("Usage: quorvane "), rest)
            self.assertEqual(refused.stdout, b"")


class Options(harness.QuorvaneTest):
    headless = True
    start_program_in_setup = False

    def test_the_three_ports(self):
        program = self.start_program(wait_port=False,
                                     args=["--port", "2300", "--web-port", "2380", "--script-port", "2381"])
        for port in (2300, 2380, 2381):
            program.wait_for_port(port)
        self.assertEqual(program.lines()[0], "Quorvane: a shared field of turtles, driven over TCP port 2300")
        client = harness.TurtleClient(port=2300)
        self.addCleanup(client.close)
        self.assertEqual(client.command("Q A").text, "1")
        page = web_client.get("/", port=2380)
        self.assertIn(b'src="http://127.0.0.1:2381/quorvane/script/quorvane.js"', page)
        self.assertIn(b"function webGLStart()", web_client.get("/quorvane/script/quorvane.js", port=2381))
        self.assertFalse(harness.listening(harness.TURTLE_PORT) or harness.listening(web_client.WEB_PORT))

    def test_a_seed_gives_the_same_places_twice(self):
        places = []
        for seed in ("7", "7", "8"):
            program = self.start_program(args=["--seed", seed])
            program.wait_for_port(web_client.WEB_PORT)
            client = self.client()
            places.append([client.command(q).text for q in ("Q P", "Q D")])
            client.command("R")  # a robot placed by the same generator
            places[-1].append(json.loads(web_client.get("/turtle"))[1]["x"])
            program.stop()
        self.assertEqual(places[0], places[1])
        self.assertNotEqual(places[0], places[2])

    def test_a_zombie_is_erased_after_the_timeout(self):
        self.start_program(args=["--zombie-timeout", "1.5"])
        leaver, stayer = self.client(), self.client()
        leaver.close()
        left = time.monotonic()
        time.sleep(0.5)
        self.assertEqual(stayer.command("Q N").text, "2")  # a zombie for now
        harness.wait_until(lambda: stayer.command("Q N").text == "1", what="the zombie erased")
        self.assertGreater(time.monotonic() - left, 1.4)



class Locked(harness.QuorvaneTest):
    """Every command by which one client changes the field for everybody is
    refused. The operator's keys are needed here, so this runs with the window."""
    headless = False
    program_args = ["--locked"]

    def published_floor(self, client):
        """(ETag, picture) of /floor once a frame after the client's last
        command has published it: a changed floor is read back at most every
        40 ms, and each paced command is read only after a frame."""
        time.sleep(FLOOR_READBACK_WAIT)
        for _ in range(4):
            self.assertTrue(client.command("T L 0").ok)
        browser = web_client.HttpConnection()
        try:
            head, body = browser.request("GET /floor HTTP/1.1")
        finally:
            browser.close()
        return header(head, "ETag"), Png(body)

    def test_refusals_change_nothing_and_the_operator_keys_still_work(self):
        client = self.client()
        self.assertTrue(client.command("J 0 0").ok)
        # A zombie for C A to erase, out of the way of the jumps below (it is
        # born clear of the client, so its own jump is free).
        zombie = self.client()
        self.assertTrue(zombie.command("J -200 -200").ok)
        zombie.close()
        self.program.wait_for_line("closing connection from")
        for line in ("J 0 0", "K 1 0 0", "W 3", "P D", "J 100 0", "P U", "J 0 100"):
            self.assertTrue(client.command(line).ok, line)
        etag, floor = self.published_floor(client)
        self.assertEqual(floor_pixel(floor, 50, 0), RED)
        for refused in ("!", "! -", "H 1 1 1", "C F", "C A", "R", "D", "Z 0", "Z 7 10 10", "O X", "O B"):
            self.assertFalse(client.command(refused).ok, refused)
        # Nothing changed: the floor (trail, background), the zombie (and no
        # robot or drone beside it), the coins, the cards, the mode.
        self.assertEqual(self.published_floor(client)[0], etag)
        self.assertEqual(client.command("Q N").text, "2")
        self.assertEqual(client.command("Q O").text, "0")
        self.assertEqual(json.loads(web_client.get("/coin")), [])
        self.assertEqual(json.loads(web_client.get("/card")), [])
        self.assertEqual(self.program.count_lines("entering"), 0)
        self.assertTrue(client.command("F 5").ok)
        self.assertTrue(client.command("C H").ok)

        # The operator's keys do all of it: c repaints the floor in the
        # background colour, still black; z erases the zombie; ! the mode.
        self.program.key("c")
        harness.wait_until(lambda: self.published_floor(client)[0] != etag, what="the floor repainted")
        self.assertEqual(floor_pixel(self.published_floor(client)[1], 50, 0), BLACK)
        self.program.key("z")
        harness.wait_until(lambda: client.command("Q N").text == "1", what="the zombie erased")
        self.program.key("exclam")
        self.program.wait_for_line("entering battle mode")


class SeededMaze(harness.QuorvaneTest):
    """The maze is built at the operator's key M, so this needs the window."""
    headless = False
    start_program_in_setup = False

    def test_a_seed_gives_the_same_maze_twice(self):
        mazes = []
        for seed in ("7", "7", "8"):
            program = self.start_program(args=["--seed", seed])
            program.wait_for_port(web_client.WEB_PORT)
            program.key("M")
            program.wait_for_line("entering maze mode")
            mazes.append(harness.wait_until(lambda: (lambda w: w if len(w) > 4 else None)(
                json.loads(web_client.get("/wall"))), what="the maze's walls"))
            program.stop()
        self.assertEqual(mazes[0], mazes[1])
        self.assertNotEqual(mazes[0], mazes[2])


if __name__ == "__main__":
    unittest.main(verbosity=2)
