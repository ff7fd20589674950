"""The viewer that needs no server: `quorvane --write-viewer DIR` writes it,
a recording is put beside it, and Chromium opens index.html?replay=FILE from
Debian's nginx serving that folder while no Quorvane runs. The page decodes
the recording itself: it waits paused on the first frame, and at the last
one shows the turtle where the program's own replay has it and its trail on
the floor."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import harness
import test_web_browser as browser
from nginx_main import write_nginx_main
from web_client import Png, get, post

STATIC_PORT = 8088
ARTIFACTS = browser.ARTIFACTS
RED = lambda r, g, b: r > 150 and g < 90 and b < 90


class StaticViewer(harness.QuorvaneTest):
    headless = True
    start_program_in_setup = False
    open_viewer = browser.Browser.open_viewer

    def setUp(self):
        super().setUp()
        self.script = browser.browser_tools()
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def record_a_line(self, recording):
        """A lockstep field recorded while a turtle draws a red line east from
        (-150, -50) to (50, -50)."""
        live = self.start_program(args=["--lockstep", "--record", recording])
        client = self.client()
        for line in ["J -150 -50", "T E", "K 1 0 0", "W 4", "P D"] + ["F 4"] * 50 + ["P U"]:
            client.command(line)
        live.stop()

    def replayed_last_frame(self, recording):
        """The turtles of the recording's last frame, as the program's replay serves them."""
        replay = self.start_program(wait_port=False, args=["--replay", recording])
        replay.wait_for_port(browser.WEB_PORT)
        post("/replay/seek/999999")
        harness.wait_until(lambda: json.loads(get("/replay"))["ended"], what="the replay's last frame")
        turtles = json.loads(get("/turtle"))
        replay.stop()
        return turtles

    def serve(self, folder):
        """Debian's nginx serving `folder` on STATIC_PORT, until the test ends."""
        root = tempfile.mkdtemp(prefix="quorvane-static-")
        self.addCleanup(shutil.rmtree, root, True)
        conf = write_nginx_main(root, f"""    include /etc/nginx/mime.types;
    types {{ application/octet-stream qvr; }}
    access_log {root}/access.log;
    server {{ listen 127.0.0.1:{STATIC_PORT}; root {folder}; }}""", workers=1)
        nginx = subprocess.Popen(["nginx", "-c", str(conf), "-p", root],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.stop_process, nginx)
        harness.wait_until(lambda: harness.listening(STATIC_PORT), what="nginx")

    def test_a_recording_plays_in_the_page_with_no_program_running(self):
        folder = Path(self.home) / "shared"
        recording = str(Path(self.home) / "line.qvr")
        self.record_a_line(recording)
        truth = self.replayed_last_frame(recording)
        written = subprocess.run([harness.QUORVANE_BIN, "--write-viewer", str(folder)], capture_output=True,
                                 text=True, timeout=harness.WAIT)
        self.assertEqual(written.returncode, 0, written.stderr)
        self.assertEqual(sorted(p.name for p in folder.iterdir()),
                         ["card", "img", "index.html", "quorvane.js", "recording.min.js", "three.min.js"])
        shutil.copy(recording, folder / "line.qvr")
        self.serve(folder)
        self.assertFalse(harness.listening(harness.TURTLE_PORT) or harness.listening(browser.WEB_PORT))

        shot = ARTIFACTS / "static_viewer_end.png"
        seen, _ = self.open_viewer("/index.html?replay=line.qvr", ARTIFACTS / "static_viewer.png", 0, [
            {"match": ["#timeline-text", "line.qvr: replay 0:00.0 / .* paused, frame 1 of"]},
            {"seek": 999999},
            {"match": ["#timeline-text", "end, frame (\\d+) of \\1$"]},
            {"shot": str(shot)},
            {"text": "#result"},
        ], port=STATIC_PORT)
        steps = seen["steps"]
        # The page's last frame is the program's: its tick and its turtle.
        self.assertEqual(steps[4], f"1 turtle @ {truth[0]['time']}")
        self.assertEqual(seen["boxes"][0], "")  # nobody on the field in the first frame
        width, height = seen["canvas"]
        png = Png(shot.read_bytes())
        there = browser.on_screen(truth[0]["x"], truth[0]["y"], width, height)
        self.assertAlmostEqual(truth[0]["x"], 50, places=3)
        self.assertGreater(browser.count_near(png, *there, 18, browser.TEAM_PIXEL[0]), 40,
                           f"the turtle is not at {there}; see {shot}")
        # The trail, drawn by the page from the recording's floor marks.
        for x in (-120, -50, 20):
            self.assertGreater(browser.count_near(png, *browser.on_screen(x, -50, width, height), 3, RED), 0,
                               f"no red trail at x {x}; see {shot}")
        self.assertEqual(browser.count_near(png, *browser.on_screen(-50, 50, width, height), 6, RED), 0)


if __name__ == "__main__":
    unittest.main()
