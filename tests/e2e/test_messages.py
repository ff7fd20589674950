"""What the program says when something stands in its way, each line naming
the cause and what to do: a window without a display, a port another
program holds, a capture without a desktop folder; and a replay in the
window, which takes no web port unless asked, so that it stands beside a
live field without a word."""

import os
import signal
import subprocess
import time
import unittest
from pathlib import Path

import harness
from test_replay import record_a_walk
from web_client import SCRIPT_PORT, WEB_PORT

PORTS = {"--port": harness.TURTLE_PORT, "--web-port": WEB_PORT, "--script-port": SCRIPT_PORT}
OTHER_PORTS = {"--port": 2300, "--web-port": 2380, "--script-port": 2381}


def moved_except(option):
    """Options that move every port of the program but the one `option` sets."""
    return [word for other, port in OTHER_PORTS.items() if other != option for word in (other, str(port))]


class ProgramMessages(harness.QuorvaneTest):
    headless = True
    start_program_in_setup = False

    def test_a_window_without_a_display_says_to_use_headless(self):
        result = subprocess.run([harness.QUORVANE_BIN], env=harness.program_environment(None, self.home),
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=harness.WAIT)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("quorvane: the window cannot open: failed to open display ''. Without a display "
                      "(no desktop session, a server, SSH) run quorvane --headless", result.stderr)

    def test_a_port_held_by_another_quorvane_names_it_and_the_option_that_moves_ours(self):
        first = self.start_program()
        for port in (WEB_PORT, SCRIPT_PORT):
            first.wait_for_port(port)
        for option, port in PORTS.items():
            with self.subTest(option):
                second = self.start_program(wait_port=False, args=moved_except(option))
                self.assertEqual(second.wait_exit(), 1)
                line = second.wait_for_line(f"cannot bind to port {port}")
                self.assertTrue(line.endswith(
                    f": another Quorvane (pid {first.process.pid}) listens on it; stop that one, "
                    f"or give this one another port with {option}"), line)

    def test_a_port_held_by_another_program_names_that_program(self):
        self.hold_port(harness.TURTLE_PORT)
        this_program = Path("/proc/self/comm").read_text().strip()
        program = self.start_program(wait_port=False)
        self.assertEqual(program.wait_exit(), 1)
        line = program.wait_for_line("cannot bind to port 2222")
        self.assertTrue(line.endswith(f": {this_program} (pid {os.getpid()}) listens on it; "
                                      "give this one another port with --port"), line)

    def test_a_capture_without_a_desktop_folder_names_the_folder_it_looked_for(self):
        program = self.start_program()
        client = self.client()
        program.process.send_signal(signal.SIGUSR1)
        program.wait_for_line(f"screen_capture(): no folder {self.home}/Desktop, the desktop folder, "
                              "so nothing written; make it, or set XDG_DESKTOP_DIR to a folder")
        self.assertTrue(client.command(".").ok)


class ReplayInTheWindow(harness.QuorvaneTest):
    headless = False
    start_program_in_setup = False

    def test_a_replay_opens_web_ports_only_when_asked(self):
        recording = record_a_walk(self.home)
        # A live field beside it holds the viewer's port.
        self.hold_port(WEB_PORT)
        quiet = self.start_program(wait_port=False, args=["--replay", recording])
        quiet.window()
        time.sleep(0.5)   # the web servers, had they started, listen before the first frame
        self.assertFalse(harness.listening(SCRIPT_PORT))
        self.assertEqual([line for line in quiet.lines() if "cannot bind" in line], [])
        asked = self.start_program(wait_port=False, args=["--replay", recording, "--web-port", "2380"])
        for port in (2380, SCRIPT_PORT):
            asked.wait_for_port(port)


if __name__ == "__main__":
    unittest.main()
