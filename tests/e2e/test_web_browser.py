"""The viewer in a real browser: headless Chromium (Debian's, driven by
playwright-core through tests/browser/open_viewer.js) opens the page that the
real program serves, with turtles on the field, and we check the pixels of
the screenshot (each turtle drawn in its team colour where it stands) and the
score boxes. The screenshots are kept under build/artifacts/."""

import json
import math
import os
import subprocess
import unittest
from pathlib import Path

import harness
from web_client import SCRIPT_PORT, WEB_PORT, Png, get

BUILD = Path(harness.QUORVANE_BIN).resolve().parent
ARTIFACTS = BUILD / "artifacts"
BROWSER_DIR = BUILD / "browser_test"
VIEWPORT = 640
CAMERA_HEIGHT = 450.0
CAMERA_FOV = math.radians(60)
NODE_WAIT = 120


def browser_tools():
    """open_viewer.js beside its npm packages, which the build installs in
    build/browser_test (tests/browser/browser_tools.cmake)."""
    script = BROWSER_DIR / "open_viewer.js"
    if not (BROWSER_DIR / "node_modules" / "playwright-core").is_dir():
        raise AssertionError(f"{BROWSER_DIR} has no playwright-core: build the project first")
    return script


def hex_text(text):
    return "".join(f"{b:02x}" for b in text.encode())


# A pixel of a team's colour, lit or in shade: the team colours of the field
# display (0 green, 1 violet, 3 blue).
TEAM_PIXEL = {
    0: lambda r, g, b: g > 120 and g > 1.6 * r and g > 1.6 * b,
    1: lambda r, g, b: b > 120 and r > 1.4 * g and b > 1.4 * g,
    3: lambda r, g, b: b > 120 and b > 2.5 * r and b > 2.5 * g,
}


def count_near(png, cx, cy, radius, test):
    hits = 0
    for y in range(max(0, int(cy - radius)), min(png.height, int(cy + radius) + 1)):
        for x in range(max(0, int(cx - radius)), min(png.width, int(cx + radius) + 1)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and test(*png.pixel(x, y)[:3]):
                hits += 1
    return hits


def on_screen(x, y):
    """Where the default camera (450 above the centre, looking down, north up)
    shows field point x, y in the square viewport."""
    scale = (VIEWPORT / 2) / (CAMERA_HEIGHT * math.tan(CAMERA_FOV / 2))
    return VIEWPORT / 2 + x * scale, VIEWPORT / 2 - y * scale


class Browser(harness.QuorvaneTest):
    def setUp(self):
        super().setUp()
        for port in (WEB_PORT, SCRIPT_PORT):
            self.program.wait_for_port(port)
        self.script = browser_tools()
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def turtle(self, name, team, x, y, heading_command="T E"):
        client = self.client()
        client.command(f"N {hex_text(name)}")
        client.command(f"I {team}")
        client.command(f"J {x} {y}")
        client.command(heading_command)
        return client

    def open_viewer(self, path, screenshot, filled):
        result = subprocess.run(["node", str(self.script), f"http://127.0.0.1:{WEB_PORT}{path}",
                                 str(screenshot), str(filled)],
                                capture_output=True, text=True, timeout=NODE_WAIT)
        self.assertEqual(result.returncode, 0, result.stderr)
        seen = json.loads(result.stdout.strip().splitlines()[-1])
        self.assertEqual(seen["errors"], [])
        return seen, Png(screenshot.read_bytes())

    def test_field_from_above_shows_every_turtle_and_the_scores(self):
        places = {"ann": (0, -150, 100), "bea": (1, 120, -80), "cid": (3, 0, 0)}
        for name, (team, x, y) in places.items():
            self.turtle(name, team, x, y)
        turtles = json.loads(get("/turtle"))
        self.assertEqual([(t["name"], round(t["x"]), round(t["y"])) for t in turtles],
                         [(n, x, y) for n, (_, x, y) in places.items()])

        shot = ARTIFACTS / "web_viewer.png"
        seen, png = self.open_viewer("/", shot, len(places))
        self.assertEqual(seen["boxes"][:3], ["ann: 100", "bea: 100", "cid: 100"])
        self.assertEqual(seen["boxes"][3:], [""] * 27)
        self.assertEqual(seen["result"], "3 turtles @ " + seen["result"].split("@ ")[-1])
        self.assertEqual((png.width, png.height), (VIEWPORT, VIEWPORT))
        for name, (team, x, y) in places.items():
            sx, sy = on_screen(x, y)
            self.assertGreater(count_near(png, sx, sy, 18, TEAM_PIXEL[team]), 40,
                               f"{name} (team {team}) not drawn near {sx:.0f},{sy:.0f}; see {shot}")
        # Where no turtle stands, no team colour shows.
        for x, y in ((150, 150), (-150, -150)):
            sx, sy = on_screen(x, y)
            for team, test in TEAM_PIXEL.items():
                self.assertLess(count_near(png, sx, sy, 18, test), 3, (x, y, team))

    def test_turtle_path_rides_on_that_turtle(self):
        self.turtle("alice", 0, -100, 0)
        self.turtle("bob", 1, -40, 0)  # 60 ahead of alice, who faces east
        self.turtle("cid", 3, 150, 200)
        shot = ARTIFACTS / "web_viewer_alice.png"
        seen, png = self.open_viewer("/alice/", shot, 3)
        self.assertEqual(seen["boxes"][:3], ["alice: 100", "bob: 100", "cid: 100"])
        centre = VIEWPORT / 2
        self.assertGreater(count_near(png, centre, centre, 40, TEAM_PIXEL[1]), 200,
                           f"bob is not straight ahead of alice's camera; see {shot}")


if __name__ == "__main__":
    unittest.main()
