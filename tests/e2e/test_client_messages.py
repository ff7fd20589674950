"""What the three client libraries say when the field does not take them or
stops answering, each run as a user runs a program of theirs: a connection
closed at once names its cause (a web port given for the turtle port, a
private field seen from another computer, a field with as many clients as
it takes, a field whose 30 places are taken) and what to do; a field that
stops answering is said to after 10 s, and the client waits on unless a
timeout was set (QUORVANE_TIMEOUT)."""

import os
import shutil
import signal
import subprocess
import sys
import unittest
from pathlib import Path

import harness
from client_programs import compile_c, python_env
from web_client import WEB_PORT

HERE = Path(__file__).resolve().parent
SILENCE_NOTICE = 10.0
CLIENTS = ("python", "js", "c")
WHERE = "Quorvane at 127.0.0.1:2222 closed the connection at once"


def process_state(pid):
    """The state letter of /proc/PID/stat (T: stopped)."""
    return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]


class ClientMessages(harness.QuorvaneTest):
    headless = True

    @classmethod
    def setUpClass(cls):
        cls.c_program = compile_c(HERE / "c_programs" / "connect_and_step.c")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.c_program.parent, True)

    def command(self, client, *args):
        return {"python": [sys.executable, str(HERE / "python_programs" / "connect_and_step.py")],
                "js": ["node", str(HERE / "js_programs" / "connect_and_step.mjs")],
                "c": [str(self.c_program)]}[client] + list(args)

    def start(self, client, *args, **env):
        process = subprocess.Popen(self.command(client, *args), env=dict(python_env(), **env), text=True,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(harness.stop_process, process)
        return process

    def assert_refused(self, expected, **env):
        """Each client is refused, and its stderr holds the expected words."""
        for client in CLIENTS:
            with self.subTest(client):
                out, err = self.start(client, **env).communicate(timeout=60)
                self.assertIn(expected, err)

    def test_a_web_port_given_for_the_turtle_port(self):
        self.program.wait_for_port(WEB_PORT)
        self.assert_refused("127.0.0.1:2280 answers in HTTP: it is a web port (Quorvane's viewer is on 2280), "
                            "not Quorvane's turtle port, which is 2222 unless its --port gives another",
                            QUORVANE_PORT=str(WEB_PORT))

    def test_a_private_field_seen_from_another_computer(self):
        # Connections to this address come from it: another computer, as the field sees it.
        added = subprocess.run(["ip", "addr", "add", "127.0.0.2/32", "dev", "lo"], capture_output=True)
        if added.returncode != 0:
            self.skipTest(f"no second address on lo here: {added.stderr!r}")
        self.assert_refused("Quorvane at 127.0.0.2:2222 closed the connection at once: it takes clients only "
                            "from its own computer (private mode), and its web port did not answer this "
                            "computer either. Ask its operator to switch to public mode",
                            QUORVANE_HOST="127.0.0.2")

    def test_a_field_with_as_many_clients_as_it_takes(self):
        for _ in range(10):
            self.client()
        self.assert_refused(f"{WHERE}: it has as many clients as it takes (10 unless its operator gave "
                            "another number, or fewer from one computer when its operator limits them), or no free place for a new turtle; 10 turtles "
                            "are on its field. Try again when a client has left")

    def test_a_field_whose_thirty_places_are_taken(self):
        for _ in range(3):
            launcher = self.client()
            for _ in range(9):
                self.assertTrue(launcher.command("D").ok)
        self.assert_refused(f"{WHERE}: its field is full, all 30 turtle places are taken by turtles, robots, "
                            "drones and obstacles. Try again when some have gone")

    def test_a_field_that_stops_answering_is_said_after_ten_seconds(self):
        waiting = {client: self.start(client, "step") for client in CLIENTS}
        giving_up = {client: self.start(client, "step", QUORVANE_TIMEOUT="1") for client in CLIENTS}
        for process in [*waiting.values(), *giving_up.values()]:
            self.assertEqual(process.stdout.readline(), "ready\n")
        self.program.process.send_signal(signal.SIGSTOP)
        self.addCleanup(self.program.process.send_signal, signal.SIGCONT)
        harness.wait_until(lambda: process_state(self.program.process.pid) == "T", what="the field stopped")
        for process in [*waiting.values(), *giving_up.values()]:
            process.stdin.write("go\n")
            process.stdin.flush()
        for client, process in giving_up.items():
            with self.subTest(client, timeout="1"):
                out, err = process.communicate(timeout=SILENCE_NOTICE)
                self.assertEqual(process.returncode, 4, (out, err))
                self.assertIn("no reply from Quorvane at 127.0.0.1:2222 within 1 s", err)
        notice = (f"no reply from Quorvane at 127.0.0.1:2222 for 10 s: the server has stopped or is frozen; "
                  "still waiting")
        for client, process in waiting.items():
            with self.subTest(client):
                line = harness.wait_until(process.stderr.readline, timeout=SILENCE_NOTICE + 5,
                                          what=f"the {client} client's notice")
                self.assertIn(notice, line)
                self.assertIsNone(process.poll())
        self.program.process.send_signal(signal.SIGCONT)
        for client, process in waiting.items():
            with self.subTest(client, resumed=True):
                out, err = process.communicate(timeout=harness.WAIT)
                self.assertEqual((process.returncode, out), (0, "done\n"), err)


if __name__ == "__main__":
    unittest.main()
