"""The Node.js client library against the real program: its drawing lands on
the floor, refusals name their reason, and the end of a connection is told."""

import json
import subprocess
import unittest

import harness
from field_view import round_dot_misses, wait_view

PROGRAMS = harness.REPO / "tests" / "e2e" / "js_programs"
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)


class NodeClient(harness.QuorvaneTest):
    def test_a_square_and_a_dot_land_and_refusals_name_their_reason(self):
        result = subprocess.run(["node", str(PROGRAMS / "draw_and_refuse.mjs")],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads(result.stdout)
        self.assertEqual(report["start"], [0, 0])
        self.assertEqual(report["reasons"], ["turtle", "turtle", "turtle"])
        self.assertEqual(report["end"], [-100, 0])
        sides = [(50, 0), (100, 50), (50, 100), (0, 50)]
        view = wait_view(self.program, lambda v: all(v.field(x - 0.5, y - 0.5) == BLUE
                                                     for x, y in sides)
                         and not round_dot_misses(v, (150, -100), 20, YELLOW),
                         "the blue square and the round yellow dot")
        self.assertEqual(view.field(50, 50), (0, 0, 0))

    def test_the_operator_ending_every_turtle_rejects_with_disconnected(self):
        node = subprocess.Popen(["node", str(PROGRAMS / "until_ended.mjs")],
                                stdout=subprocess.PIPE, text=True)
        self.addCleanup(harness.stop_process, node)
        self.assertEqual(node.stdout.readline().strip(), "ready")
        self.program.key("K")
        self.assertEqual(node.stdout.readline().strip(), "Disconnected ended")
        self.assertEqual(node.wait(harness.WAIT), 0)


if __name__ == "__main__":
    unittest.main()
