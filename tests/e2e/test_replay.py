"""Recordings and replays: a field recorded with --record while clients draw
and fight is played back with --replay, without a window, and the replay
passes through every state the live field held still at (the turtle
documents and the floor picture with its trails, byte for byte); a replay
opens no turtle port, says where it stands at /replay and stays on its last
frame; a file that is not a recording of ours is refused."""

import fcntl
import json
import os
import signal
import time
import unittest
from pathlib import Path

import harness
from web_client import WEB_PORT, get, post

F_SETPIPE_SZ = 1031  # fcntl's pipe capacity, not named by Python's module
STILL = 1.0  # seconds the live field is held still at each checkpoint
ARTIFACTS = Path(harness.QUORVANE_BIN).resolve().parent / "artifacts"  # the floors of a failed check


def hex_text(text):
    return "".join(f"{b:02x}" for b in text.encode())


def turtles_without_time():
    """The turtles document with each turtle's tick left out: the live
    document reads the tick as it runs, the replay's the recorded frame's."""
    turtles = json.loads(get("/turtle"))
    for t in turtles:
        t.pop("time")
    return turtles


def record_a_walk(home):
    """The recording, in home, of a headless field on which one turtle takes
    20 steps; its path."""
    recording = os.path.join(home, "field.qvr")
    live = harness.Program(None, home, ["--record", recording])
    try:
        live.wait_for_port()
        client = harness.TurtleClient()
        client.command(".")
        for _ in range(20):
            client.command("F 5")
        client.close()
    finally:
        live.stop()
    return recording


