"""Matches: `quorvane match MATCH.json` runs two example bots, the hunter and
the spinner, over two rounds on a field of its own, with a bot that crashes
and one that never connects beside them; the table and match.results.json report
every bot of every round and in total, the recordings of both rounds replay,
and a match file that is not valid is refused with a message naming what."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import harness
from web_client import get, post

ROUND_FIELDS = {"name", "team", "score", "hits", "deaths", "coins", "rank", "status"}
REPLAY_WEB_PORT = 2380


def run_match(folder, match, timeout=120):
    path = Path(folder) / "match.json"
    path.write_text(json.dumps(match))
    env = dict(os.environ, PYTHONPATH=str(harness.REPO / "clients" / "python"))
    env.pop("DISPLAY", None)
    return subprocess.run([harness.QUORVANE_BIN, "match", str(path)], cwd=folder, env=env,
                          capture_output=True, text=True, timeout=timeout)


def processes_in(folder):
    """The command lines of the live processes whose working folder is folder."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/cwd") != os.path.realpath(folder):
                continue
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                    continue
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                found.append(cmdline.read().replace(b"\0", b" ").decode())
        except OSError:
            continue
    return found


class Match(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quorvane-match-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))

    def test_two_example_bots_over_two_rounds(self):
        examples = harness.REPO / "examples"
        match = {"mode": "battle", "rounds": 2, "ticks": 1500, "tick_rate": 500, "seed": 7,
                 "record": "recordings/match-{round}.qvr",
                 "bots": [{"name": "hunter", "team": 1, "run": [sys.executable, str(examples / "hunter.py")]},
                          {"name": "spinner", "team": 2, "run": [sys.executable, str(examples / "spinner.py")]},
                          {"name": "crasher", "team": 3, "run": ["sh", "-c", "exit 3"]},
                          {"name": "ghost", "team": 4, "run": ["sleep", "60"]}]}
        (Path(self.folder) / "recordings").mkdir()
        done = run_match(self.folder, match)
        self.assertEqual(done.returncode, 0, done.stderr)
        for heading in ("round 1 (", "round 2 (", "total"):
            self.assertIn(heading, done.stdout)
        self.assertIn("crashed (exit status 3)", done.stdout)

        results = json.loads((Path(self.folder) / "match.results.json").read_text())
        self.assertEqual([r["round"] for r in results["rounds"]], [1, 2])
        for bots in [r["bots"] for r in results["rounds"]] + [results["total"]]:
            self.assertEqual([b["name"] for b in bots], ["hunter", "spinner", "crasher", "ghost"])
            for b in bots:
                self.assertLessEqual(ROUND_FIELDS, set(b), b)
            self.assertEqual([b["team"] for b in bots], [1, 2, 3, 4])
        for r in results["rounds"]:
            # A round ends at its ticks or when one team is left; a bot whose
            # turtle was shot down may have ended by itself.
            self.assertLessEqual(r["ticks"], 1500)
            status = {b["name"]: b["status"] for b in r["bots"]}
            self.assertIn(status.pop("hunter"), ("ok", "exited"), r)
            self.assertIn(status.pop("spinner"), ("ok", "exited"), r)
            self.assertEqual(status, {"crasher": "crashed", "ghost": "never connected"}, r)
            if r["ticks"] < 1500:
                self.assertEqual(sum(b["deaths"] for b in r["bots"]), 1, r)
            fighters = [b for b in r["bots"] if b["name"] in ("hunter", "spinner")]
            # Shots cost, hits pay: the scores moved; ranks follow the scores.
            self.assertTrue(any(b["score"] != 100 for b in fighters), r)
            ranked = sorted(r["bots"], key=lambda b: -b["score"])
            self.assertEqual(ranked[0]["rank"], 1)
        total = {b["name"]: b for b in results["total"]}
        self.assertEqual(total["hunter"]["score"], sum(r["bots"][0]["score"] for r in results["rounds"]))
        self.assertEqual(total["crasher"]["status"], "crashed in rounds 1, 2")
        # The bots were stopped: nothing runs in their working folder.
        self.assertEqual(processes_in(self.folder), [])

        for r in (1, 2):
            recording = Path(self.folder) / "recordings" / f"match-{r}.qvr"
            self.assertTrue(recording.is_file(), recording)
            replay = harness.Program(None, self.folder, ["--replay", str(recording),
                                                         "--web-port", str(REPLAY_WEB_PORT)])
            try:
                replay.wait_for_port(REPLAY_WEB_PORT)
                post("/replay/play", REPLAY_WEB_PORT)
                at = json.loads(get("/replay", REPLAY_WEB_PORT))
                # A frame a tick: every tick of the round is in it.
                self.assertGreaterEqual(at["frames"], results["rounds"][r - 1]["ticks"])
                # Each bot's turtle played on its team of the match (from the
                # frame after the one in which it took its name).
                teams = harness.wait_until(
                    lambda: (lambda seen: seen if seen.get("hunter") and seen.get("spinner") else None)(
                        {t["name"]: t["team"] for t in json.loads(get("/turtle", REPLAY_WEB_PORT))}),
                    what="the bots in the replay, on teams")
                self.assertEqual((teams["hunter"], teams["spinner"]), (1, 2), teams)
            finally:
                replay.stop()

    def test_a_bot_is_credited_by_its_code_and_its_output_goes_to_a_capped_log(self):
        # The impostor asks for the honest bot's name, fires once (a point)
        # and turns; the honest one only turns. Credited by name, the
        # impostor's shot would be the honest bot's and the impostor would
        # never have connected. The chatterbox writes three times its log's
        # limit first.
        impostor = ("import quorvane\n"
                    "t = quorvane.Turtle(home=False)\n"
                    "print('renamed:', t.command('N ' + 'honest'.encode().hex()).line, flush=True)\n"
                    "t.fire()\n"
                    "while True:\n"
                    "    t.left(3)\n")
        turner = ("import quorvane, sys\n"
                  "if sys.argv[1:]: sys.stdout.write('x' * 3500000)\n"
                  "t = quorvane.Turtle(home=False)\n"
                  "while True:\n"
                  "    t.left(3)\n")
        bots = [{"name": "honest", "team": 1, "run": [sys.executable, "-c", turner]},
                {"name": "impostor", "team": 2, "run": [sys.executable, "-c", impostor]},
                {"name": "chatterbox", "team": 3, "run": [sys.executable, "-c", turner, "chatter"]}]
        done = run_match(self.folder, {"mode": "battle", "ticks": 300, "until_one_team": False, "seed": 4,
                                       "bots": bots})
        self.assertEqual(done.returncode, 0, done.stderr)
        results = json.loads((Path(self.folder) / "match.results.json").read_text())
        bots = {b["name"]: b for b in results["rounds"][0]["bots"]}
        self.assertEqual({b["status"] for b in bots.values()}, {"ok"}, bots)
        # A hit would move them by 11 and 30; nothing else can.
        self.assertIn(bots["impostor"]["score"], (99, 110), bots)
        self.assertIn(bots["honest"]["score"], (100, 70), bots)
        self.assertEqual(bots["honest"]["hits"], 0, bots)
        logs = Path(self.folder) / "match.logs"
        self.assertIn("renamed: ERR", (logs / "1-impostor.log").read_text())
        chatter = (logs / "1-chatterbox.log").read_bytes()
        self.assertEqual(len(chatter.split(b"\nquorvane match: this bot's output passed")[0]), 1 << 20)
        self.assertLess(len(chatter), (1 << 20) + 200)
        self.assertLess(len(done.stderr), 20000)   # none of the bots' output
        # What the match ran with, to run it again.
        about = results["match"]
        self.assertEqual((about["seed"], about["lockstep"], about["turn_timeout_ms"]), (4, True, 20))
        self.assertEqual([b["name"] for b in about["bots"]], ["honest", "impostor", "chatterbox"])
        self.assertEqual(len({b["run_sha256"] for b in about["bots"]}), 3)

    def test_a_match_ended_by_sigint_stops_its_bots(self):
        path = Path(self.folder) / "match.json"
        path.write_text(json.dumps({"rounds": 3, "ticks": 100000,
                                    "bots": [{"name": "sleeper", "team": 1, "run": ["sleep", "60"]}]}))
        match = subprocess.Popen([harness.QUORVANE_BIN, "match", str(path)], cwd=self.folder,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            harness.wait_until(lambda: "sleep 60 " in processes_in(self.folder), what="the bot started")
            match.send_signal(signal.SIGINT)
            out, err = match.communicate(timeout=harness.WAIT)
        finally:
            harness.stop_process(match)
        self.assertEqual(match.returncode, 1, err)
        self.assertIn("match: interrupted", err)
        self.assertEqual(out, "")
        self.assertEqual(processes_in(self.folder), [])
        self.assertFalse((Path(self.folder) / "match.results.json").exists())

    def test_a_maze_match_lets_its_bots_in_one_at_a_time(self):
        # Two bots that walk out of the birth cell, then one that fills it, so
        # that the bot after it is refused a turtle, tried again while its
        # time lasts and reported as refused.
        walker = ("import quorvane\n"
                  "t = quorvane.Turtle(home=False)\n"
                  "while True:\n"
                  "    try:\n"
                  "        t.forward(2)\n"
                  "    except quorvane.Refused:\n"
                  "        t.left(30)\n")
        sitter = str(harness.REPO / "tests" / "e2e" / "turtle_programs" / "maze_cell_sitter.py")
        bots = [{"name": f"walker{k}", "team": k, "run": [sys.executable, "-c", walker]} for k in (1, 2)]
        bots += [{"name": "sitter", "team": 3, "run": [sys.executable, sitter]},
                 {"name": "late", "team": 4, "run": [sys.executable, "-c", walker]}]
        match = {"mode": "graphics", "maze": True, "ticks": 1500, "tick_rate": 100, "seed": 3, "bots": bots}
        done = run_match(self.folder, match)
        self.assertEqual(done.returncode, 0, done.stderr)
        status = {b["name"]: (b["status"], b.get("detail", ""))
                  for b in json.loads((Path(self.folder) / "match.results.json").read_text())["rounds"][0]["bots"]}
        for name in ("walker1", "walker2", "sitter"):
            self.assertEqual(status[name][0], "ok", (name, status, done.stderr))
        self.assertEqual(status["late"][0], "refused", status)
        self.assertIn("the field had no room for its turtle", status["late"][1])
        self.assertIn("refused", done.stdout)

    def test_a_match_that_cannot_record_says_so_and_exits_1(self):
        (Path(self.folder) / "r1.qvr").mkdir()  # where the file should go
        cases = [("nofolder/r{round}.qvr", '"record": there is no folder'),
                 ("r{round}.qvr", "round 1 cannot be recorded")]
        for record, message in cases:
            done = run_match(self.folder, {"ticks": 50, "record": record,
                                           "bots": [{"name": "a", "team": 1, "run": ["sleep", "60"]}]}, timeout=30)
            self.assertEqual(done.returncode, 1, done.stderr)
            self.assertIn(message, done.stderr)
            self.assertEqual(done.stdout, "")
            self.assertFalse((Path(self.folder) / "match.results.json").exists())
            self.assertEqual(processes_in(self.folder), [])

    def test_the_bots_end_with_a_match_killed_by_sigkill(self):
        path = Path(self.folder) / "match.json"
        # One bot that never connects and leaves a process of its own behind
        # it, and one that never connects at all.
        path.write_text(json.dumps({"rounds": 3, "ticks": 100000, "bots": [
            {"name": "forker", "team": 1, "run": ["sh", "-c", "sleep 61 & sleep 62"]},
            {"name": "sleeper", "team": 2, "run": ["sleep", "63"]}]}))
        match = subprocess.Popen([harness.QUORVANE_BIN, "match", str(path)], cwd=self.folder,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            harness.wait_until(lambda: {"sleep 61 ", "sleep 62 ", "sleep 63 "} <= set(processes_in(self.folder)),
                               what="the bots started")
            match.kill()
            match.wait(harness.WAIT)
        finally:
            harness.stop_process(match)
        harness.wait_until(lambda: processes_in(self.folder) == [], what="the bots ended with the match")

    def test_a_match_file_that_is_not_valid_is_refused_naming_what(self):
        cases = [({"rounds": 2, "bots": []}, '"bots" must be a list of at least one bot'),
                 ({"rounds": 2, "tick_rate": 5000, "bots": [{"name": "a", "team": 1, "run": ["x"]}]},
                  '"tick_rate" must be a whole number from 1 to 1000'),
                 ({"bots": [{"name": "a", "team": 9, "run": ["x"]}]}, 'bot 1 (a): "team"')]
        for match, message in cases:
            done = run_match(self.folder, match, timeout=30)
            self.assertEqual(done.returncode, 1, done.stderr)
            self.assertIn(message, done.stderr)
            self.assertIn("match.json", done.stderr)
            self.assertEqual(done.stdout, "")
        self.assertFalse((Path(self.folder) / "match.results.json").exists())


if __name__ == "__main__":
    unittest.main()
