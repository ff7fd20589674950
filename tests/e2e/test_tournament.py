"""Tournaments on one machine: `quorvane tournament` runs a round robin of
example bots, one of which cannot start, as `quorvane match` processes side
by side; the failed matches are reported and the rest ranked; standings.json
holds every match once, as its own results file says, and standings.html,
opened in Chromium from the disk, shows the rating plot and the matrix of
win rates. A tournament stopped halfway goes on where it stopped when started
again: the matches done keep their results, untouched, and only the others
run, with the progress line and the live standings on a terminal."""

import html
import json
import os
import pty
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.parse
from pathlib import Path

import harness
import tournaments
from web_client import Png

BUILD = Path(harness.QUORVANE_BIN).resolve().parent
ARTIFACTS = BUILD / "artifacts"
OPEN_PAGE = BUILD / "browser_test" / "open_page.js"


def colour(css):
    """An rgb(r, g, b) of the computed style as a tuple."""
    return tuple(int(v) for v in re.findall(r"\d+", css)[:3])


def near(a, b, within=30):
    return all(abs(x - y) <= within for x, y in zip(a, b))


def processes_of(folder):
    """The live processes (but zombies) that work in folder or name it on
    their command line: the tournament's matches and their bots."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                words = f.read().decode(errors="replace")
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                    continue
            cwd = os.readlink(f"/proc/{pid}/cwd")
        except OSError:
            continue
        if str(folder) in words or cwd == str(folder):
            found.append(words)
    return found


class Tournament(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="quorvane-tournament-")).resolve()
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.results = self.folder / "league-results"

    def test_round_robin_with_a_bot_that_cannot_start(self):
        path = tournaments.write(self.folder, {
            "format": "round_robin", "rounds": 1, "seed": 5, "ticks": 1500, "tick_rate": 500, "record": "game.qvr",
            "bots": [tournaments.HUNTER, tournaments.SPINNER, tournaments.COLLECTOR, tournaments.BROKEN]})
        done = tournaments.run(path)
        # The tournament went on past the failures, and says so in its status.
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertEqual(len(re.findall(r"failed: bot broken cannot start", done.stderr)), 3, done.stderr)
        self.assertIn("3 matches failed", done.stderr)
        self.assertIn("3 of 6 matches done", done.stdout)

        s = tournaments.standings(self.results)
        self.assertEqual(s["rating"], "elo")
        self.assertEqual(s["matches"], {"total": 6, "done": 3, "failed": 3})
        self.assertEqual([r["match"] for r in s["results"]], [1, 2, 3, 4, 5, 6])
        pairs = set()
        for r in s["results"]:
            pairs.add(frozenset(r["bots"]))
            if "broken" in r["bots"]:
                self.assertEqual(r["state"], "failed", r)
                continue
            self.assertEqual(r["state"], "done", r)
            # Each done match as its own results file tells it: ranks and scores by bot.
            own = {b["name"]: b for b in tournaments.match_results(self.results, r)["total"]}
            self.assertEqual(r["places"], [own[b]["rank"] for b in r["bots"]])
            self.assertEqual(r["scores"], [own[b]["score"] for b in r["bots"]])
            self.assertTrue((self.results / r["recordings"][0]).stat().st_size > 0)
            for log in r["logs"]:  # each bot's own output, as the page links it
                self.assertTrue((self.results / log).is_file(), log)
        self.assertEqual(len(pairs), 6)  # every pair once
        table = {b["name"]: b for b in s["standings"]}
        self.assertEqual({n: b["matches"] for n, b in table.items()},
                         {"hunter": 2, "spinner": 2, "collector": 2, "broken": 0})
        self.assertEqual(s["standings"][-1]["name"], "broken")
        self.assertIsNone(table["broken"]["uncertainty"])
        self.assertAlmostEqual(sum(b["rating"] for b in s["standings"]), 4 * 1500, places=6)
        for b in s["standings"]:
            self.assertIn(b["name"], done.stdout)

        self.check_page_in_chromium(s)
        self.check_replay_links()

        # Started again, it runs only the failed matches.
        again = tournaments.run(path)
        self.assertIn("3 done already, 3 to run", again.stderr)

    def check_replay_links(self):
        """Every replay link of the page names the viewer the tournament wrote
        beside it and a recording that is there, as a web server would find them."""
        page = (self.results / "standings.html").read_text()
        links = re.findall(r'href="viewer/index\.html\?replay=([^"]+)"', page)
        self.assertEqual(len(links), 3, page)  # one recording a match done
        viewer = self.results / "viewer"
        self.assertIn("recording.min.js", (viewer / "index.html").read_text())
        for link in links:
            recording = (viewer / urllib.parse.unquote(html.unescape(link))).resolve()
            self.assertTrue(recording.is_file(), recording)

    def check_page_in_chromium(self, s):
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        self.assertIsNotNone(chromium, "no chromium on PATH")
        ARTIFACTS.mkdir(exist_ok=True)
        shot = ARTIFACTS / "tournament-standings.png"
        seen = subprocess.run(["node", str(OPEN_PAGE), (self.results / "standings.html").as_uri(), str(shot),
                               "svg.plot polyline.rating", "table.matrix td"],
                              env=dict(os.environ, CHROMIUM=chromium), capture_output=True, text=True, timeout=120)
        self.assertEqual(seen.returncode, 0, seen.stderr)
        found = json.loads(seen.stdout)
        self.assertEqual(found["errors"], [])
        png = Png(shot.read_bytes())

        def pixels_of(box, rgb):
            x0, y0, w, h = (int(v) for v in box)
            return sum(1 for y in range(max(0, y0), min(png.height, y0 + h + 1))
                       for x in range(max(0, x0), min(png.width, x0 + w + 1)) if near(png.pixel(x, y)[:3], rgb))

        # One line for each bot that played, drawn in its colour.
        lines = found["found"]["svg.plot polyline.rating"]
        self.assertEqual(len(lines), 3)
        for line in lines:
            self.assertGreater(pixels_of(line["box"], colour(line["stroke"])), 100, line)
        # The matrix: a shaded cell for each ordered pair that met, in the
        # shades of its rate (green for the winner's side, red for the loser's).
        cells = [c for c in found["found"]["table.matrix td"] if c["text"]]
        self.assertEqual(len(cells), 6)
        for cell in cells:
            x, y, w, h = cell["box"]
            self.assertTrue(near(png.pixel(int(x + 3), int(y + 3))[:3], colour(cell["fill"]), 8), cell)
        rates = sorted(c["text"].split()[0] for c in cells)
        self.assertEqual(len([r for r in rates if r in ("0.00", "1.00", "0.50")]), 6, rates)

    def test_stopped_halfway_it_goes_on_where_it_stopped(self):
        # Graphics mode: nobody is shot down, so every match runs its 2 s.
        bots = [dict(tournaments.SPINNER, name=f"spinner-{k}") for k in range(4)]
        path = tournaments.write(self.folder, {"mode": "graphics", "rounds": 1, "ticks": 400, "tick_rate": 200,
                                               "parallel": 2, "bots": bots})
        first = tournaments.start(path)
        lines = []
        try:
            harness.wait_until(lambda: lines.append(first.stderr.readline()) or
                               sum(" first; " in line for line in lines) >= 2, timeout=60, what="two matches done")
            first.send_signal(signal.SIGINT)
            out, err = first.communicate(timeout=30)
        finally:
            if first.poll() is None:
                first.kill()
        err = "".join(lines) + err
        self.assertEqual(first.returncode, 1, err)
        self.assertIn("tournament: stopped", err)
        # No match and no bot of it runs on.
        self.assertEqual(processes_of(self.folder), [])
        done = {r["results"] for r in tournaments.standings(self.results)["results"] if r["state"] == "done"}
        self.assertGreaterEqual(len(done), 2)
        self.assertLess(len(done), 6)
        kept = {f: (self.results / f).stat() for f in done}
        # Only the matches done have results: the others were stopped before.
        name = Path(next(iter(done))).name
        self.assertEqual({str(p.relative_to(self.results)) for p in self.results.glob(f"*/{name}")}, done)

        # Again, on a terminal: the progress line and the standings, redrawn.
        main, side = pty.openpty()
        second = tournaments.start(path, stderr=side)
        os.close(side)
        screen = b""
        while True:
            try:
                chunk = os.read(main, 65536)
            except OSError:  # the far side closed
                break
            if not chunk:
                break
            screen += chunk
        os.close(main)
        out, _ = second.communicate(timeout=60)
        text = screen.decode(errors="replace")
        self.assertEqual(second.returncode, 0, text)
        self.assertIn(f"{len(done)} done already, {6 - len(done)} to run", text)
        self.assertRegex(text, r"tournament: \d of 6 matches done, \d running; about \d+ s left")
        self.assertIn("\x1b[", text)  # the picture redrawn in place
        self.assertIn("rank  bot", text)
        # The matches done before kept their results as they were: not run twice.
        for f, before in kept.items():
            after = (self.results / f).stat()
            self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns), f)
        s = tournaments.standings(self.results)
        self.assertEqual(s["matches"], {"total": 6, "done": 6, "failed": 0})
        self.assertEqual([b["matches"] for b in s["standings"]], [3, 3, 3, 3])
        self.assertIn("6 of 6 matches done", out)


if __name__ == "__main__":
    unittest.main()