class Replay(harness.QuorvaneTest):
    headless = True
    start_program_in_setup = False

    def setUp(self):
        super().setUp()
        self.recording = os.path.join(self.home, "field.qvr")

    def checkpoint(self, client, checkpoints):
        """Holds the field still, then keeps what it shows."""
        harness.wait_until(lambda: not any(t["firing"] or t["bttf"] or t["ttl"]
                                           for t in json.loads(get("/turtle"))),
                           what="bullets, blasts and deaths over")
        client.command(".")
        time.sleep(STILL)
        checkpoints.append((turtles_without_time(), get("/floor")))

    def record_drawing_and_battle(self):
        self.start_program(args=["--record", self.recording, "--seed", "11"])
        checkpoints = []
        alice = self.client()
        for line in (f"N {hex_text('alice')}", "J -150 -100", "K 1 0.5 0", "W 3", "P D", "F 60", "T L 90",
                     "F 40", f"S {hex_text('here')}", "L S", "T L 45", "F 30", "T L 60", "F 30", "P U",
                     "L B", "K 0 1 1", "W 6", "P D", "F 20", "T R 20", "F 20", "T R 20", "F 20", "P U"):
            alice.command(line)
        self.checkpoint(alice, checkpoints)
        bob = self.client()
        for line in (f"N {hex_text('bob')}", "J -40 0", "L P", "P D", "F 10", "P U"):
            bob.command(line)
        alice.command("J -100 0")
        alice.command("T E")
        alice.command("!")  # battle mode: the battle floor, walls and labels
        self.assertTrue(alice.command("X").ok)
        self.checkpoint(alice, checkpoints)
        self.assertEqual([t["score"] for t in checkpoints[-1][0]], [99 + 11, 70])
        for _ in range(4):  # down to 40, 10, then dead
            harness.wait_until(lambda: not any(t["firing"] or t["bttf"] for t in json.loads(get("/turtle"))),
                               what="the blast over")
            alice.command("X")
        bob.wait_closed()
        self.checkpoint(alice, checkpoints)
        self.assertFalse(checkpoints[-1][0][1]["alive"])
        self.program_under_test.stop()
        self.assertEqual(self.program_under_test.process.returncode, 0)
        # The frames the headless loop draws on while the program ends are not
        # recorded; the end is said once.
        self.program_under_test.wait_for_line(f"record: {self.recording} stopped after")
        self.assertEqual(self.program_under_test.count_lines("stopped after"), 1)
        return checkpoints

    def start_program(self, wait_port=True, args=None):
        self.program_under_test = super().start_program(wait_port, args)
        return self.program_under_test

    def test_a_replay_passes_through_every_state_the_field_held(self):
        checkpoints = self.record_drawing_and_battle()
        replay = self.start_program(wait_port=False, args=["--replay", self.recording])
        replay.wait_for_port(WEB_PORT)
        self.assertFalse(harness.listening(harness.TURTLE_PORT))
        self.assertEqual(replay.lines()[0], "Quorvane: a shared field of turtles, replayed from a recording")
        # Browsers find it paused on its first frame, until one presses play.
        at = json.loads(get("/replay"))
        self.assertEqual((at["frame"], at["paused"]), (1, True), at)
        time.sleep(0.3)
        self.assertEqual(json.loads(get("/replay"))["frame"], 1)
        self.assertFalse(json.loads(post("/replay/play"))["paused"])
        for k, (turtles, floor) in enumerate(checkpoints):
            seen = {"turtles": False, "floor": b""}

            def shown():
                if turtles_without_time() != turtles:
                    return False
                seen["turtles"] = True
                seen["floor"] = get("/floor")
                return seen["floor"] == floor

            try:
                harness.wait_until(shown, timeout=30, step=0.01, what=f"checkpoint {k} in the replay")
            except AssertionError:
                ARTIFACTS.mkdir(parents=True, exist_ok=True)
                (ARTIFACTS / f"replay-checkpoint-{k}-live.png").write_bytes(floor)
                (ARTIFACTS / f"replay-checkpoint-{k}-replayed.png").write_bytes(seen["floor"])
                (ARTIFACTS / "replay-field.qvr").write_bytes(Path(self.recording).read_bytes())
                self.fail(f"checkpoint {k}: the turtles were shown but never with the same floor picture"
                          if seen["turtles"] else f"checkpoint {k}: the turtles were never shown as {turtles}")
        # It stays on its last frame.
        at = harness.wait_until(lambda: (lambda r: r if r["ended"] else None)(json.loads(get("/replay"))),
                                what="the end of the replay")
        self.assertEqual(at["frame"], at["frames"])
        self.assertFalse(at["paused"])
        self.assertEqual(at["speed"], 1)
        time.sleep(0.3)
        self.assertEqual(turtles_without_time(), checkpoints[-1][0])
        self.assertEqual(json.loads(get("/replay"))["frame"], at["frame"])

    def test_a_recording_cut_off_by_a_kill_replays_up_to_its_last_whole_frame(self):
        program = self.start_program(args=["--record", self.recording])
        client = self.client()
        for line in ("P D", "F 50", "T L 90", "F 50"):
            client.command(line)
        time.sleep(0.5)
        live = turtles_without_time()
        os.kill(program.process.pid, signal.SIGKILL)
        program.process.wait(harness.WAIT)
        replay = self.start_program(wait_port=False, args=["--replay", self.recording, "--replay-speed", "4"])
        replay.wait_for_port(WEB_PORT)
        post("/replay/play")
        at = harness.wait_until(lambda: (lambda r: r if r["ended"] else None)(json.loads(get("/replay"))),
                                what="the end of the replay")
        self.assertGreater(at["frames"], 10)
        replay.wait_for_line("cut off or damaged")
        self.assertEqual(turtles_without_time(), live)

    def test_sigterm_ends_a_program_whose_recording_nobody_reads(self):
        fifo = os.path.join(self.home, "stalled.qvr")
        os.mkfifo(fifo)
        held = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)  # open, never read
        self.addCleanup(os.close, held)
        fcntl.fcntl(held, F_SETPIPE_SZ, 4096)
        program = self.start_program(args=["--record", fifo])
        client = self.client()
        deadline = time.monotonic() + harness.WAIT
        while not program.count_lines("the disk is behind") and time.monotonic() < deadline:
            client.command("T L 7")
        program.wait_for_line("the disk is behind", timeout=1)
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)
        program.wait_for_line(f"record: {fifo} takes nothing in time; the recording is given up")
        self.assertEqual(program.count_lines(f"record: {fifo} stopped after"), 1)

    def test_files_that_are_not_recordings_of_ours_are_refused(self):
        cases = {"not-a-recording": b"hello, this is text\n",
                 "empty": b"",
                 "future": b"QVRECORD" + (4).to_bytes(4, "little") + b"\x78\x9c"}  # the version after ours
        for name, content in cases.items():
            path = os.path.join(self.home, name)
            with open(path, "wb") as f:
                f.write(content)
            program = self.start_program(wait_port=False, args=["--replay", path])
            self.assertEqual(program.wait_exit(), 1, name)
            message = "is a Quorvane recording of version 4, which this program cannot read" \
                if name == "future" else "is not a Quorvane recording"
            program.wait_for_line(f"{path} {message}")
        program = self.start_program(wait_port=False, args=["--replay", os.path.join(self.home, "missing.qvr")])
        self.assertEqual(program.wait_exit(), 1)
        program.wait_for_line("No such file or directory")
        program = self.start_program(wait_port=False, args=["--record", "/nonexistent-folder/x.qvr"])
        self.assertEqual(program.wait_exit(), 1)
        program.wait_for_line("record: cannot record: /nonexistent-folder/x.qvr")


