"""The viewer in a real browser: headless Chromium (Debian's, driven by
playwright-core through tests/browser/open_viewer.js) opens the page that the
real program serves, with turtles on the field, and we check the pixels of
the screenshot (each turtle drawn in its team colour where it stands) and the
score boxes. The screenshots are kept under build/artifacts/."""

import json
import math
import os
import re
import subprocess
import threading
import time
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
PHONE = (360, 640)    # a phone's screen, upright
WALK_FRAMES = 1500   # the recording the replay test plays: 15 s at the replay's rate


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


# The viewer's gold coin, pink doughnut (drone) and grey stone (obstacle).
COIN_PIXEL = lambda r, g, b: r > 180 and g > 120 and b < 110 and r > g
DRONE_PIXEL = lambda r, g, b: r > 150 and b > 1.2 * g and r > 1.15 * b
STONE_PIXEL = lambda r, g, b: min(r, g, b) > 80 and max(r, g, b) - min(r, g, b) < 25
CLEARANCE = 40  # field units between a checked thing and any other
MAX_TRIES = 5


def count_near(png, cx, cy, radius, test):
    hits = 0
    for y in range(max(0, int(cy - radius)), min(png.height, int(cy + radius) + 1)):
        for x in range(max(0, int(cx - radius)), min(png.width, int(cx + radius) + 1)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and test(*png.pixel(x, y)[:3]):
                hits += 1
    return hits


def on_screen(x, y, width=VIEWPORT, height=VIEWPORT):
    """Where the default camera (450 above the centre, looking down, north up)
    shows field point x, y on a canvas at least as wide as it is high (the
    square viewport, or the part of it above a replay's time line)."""
    scale = (height / 2) / (CAMERA_HEIGHT * math.tan(CAMERA_FOV / 2))
    return width / 2 + x * scale, height / 2 - y * scale


class Browser(harness.QuorvaneTest):
    def setUp(self):
        super().setUp()
        for port in (WEB_PORT, SCRIPT_PORT):
            self.program.wait_for_port(port)
        self.script = browser_tools()
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def turtles(self, places):
        """One client turtle per (name, team, x, y), facing east. All are first
        parked off the field, apart: spawn places are random, and a turtle in
        contact with another cannot jump."""
        clients = [self.client() for _ in places]
        for k, client in enumerate(clients):
            self.assertTrue(client.command(f"J {1000 + 100 * k} 1000").ok)
        for client, (name, team, x, y) in zip(clients, places):
            client.command(f"N {hex_text(name)}")
            client.command(f"I {team}")
            self.assertTrue(client.command(f"J {x} {y}").ok)
            client.command("T E")
        return clients

    def open_viewer(self, path, screenshot, filled, steps=(), on_ready=None, port=WEB_PORT, viewport=None):
        """What open_viewer.js saw, and its first screenshot. Its steps run
        after that screenshot; at a ready step, on_ready() runs here. The
        page is VIEWPORT square unless `viewport` gives (width, height)."""
        args = ["node", str(self.script), f"http://127.0.0.1:{port}{path}", str(screenshot), str(filled)]
        env = dict(os.environ, QUORVANE_VIEWPORT="%dx%d" % (viewport or (VIEWPORT, VIEWPORT)))
        node = subprocess.Popen(args + ([json.dumps(list(steps))] if steps else []), text=True, env=env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        watchdog = threading.Timer(NODE_WAIT, node.kill)
        watchdog.start()
        try:
            lines = []
            for line in node.stdout:
                lines.append(line)
                if json.loads(line) == {"ready": True}:
                    on_ready()
                    node.stdin.write("go\n")
                    node.stdin.flush()
            error = node.stderr.read()
            self.assertEqual(node.wait(), 0, error)
        finally:
            watchdog.cancel()
            node.kill()
            node.wait()
            for stream in (node.stdin, node.stdout, node.stderr):
                stream.close()
        seen = json.loads(lines[-1])
        self.assertEqual(seen["errors"], [])
        return seen, Png(screenshot.read_bytes())

    def test_field_from_above_shows_every_turtle_and_the_scores(self):
        places = {"ann": (0, -150, 100), "bea": (1, 120, -80), "cid": (3, 0, 0)}
        self.turtles([(name, team, x, y) for name, (team, x, y) in places.items()])
        turtles = json.loads(get("/turtle"))
        self.assertEqual([(t["name"], round(t["x"]), round(t["y"])) for t in turtles],
                         [(n, x, y) for n, (_, x, y) in places.items()])

        shot = ARTIFACTS / "web_viewer.png"
        seen, png = self.open_viewer("/", shot, len(places))
        self.assertEqual(seen["boxes"][:3], ["ann: 100", "bea: 100", "cid: 100"])
        self.assertEqual(seen["boxes"][3:], [""] * 27)
        self.assertEqual(seen["icons"], [True] * 3 + [False] * 27)  # the loaded /img/0, shown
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
        # A name with a blank and a letter beyond ASCII, as a person types it:
        # the browser escapes both in the path it asks for.
        self.turtles([("zoë ann", 0, -100, 0),
                      ("bob", 1, -40, 0),  # 60 ahead of zoë ann, who faces east
                      ("cid", 3, 150, 200)])
        shot = ARTIFACTS / "web_viewer_ride.png"
        seen, png = self.open_viewer("/Zoë Ann/", shot, 3)
        self.assertEqual(seen["boxes"][:3], ["zoë ann: 100", "bob: 100", "cid: 100"])
        centre = VIEWPORT / 2
        self.assertGreater(count_near(png, centre, centre, 40, TEAM_PIXEL[1]), 200,
                           f"bob is not straight ahead of zoë ann's camera; see {shot}")
        # Riding along, the eye is close to the floor: the viewer asks for the
        # fine floor, four pixels a unit, rather than the floor.
        self.assertGreater(seen["documents"]["floor?scale=4"]["responses"], 1, seen["documents"])

    def red_trail(self, pen):
        """A red trail 5 wide from (-150, -50) to (150, -50); the turtle then
        leaves it with the pen up."""
        for line in ("K 1 0 0", "W 5", "P D", "J 150 -50", "P U", "J 200 200"):
            self.assertTrue(pen.command(line).ok, line)

    def test_trails_and_laid_cards_show_on_the_floor(self):
        (pen,) = self.turtles([("pen", 0, -150, -50)])
        self.red_trail(pen)
        # The ace of clubs, the ace of hearts laid over it, the ace of spades.
        for line in ("Z 1 -60 40", "Z 14 -60 40", "Z 27 -230 60", "J -150 150"):
            self.assertTrue(pen.command(line).ok, line)

        def draw_green():  # while the page is open
            for line in ("K 0 1 0", "P D", "J 150 150"):
                self.assertTrue(pen.command(line).ok, line)

        shot = ARTIFACTS / "web_viewer_floor.png"
        live = ARTIFACTS / "web_viewer_floor_live.png"
        seen, png = self.open_viewer("/", shot, 1, [{"ready": True},
                                                    {"until": {"at": on_screen(0, 150), "rgb": [0, 255, 0]}},
                                                    {"shot": str(live)}], draw_green)
        for x in (-100, 0, 100):
            self.assertEqual(png.pixel(*map(round, on_screen(x, -50)))[:3], (255, 0, 0), f"trail at {x}; see {shot}")
            self.assertEqual(png.pixel(*map(round, on_screen(x, -80)))[:3], (0, 0, 0), f"floor at {x}")
        pip = lambda x0, y0: png.pixel(*map(round, on_screen(x0 + 37, y0 + 52)))[:3]
        face = lambda x0, y0: png.pixel(*map(round, on_screen(x0 + 50, y0 + 80)))[:3]
        r, g, b = pip(-60, 40)
        self.assertTrue(r > 150 and g < 80 and b < 80, f"the ace of hearts on top: {(r, g, b)}; see {shot}")
        self.assertLess(max(pip(-230, 60)), 80, "the ace of spades' black pip")
        for corner in ((-60, 40), (-230, 60)):
            self.assertGreater(min(face(*corner)), 200, f"the light face of the card at {corner}")
        elapsed = seen["steps"][1]
        self.assertIsNotNone(elapsed, f"the green trail drawn meanwhile never showed; see {live}")
        print(f"\ntrail drawn while the page is open showed after {elapsed} ms")
        # Loose for a loaded machine; the half-second goal is measured by
        # bench/browser_trails.py.
        self.assertLess(elapsed, 5000)

    def test_top_view_tilts_and_turns_then_looks_straight_down_again(self):
        (pen,) = self.turtles([("pen", 0, -150, -50)])
        self.red_trail(pen)
        tilted_shot = ARTIFACTS / "web_viewer_tilted.png"
        again_shot = ARTIFACTS / "web_viewer_straight_again.png"
        _, straight = self.open_viewer("/", ARTIFACTS / "web_viewer_straight.png", 1,
                                       [{"drag": [320, 420, 460, 280]}, {"shot": str(tilted_shot)},
                                        {"key": "t"}, {"shot": str(again_shot)}])
        tilted, again = Png(tilted_shot.read_bytes()), Png(again_shot.read_bytes())
        red = lambda r, g, b: r > 200 and g < 60 and b < 60
        trail = [tuple(map(round, on_screen(x, -50))) for x in range(-140, 141, 10)]
        on_trail = lambda png: sum(red(*png.pixel(*at)[:3]) for at in trail)
        self.assertEqual(on_trail(straight), len(trail))
        self.assertLess(on_trail(tilted), len(trail) / 2, f"the view did not move; see {tilted_shot}")
        self.assertGreater(count_near(tilted, VIEWPORT / 2, VIEWPORT / 2, VIEWPORT, red), 100,
                           f"the tilted floor still shows the trail; see {tilted_shot}")
        self.assertEqual(on_trail(again), len(trail), f"not straight down again; see {again_shot}")

    def clear_of_all(self, x, y, skip):
        """True when nothing else on the field (turtle or coin) is within
        CLEARANCE of (x, y), so that its pixels are its own."""
        others = [(t["x"], t["y"]) for t in json.loads(get("/turtle")) if t["alive"]]
        others += [(c["x"], c["y"]) for c in json.loads(get("/coin"))]
        return all(math.hypot(ox - x, oy - y) >= CLEARANCE for ox, oy in others if (ox, oy) != skip)

    def new_thing(self, make, kind):
        """Makes things of a kind (2 drone, 3 obstacle) until one stands clear
        of everything else; its (x, y)."""
        for _ in range(MAX_TRIES):
            before = {t["tid"] for t in json.loads(get("/turtle")) if t["type"] == kind and t["alive"]}
            make()
            made = harness.wait_until(
                lambda: [t for t in json.loads(get("/turtle"))
                         if t["type"] == kind and t["alive"] and t["tid"] not in before],
                what=f"a new thing of type {kind}")[0]
            if self.clear_of_all(made["x"], made["y"], (made["x"], made["y"])):
                return made["x"], made["y"]
        raise AssertionError(f"no thing of type {kind} stood clear in {MAX_TRIES} tries")

    def test_coins_drones_and_obstacles_show(self):
        (owner,) = self.turtles([("dee", 0, -150, -180)])
        drone = self.new_thing(lambda: self.assertTrue(owner.command("D").ok), 2)
        obstacle = self.new_thing(lambda: self.program.key("O"), 3)
        # The coin last, where nothing made on the way (a thing that stood too
        # close to another stays on the field) can cover it.
        coin = next(spot for spot in ((-100, 100), (100, 100), (100, -60), (-60, -60), (0, 180))
                    if self.clear_of_all(*spot, skip=None))
        for line in (f"J {coin[0]} {coin[1]}", "O B", "O S", "J -150 -180"):
            self.assertTrue(owner.command(line).ok, line)
        self.assertEqual(json.loads(get("/coin")), [{"x": coin[0], "y": coin[1], "ord": 0}])

        shot = ARTIFACTS / "web_viewer_things.png"
        seen, png = self.open_viewer("/", shot, 1)
        # The coins and the default camera stay the same bytes: after the
        # first copy every poll revalidates it and hears 304, and the viewer
        # draws the copy it holds (the coin below).
        for name in ("coin", "camera"):
            counts = seen["documents"][name]
            self.assertEqual(counts["conditional"], counts["responses"] - 1, (name, counts))
            self.assertGreater(counts["notModified"], 2, (name, counts))
        self.assertEqual(seen["boxes"][0], "dee: 100")  # drones and obstacles get no score box
        self.assertEqual(seen["boxes"][1:], [""] * 29)
        empty = next(spot for spot in ((200, -200), (-200, -60), (60, -200), (200, 200), (-60, 200))
                     if self.clear_of_all(*spot, skip=None))
        for what, (x, y), test in (("coin", coin, COIN_PIXEL), ("drone", drone, DRONE_PIXEL),
                                   ("obstacle", obstacle, STONE_PIXEL)):
            sx, sy = on_screen(x, y)
            self.assertGreater(count_near(png, sx, sy, 12, test), 20,
                               f"no {what} drawn near {sx:.0f},{sy:.0f}; see {shot}")
            self.assertLess(count_near(png, *on_screen(*empty), 12, test), 3, f"{what} colour at {empty}")


class ReplayInBrowser(harness.QuorvaneTest):
    """The viewer on a recording played back (--replay): paused on its first
    frame, the field as it was at the frame the time line's slider goes to,
    and the frames at the speed the time line asks for."""

    start_program_in_setup = False
    turtles = Browser.turtles
    open_viewer = Browser.open_viewer

    def setUp(self):
        super().setUp()
        self.script = browser_tools()
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def record_a_walk_east(self, recording):
        """A lockstep field recorded while ann (team 1) walks east a fifth of
        a unit a frame for WALK_FRAMES frames and bob (team 3) turns on the
        spot; ann's x in every frame, by tick."""
        live = self.start_program(args=["--headless", "--lockstep", "--record", recording])
        ann, bob = self.turtles([("ann", 1, -150, 60), ("bob", 3, 100, -80)])
        at_tick = {}
        for k in range(WALK_FRAMES):
            # Both wait with their paced command: no turn waits for a timeout.
            ann.send(f"J {-150 + k / 5} 60\n")
            bob.send("T L 1\n")
            at_tick[ann.reply().tick] = -150 + k / 5
            bob.reply()
        live.stop()
        return at_tick

    def test_a_replay_starts_paused_seeks_and_plays_at_the_speed_asked(self):
        recording = os.path.join(self.home, "walk.qvr")
        ann_at = self.record_a_walk_east(recording)
        replay = self.start_program(wait_port=False, args=["--replay", recording, "--web-port", str(WEB_PORT)])
        for port in (WEB_PORT, SCRIPT_PORT):
            replay.wait_for_port(port)
        frames = json.loads(get("/replay"))["frames"]
        middle = frames // 2
        shot = ARTIFACTS / "web_viewer_replay_middle.png"
        # The recording's first frame comes before anybody connected: no
        # score box is filled there.
        seen, first = self.open_viewer("/", ARTIFACTS / "web_viewer_replay.png", 0, [
            {"match": ["#timeline-text", "paused, frame 1 of"]},
            {"seek": middle},
            {"match": ["#timeline-text", f"paused, frame {middle} of"]},
            {"shot": str(shot)},
            {"text": "#result"},
            {"click": "#replay-play"},
            {"match": ["#timeline-text", "playing"]},
            {"frames": 2000},
            {"select": ["#replay-speed", "4"]},
            {"match": ["#timeline-text", "\u00d74 playing"]},
            {"frames": 1000},
        ])
        steps = seen["steps"]
        self.assertTrue(steps[0].startswith("walk.qvr: replay 0:00.0 / "), steps[0])
        # Paused on its first frame, from before anybody connected, until the
        # page pressed play.
        width, height = seen["canvas"]
        self.assertLess(height, VIEWPORT)              # the time line has a strip of its own
        self.assertEqual(seen["boxes"][:2], ["", ""])
        start_x = ann_at[min(ann_at)]
        # At the middle frame she stands where the recording had her then
        # (the result box gives the frame's tick).
        tick = int(steps[4].rsplit("@ ", 1)[1])
        png = Png(shot.read_bytes())
        there = on_screen(ann_at[tick], 60, width, height)
        self.assertGreater(count_near(png, *there, 18, TEAM_PIXEL[1]), 40, f"ann not at {there}; see {shot}")
        self.assertEqual(count_near(png, *on_screen(start_x, 60, width, height), 12, TEAM_PIXEL[1]), 0)
        # 100 frames a second at x1, four times that at x4, whatever the
        # lockstep field's own pace was.
        at_1, at_4 = steps[7], steps[10]
        print(f"replay frames a second: x1 {at_1:.0f}, x4 {at_4:.0f}")
        self.assertGreater(at_1, 60)
        self.assertLess(at_1, 140)
        self.assertGreater(at_4, 2.5 * at_1)
        # On a phone's screen too the time line has the bottom to itself:
        # the field above it is not covered.
        phone, _ = self.open_viewer("/", ARTIFACTS / "web_viewer_replay_phone.png", 0,
                                    [{"match": ["#timeline-text", "frame"]}], viewport=PHONE)
        canvas, timeline = phone["layout"]["canvas"], phone["layout"]["#timeline"]
        self.assertLessEqual(canvas[1], timeline[0] + 0.5, phone["layout"])
        self.assertEqual(timeline[1], PHONE[1])
        field_height = min(phone["canvas"])   # the field fits the canvas's shorter side
        self.assertGreater(field_height, 300)


if __name__ == "__main__":
    unittest.main()
