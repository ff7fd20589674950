"""A class on one field, as its students see it: one student's launches leave
room for the others, a wrong or missing class code never gets a turtle (in
any of the three client libraries), a name is one student's, and a field
behind nginx keeps its web ports to this computer while it takes turtles
from every other."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest
from pathlib import Path

import harness
import web_client
from client_programs import compile_c, python_env

CODE = "k7m2-p9qx"
JS_CLIENT = harness.REPO / "clients" / "js" / "quorvane.mjs"


def turtles_seen():
    """The turtle slots in use, as the viewer sees them (once the web port,
    which opens after the turtle port, listens)."""
    harness.wait_until(lambda: harness.listening(web_client.WEB_PORT), what="the web port")
    return json.loads(web_client.get("/turtle"))


class LaunchLimit(harness.QuorvaneTest):
    headless = True
    program_args = ["--max-launches", "3", "--zombie-timeout", "0.5"]

    def test_forty_robots_of_one_student_leave_slots_for_the_rest(self):
        flooder = self.client()
        launched = [flooder.command("R").ok for _ in range(40)]
        self.assertEqual(launched.count(True), 3)
        # Every other student of a full class still gets a turtle and is served.
        others = [self.client() for _ in range(9)]
        for other in others:
            self.assertEqual(other.command("Q A").text, "1")
        self.assertEqual(others[0].command("Q N").text, "13")
        # The flooder leaves; once its zombie is erased its robots go with it.
        flooder.close()
        harness.wait_until(lambda: others[0].command("Q N").text == "9", what="the robots gone")


class ClassCode(harness.QuorvaneTest):
    headless = True
    # Public, so that 127.0.0.2 is a computer of its own whose wrong codes
    # bar it alone.
    program_args = ["--class-code", CODE, "--public"]

    def test_a_wrong_or_missing_code_never_gets_a_turtle(self):
        student = self.connect()
        self.assertTrue(student.command("A " + CODE).ok)
        silent = self.connect()
        opened = time.monotonic()
        guesser = self.connect(source="127.0.0.2")
        for line in ("F 10", "Q P", "N 616c696365", "A nope1", "A k7m2-p9qX", "A " + CODE + "x", "A"):
            self.assertFalse(guesser.command(line).ok, line)
        self.assertEqual(student.command("Q N").text, "1")
        self.assertEqual(len(turtles_seen()), 1)
        # The fifth wrong code ends the connection, and that computer is
        # refused for a while, even with the right code; this one is not.
        guesser.send("A nope5\nA " + CODE + "\n")
        self.assertEqual(guesser.wait_closed().decode().count("ERR"), 1)
        again = self.connect(source="127.0.0.2")
        again.send("A " + CODE + "\n")
        self.assertEqual(again.wait_closed(), b"")
        late = self.connect()
        self.assertTrue(late.command("A " + CODE).ok)
        self.assertEqual(student.command("Q N").text, "2")
        # The one that sent nothing is closed after 10 s, never having had a turtle.
        self.assertEqual(silent.wait_closed(timeout=15), b"")
        self.assertGreater(time.monotonic() - opened, 9.5)
        self.assertEqual(student.command("Q N").text, "2")
        self.program.wait_for_line("no class code from 127.0.0.1")
        log = "\n".join(self.program.lines())
        self.assertIn("wrong class code from 127.0.0.2", log)
        self.assertIn("refused for its wrong class codes", log)
        self.assertNotIn("nope", log)
        self.assertNotIn(CODE[:4], log)

    def test_the_client_libraries_send_the_code_from_the_environment(self):
        spectator = self.connect()
        self.assertTrue(spectator.command("A " + CODE).ok)
        folder = Path(tempfile.mkdtemp(prefix="quorvane-class-"))
        self.addCleanup(shutil.rmtree, folder, True)
        (folder / "join.c").write_text(textwrap.dedent("""\
            #include "quorvane_client.h"
            int main(void)
            {
                qv_client *c = qv_connect(NULL, 0);
                printf("%s\\n", c ? "in" : "refused");
                qv_close(c);
                return 0;
            }
            """))
        (folder / "join.mjs").write_text(textwrap.dedent(f"""\
            import {{ Turtle }} from "{JS_CLIENT}";
            try {{ const t = await Turtle.connect(undefined, undefined, {{ home: false }}); console.log("in"); t.close(); }}
            catch (e) {{ console.log(e.reason); }}
            """))
        python = textwrap.dedent("""\
            import quorvane
            try:
                quorvane.Turtle(home=False).close()
                print("in")
            except quorvane.Disconnected as e:
                print(e.reason)
            """)
        programs = {"C": [str(compile_c(folder / "join.c"))], "JS": ["node", str(folder / "join.mjs")],
                    "Python": [sys.executable, "-c", python]}
        for code, expected in ((CODE, ("in", "in", "in")), ("k7m2-0000", ("refused", "class_code", "class_code")),
                               (None, ("refused", "class_code", "class_code"))):
            env = python_env()
            env.pop("QUORVANE_CLASS_CODE", None)
            if code:
                env["QUORVANE_CLASS_CODE"] = code
            for (language, argv), answer in zip(programs.items(), expected):
                ran = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=30)
                self.assertEqual(ran.stdout.strip(), answer, (language, code, ran.stderr))
        # Three students came in with the code; every one of them has left a zombie.
        self.assertEqual(spectator.command("Q N").text, "4")


class UniqueNames(harness.QuorvaneTest):
    headless = True
    program_args = ["--unique-names"]

    def test_a_second_alice_is_refused_and_the_viewer_names_one(self):
        alice, other = self.client(), self.client()
        self.assertTrue(alice.command("N 616c696365").ok)     # alice
        self.assertFalse(other.command("N 414c494345").ok)    # ALICE
        self.assertEqual(sorted(t["name"] for t in turtles_seen()), ["", "alice"])
        env = python_env("Alice")
        ran = subprocess.run([sys.executable, "-c", textwrap.dedent("""\
            import quorvane
            try:
                quorvane.Turtle(home=False)
            except quorvane.Refused as e:
                print(e.reason)
            """)], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(ran.stdout.strip(), "name_taken", ran.stderr)



class OtherComputer:
    """A network namespace of its own joined to the test's by a veth pair: a
    computer at OTHER_ADDRESS that reaches this one at THIS_ADDRESS."""

    THIS_ADDRESS, OTHER_ADDRESS = "10.77.0.1", "10.77.0.2"

    def __init__(self, test):
        self.namespace = subprocess.Popen(["unshare", "-n", "sleep", "600"])
        test.addCleanup(harness.stop_process, self.namespace)
        # unshare runs sleep in the new namespace once it has made it.
        harness.wait_until(lambda: os.readlink(f"/proc/{self.namespace.pid}/ns/net")
                           != os.readlink("/proc/self/ns/net"), what="the other namespace")
        for command in (["ip", "link", "add", "qv-here", "type", "veth", "peer", "name", "qv-there"],
                        ["ip", "addr", "add", self.THIS_ADDRESS + "/24", "dev", "qv-here"],
                        ["ip", "link", "set", "qv-here", "up"],
                        ["ip", "link", "set", "qv-there", "netns", str(self.namespace.pid)]):
            subprocess.run(command, check=True, timeout=harness.WAIT)
        test.addCleanup(subprocess.run, ["ip", "link", "del", "qv-here"])
        for command in (["ip", "addr", "add", self.OTHER_ADDRESS + "/24", "dev", "qv-there"],
                        ["ip", "link", "set", "qv-there", "up"], ["ip", "link", "set", "lo", "up"]):
            self.run(*command, check=True)

    def run(self, *command, check=False):
        return subprocess.run(["nsenter", "-t", str(self.namespace.pid), "-n", *command], check=check,
                              capture_output=True, text=True, timeout=harness.WAIT)

    def reaches(self, port, line=None):
        """What a connection from there to this computer's port gets: the
        reply to line, "open" without one, or "refused"."""
        probe = textwrap.dedent(f"""\
            import socket
            s = socket.create_connection(("{self.THIS_ADDRESS}", {port}), timeout=5)
            if {line!r} is None:
                print("open")
            else:
                s.sendall({line!r}.encode() + b"\\n")
                print(s.makefile().readline().strip())
            """)
        ran = self.run(sys.executable, "-c", probe)
        return ran.stdout.strip() if ran.returncode == 0 else "refused"


class WebBind(harness.QuorvaneTest):
    """A public field whose web ports are bound to this computer only: the
    students' turtles come from anywhere, browsers only through nginx."""
    headless = True
    start_program_in_setup = False

    def test_web_ports_on_127_0_0_1_only_while_the_turtle_port_serves_everyone(self):
        other = OtherComputer(self)
        for args, web_from_there in ((["--public"], "open"), (["--public", "--web-bind", "127.0.0.1"], "refused")):
            program = self.start_program(args=args)
            program.wait_for_port(web_client.WEB_PORT)
            self.assertRegex(other.reaches(harness.TURTLE_PORT, "Q A"), r"^1 OK @ \d+ 0$", args)
            for port in (web_client.WEB_PORT, web_client.SCRIPT_PORT):
                self.assertEqual(other.reaches(port), web_from_there, (args, port))
            self.assertIn(b"webGLStart", web_client.get("/"))  # this computer, as nginx does
            program.stop()


