"""The example bots of examples/ against the fake server, for what a real
field cannot show cheaply: a turtle whose score has run out in battle mode
can no longer fire, move or turn, and each bot then says so and ends,
without a traceback and without hammering the field."""

import os
import subprocess
import sys
import unittest
from pathlib import Path

from fake_server import FakeServer
from test_client import scripted

REPO = Path(__file__).resolve().parents[3]
SCORELESS_IN_BATTLE = {
    "T E": "0.000000 0.000000 OK @ 1 0",   # facing refused: battle mode
    "Q R": "10.000000 0 OK @ 1 0",          # a turtle ahead, a little to the left
    "Q S": "0 OK @ 1 0",
    "T": "ERR @ 1 0", "F": "ERR @ 1 0", "B": "ERR @ 1 0", "X": "ERR @ 1 0",
}


class ScorelessBots(unittest.TestCase):
    def test_each_bot_leaves_with_a_message_once_its_score_is_0(self):
        for bot in ("hunter", "spinner"):
            with self.subTest(bot=bot):
                server = FakeServer(scripted(dict(SCORELESS_IN_BATTLE)))
                self.addCleanup(server.close)
                env = dict(os.environ, QUORVANE_PORT=str(server.port),
                           PYTHONPATH=str(REPO / "clients" / "python"))
                result = subprocess.run([sys.executable, str(REPO / "examples" / f"{bot}.py")],
                                        env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn("score is 0", result.stdout)
                self.assertIn("the bot leaves", result.stdout)
                refused = [line for line in server.received[0] if line[0] in "TFBX"]
                self.assertLess(len(refused), 5, refused)


if __name__ == "__main__":
    unittest.main()
