"""Every example program of examples/, run against the real program as its
header says to run it, and judged by its effect: the pixels it draws, the
score it makes, the coins it carries."""

import json
import math
import shutil
import subprocess
import sys
import time
import unittest

import harness
import web_client
from client_programs import compile_c, python_env, run_turtle_program
from field_view import wait_view

EXAMPLES = harness.REPO / "examples"
BLACK = (0, 0, 0)
GOLD = (255, 215, 0)
RAINBOW = [(255, 0, 0), (255, 165, 0), (255, 255, 0), (0, 128, 0), (0, 0, 255), (75, 0, 130),
           (238, 130, 238)]


class Examples(harness.QuorvaneTest):
    def run_example(self, *command, timeout=120):
        result = subprocess.run(list(command), env=python_env(), capture_output=True, text=True,
                                timeout=timeout)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def start_bot(self, name, *command):
        """A bot process named name on the field, stopped when the test ends."""
        bot = subprocess.Popen(list(command), env=python_env(name), stdout=subprocess.DEVNULL)
        self.addCleanup(harness.stop_process, bot)
        self.turtle_named(name)
        return bot

    def turtle_named(self, name):
        """The web server's record of the turtle of that name, once it has one."""
        self.program.wait_for_port(web_client.WEB_PORT)

        def find():
            for turtle in json.loads(web_client.get("/turtle")):
                if turtle["name"] == name and turtle["alive"]:
                    return turtle
            return None
        return harness.wait_until(find, what=f"a turtle named {name}")

    def wait_for(self, name, check, what, timeout=150):
        last = {}

        def look():
            last.update(self.turtle_named(name))
            return check(last)
        try:
            return harness.wait_until(look, timeout, step=0.2, what=what)
        except AssertionError as error:
            # Whether the bot still moves and the field still steps.
            time.sleep(1)
            raise AssertionError(f"{error}; the bot's turtle: {last}, a second later: "
                                 f"{self.turtle_named(name)}") from None

    def parked_client(self):
        """A client turtle in the south-east corner, out of every sweep's way."""
        client = self.client()
        self.assertTrue(client.command("J 255 -255").ok)
        return client

    # Drawings.

    def test_the_star_is_drawn_in_gold(self):
        self.run_example(sys.executable, str(EXAMPLES / "star.py"))
        corners, x, y, heading = [], -100.0, 30.0, 0.0
        for _ in range(5):
            corners.append((x, y))
            x += 200 * math.cos(math.radians(heading))
            y += 200 * math.sin(math.radians(heading))
            heading -= 144
        middles = [((ax + bx) / 2, (ay + by) / 2)
                   for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1])]
        view = wait_view(self.program, lambda v: all(v.field(mx, my) == GOLD for mx, my in middles),
                         "the star's five sides")
        self.assertEqual(view.field(0, -2), BLACK)   # its middle

    def test_the_spiral_shows_the_rainbow(self):
        self.run_example(sys.executable, str(EXAMPLES / "rainbow_spiral.py"))

        def colours(view):
            seen = {view.field(x, y) for x in range(-220, 220, 2) for y in range(-220, 220)}
            return len(seen & set(RAINBOW)) == len(RAINBOW)
        wait_view(self.program, colours, "all seven colours of the rainbow")

    def test_the_turtle_module_flower_runs_unchanged(self):
        code, out, err = run_turtle_program(EXAMPLES / "turtle_flower.py")
        self.assertEqual(code, 0, err)
        self.assertNotIn("Traceback", err)
        petals = []
        for i in range(12):
            away = math.radians(30 * i + 90)   # each circle's far side from its start at (0, 0)
            petals.append((120 * math.cos(away) - 0.5, 120 * math.sin(away) - 0.5,
                           (255 - 20 * i, 40 + 15 * i, 200)))
        view = wait_view(self.program, lambda v: all(v.field(x, y) == c for x, y, c in petals),
                         "twelve petals in their colours")
        self.assertEqual(view.field(2, 2), (255, 255, 0))   # the heart
        between = math.radians(105)   # inside two petals, 5 from their lines and more from others
        self.assertEqual(view.field(110 * math.cos(between), 110 * math.sin(between)), BLACK)

    # Bots.

    def test_the_hunter_shoots_a_turtle_it_finds_by_radar(self):
        prey = self.client()
        self.start_bot("hunter", sys.executable, str(EXAMPLES / "hunter.py"))
        prey.command("!")
        self.wait_for("hunter", lambda hunter: hunter["score"] > 100, "the hunter's first hits")

    def test_the_spinner_hits_the_turtles_around_it(self):
        self.start_bot("spinner", sys.executable, str(EXAMPLES / "spinner.py"))
        spinner = self.turtle_named("spinner")
        for k in range(6):   # a ring 30 around it, the turtles 30 apart
            ring = self.client()
            angle = math.radians(60 * k)
            ring.command(f"J {spinner['x'] + 30 * math.cos(angle)} {spinner['y'] + 30 * math.sin(angle)}")
        self.wait_for("spinner", lambda s: s["score"] > 100, "the spinner's first hits")

    def test_the_coin_collector_carries_every_coin_thrown(self):
        thrower = self.parked_client()
        for _ in range(8):
            self.assertTrue(thrower.command("O X").ok)
        self.start_bot("collector", "node", str(EXAMPLES / "coin_collector.mjs"))
        self.wait_for("collector", lambda c: c["ncoin"] == 8, "eight coins carried")

    def test_the_team_talks_over_its_board_and_the_runner_carries_the_coins(self):
        team = compile_c(EXAMPLES / "team.c")
        self.addCleanup(shutil.rmtree, team.parent, True)
        thrower = self.parked_client()
        for _ in range(5):
            self.assertTrue(thrower.command("O X").ok)
        self.start_bot("runner", str(team), "runner")
        self.start_bot("scout", str(team), "scout")
        self.wait_for("runner", lambda r: r["ncoin"] == 5, "five coins carried by the runner")
        self.assertEqual(self.turtle_named("scout")["ncoin"], 0)


if __name__ == "__main__":
    unittest.main()