FIRST_PROGRAM = "import quorvane\nt = quorvane.Turtle()\nt.circle(80)\n"  # the README's


class Rerun(harness.QuorvaneTest):
    """A learner runs the same program again on a class's field."""
    headless = True
    program_args = ["--class", "--class-code", CODE, "--public"]

    def test_a_rerun_takes_its_own_zombie_back_and_nobody_else_can(self):
        spectator = self.connect()
        self.assertTrue(spectator.command("A " + CODE).ok)
        env = dict(python_env("alice"), QUORVANE_CLASS_CODE=CODE)
        for run in (1, 2):
            ran = subprocess.run([sys.executable, "-c", FIRST_PROGRAM], env=env, capture_output=True, text=True,
                                 timeout=60)
            self.assertEqual((ran.returncode, ran.stderr), (0, ""), run)
            harness.wait_until(lambda: [z["name"] for z in json.loads(self.program.ctl("--json", "list").stdout)
                                        ["zombies"]] == ["alice"], what=f"alice's zombie after run {run}")
            self.assertEqual(spectator.command("Q N").text, "2")  # the spectator and one alice
        self.program.wait_for_line("rejoin(): 127.0.0.1")
        alice = [t for t in turtles_seen() if t["name"] == "alice"]
        self.assertEqual(len(alice), 1)
        # From another computer the name is someone else's: refused, and alice's zombie stays hers.
        impostor = self.connect(source="127.0.0.2")
        self.assertTrue(impostor.command("A " + CODE).ok)
        self.assertFalse(impostor.command("N 616c696365").ok)
        self.assertEqual([t["name"] for t in turtles_seen()].count("alice"), 1)
        self.assertEqual(spectator.command("Q N").text, "3")


if __name__ == "__main__":
    unittest.main(verbosity=2)