class ReplayKeys(harness.QuorvaneTest):
    """In the window the keys steer a replay: space pauses, . shows the next
    frame, ] and [ change the speed, r goes back to the first frame."""

    headless = False
    start_program_in_setup = False

    def test_the_keys_pause_step_speed_up_and_start_again(self):
        recording = record_a_walk(self.home)
        # In the window a replay serves browsers only when asked.
        replay = self.start_program(wait_port=False, args=["--replay", recording, "--web-port", str(WEB_PORT)])
        replay.wait_for_port(WEB_PORT)
        where = lambda: json.loads(get("/replay"))
        # Served to browsers, it waits on its first frame; space plays, and pauses.
        self.assertTrue(where()["paused"])
        replay.key("space")
        harness.wait_until(lambda: not where()["paused"], what="playing")
        replay.key("space")
        paused = harness.wait_until(lambda: (lambda r: r if r["paused"] else None)(where()), what="a pause")
        time.sleep(0.3)
        self.assertEqual(where()["frame"], paused["frame"])
        # A slow display may have played the short recording out before the
        # pause: the steps start from its first frame.
        replay.key("r")
        harness.wait_until(lambda: where()["frame"] == 1, what="the first frame, paused")
        for _ in range(3):
            replay.key("period")
        harness.wait_until(lambda: where()["frame"] == 4, what="three single steps")
        self.assertTrue(where()["paused"])
        for key, speed in (("bracketright", 2), ("bracketright", 4), ("bracketleft", 2)):
            replay.key(key)
            harness.wait_until(lambda: where()["speed"] == speed, what=f"speed {speed}")
        replay.key("r")
        harness.wait_until(lambda: where()["frame"] == 1, what="the first frame again")
        # Not the live field it looks like: its title says so, and its bottom
        # left corner says where it stands, in the line's pale yellow.
        self.assertEqual(replay.title(), f"Replay of {os.path.basename(recording)} - Quorvane")
        left, top, _, height = replay.geometry()
        shot = replay.screenshot()
        corner = {shot.pixel(left + x, top + y) for x in range(4, 200) for y in range(height - 16, height - 2)}
        self.assertIn((255, 255, 153), corner)
        replay.key("space")
        harness.wait_until(lambda: where()["frame"] > 1 and not where()["paused"], what="playing again")


if __name__ == "__main__":
    unittest.main()
