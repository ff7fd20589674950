"""How soon a trail that a client draws shows in a browser: headless Chromium
(tests/browser/open_viewer.js) has the viewer open on the whole field while
a client draws a line of a new colour across it, one line a round; each
round times from the client's last reply to the moment the canvas pixel in
the middle of the line has the line's colour (looked at every 25 ms, and a
look costs a few ms of its own, so the figure is an upper bound). The goal
is half a second."""

import json
import statistics
import subprocess
import threading

from common import WEB_PORT, Field, report_at_most
from test_web_browser import NODE_WAIT, browser_tools, on_screen

ROUNDS = 8
GOAL_MS = 500.0
# A colour and a row of the field for each round, so that no round finds
# the line of an earlier one.
COLOURS = ((1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (0, 1, 1), (1, 0, 1), (1, 1, 1), (1, 0.5, 0))
ROWS = [180 - 50 * k for k in range(ROUNDS)]


def line_steps(k):
    """The client's commands of round k: a line 5 wide across the field, then
    the turtle away from it with the pen up."""
    r, g, b = COLOURS[k]
    y = ROWS[k]
    return ["P U", f"J -150 {y}", f"K {r} {g} {b}", "W 5", "P D", f"J 150 {y}", "P U", "J 230 -230"]


def viewer_steps():
    steps = []
    for k in range(ROUNDS):
        rgb = [round(255 * c) for c in COLOURS[k]]
        steps += [{"ready": True}, {"until": {"at": list(on_screen(0, ROWS[k])), "rgb": rgb}}]
    return steps


def bench_browser_trails():
    field = Field()
    pen = field.client()
    pen.command("J 230 -230")
    node = subprocess.Popen(["node", str(browser_tools()), f"http://127.0.0.1:{WEB_PORT}/",
                             str(field.home) + "/first.png", "1", json.dumps(viewer_steps())],
                            text=True, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    watchdog = threading.Timer(NODE_WAIT + ROUNDS * 10, node.kill)
    watchdog.start()
    try:
        lines, k = [], 0
        for line in node.stdout:
            lines.append(line)
            if json.loads(line) == {"ready": True}:
                for command in line_steps(k):
                    pen.command(command)
                k += 1
                node.stdin.write("go\n")
                node.stdin.flush()
        error = node.stderr.read()
        if node.wait() != 0:
            raise AssertionError(f"open_viewer.js failed: {error}")
    finally:
        watchdog.cancel()
        node.kill()
        node.wait()
        field.close()
    times = json.loads(lines[-1])["steps"][1::2]
    if None in times:
        raise AssertionError(f"a line never showed in the browser (10 s): {times}")
    report_at_most(f"trail drawn to trail in the browser, median of {ROUNDS}", statistics.median(times), "ms",
                   GOAL_MS, "goal ms", 1.0)
    report_at_most(f"trail drawn to trail in the browser, slowest of {ROUNDS}", max(times), "ms",
                   GOAL_MS, "goal ms", 1.0)


BENCHMARKS = [
    ("browser-trails", bench_browser_trails),
]
