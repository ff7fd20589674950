"""The teacher in charge of a headless field: `quorvane ctl` over the control
socket, and the teacher page /teach with its token, as the students see the
outcome (their connections, the turtles on the field, the announcement)."""

import json
import os
import re
import stat
import subprocess
import unittest

import harness
import web_client
from test_web_browser import browser_tools

TOKEN = "teacher-7f3k-92mq-xw4p"
NOBODY = 65534


def post_teach(line, token=None, forwarded_for=None):
    """(status, reply) of one command POSTed to /teach."""
    body = line.encode()
    headers = [f"Content-Length: {len(body)}", "Content-Type: text/plain"]
    if token is not None:
        headers.append(f"Authorization: Bearer {token}")
    if forwarded_for:
        headers.append(f"X-Forwarded-For: {forwarded_for}")
    connection = web_client.HttpConnection()
    try:
        connection.send("POST /teach HTTP/1.1\r\n" + "".join(h + "\r\n" for h in headers) + "\r\n" + line)
        head, reply = connection.response()
    finally:
        connection.close()
    return int(head.split()[1]), json.loads(reply)


class ControlSocket(harness.QuorvaneTest):
    headless = True
    program_args = ["--locked"]

    def list_field(self):
        shown = self.program.ctl("--json", "list")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        return json.loads(shown.stdout)

    def test_on_a_locked_field_the_teacher_erases_zombies_and_kicks(self):
        alice = self.client()
        self.assertTrue(alice.command("N 616c696365").ok)
        leaver = self.client()
        leaver.close()
        self.program.wait_for_line("closing connection from")
        self.assertFalse(alice.command("C A").ok)  # a student cannot
        field = self.list_field()
        self.assertTrue(field["locked"])
        self.assertEqual([c["name"] for c in field["clients"]], ["alice"])
        self.assertEqual(len(field["zombies"]), 1)
        erased = self.program.ctl("erase-zombies")
        self.assertEqual((erased.returncode, erased.stdout), (0, "erased 1 zombies\n"))
        self.assertEqual(alice.command("Q N").text, "1")

        bob = self.client()
        alice_slot = self.list_field()["clients"][0]["slot"]
        table = self.program.ctl("list").stdout
        self.assertRegex(table, r"\n\s+%d\s+\d+\s+alice\s+127\.0\.0\.1:\d+" % alice_slot)
        kicked = self.program.ctl("kick", "alice")
        self.assertEqual((kicked.returncode, kicked.stdout), (0, "kicked alice\n"))
        alice.wait_closed()
        self.assertEqual(bob.command("Q N").text, "1")  # alice's turtle is gone too
        # Her slot is free for the next student.
        carol = self.client()
        self.assertIn(alice_slot, [c["slot"] for c in self.list_field()["clients"]])
        self.assertEqual(carol.command("Q N").text, "2")
        self.assertRegex(self.program.wait_for_line("teacher: kick alice"),
                         r"teacher: kick alice \(asked by uid \d+ pid \d+ on the control socket\)")
        missing = self.program.ctl("kick", "nobody-here")
        self.assertEqual(missing.returncode, 1)
        self.assertIn("no turtle named nobody-here", missing.stderr)

    def test_say_capture_and_stop(self):
        student = self.client()
        self.program.wait_for_port(web_client.WEB_PORT)
        said = self.program.ctl("say", "Hand in by 10:30, please")
        self.assertEqual(said.returncode, 0, said.stderr)
        self.assertEqual(json.loads(web_client.get("/say")), {"text": "Hand in by 10:30, please"})
        picture = os.path.join(self.home, "field.bmp")
        captured = self.program.ctl("capture", picture)
        self.assertEqual(captured.returncode, 0, captured.stderr)
        with open(picture, "rb") as f:
            frame = harness.Image.from_bmp(f.read())
        # The announcement's yellow letters along the north edge, nothing like them below.
        yellow = lambda y: sum(1 for x in range(512) if (lambda r, g, b: r > 200 and g > 180 and b < 120)(
            *frame.pixel(x, y)))
        self.assertGreater(sum(yellow(y) for y in range(0, 30)), 50)
        self.assertEqual(sum(yellow(y) for y in range(60, 512)), 0)
        stopped = self.program.ctl("stop")
        self.assertEqual(stopped.returncode, 0, stopped.stderr)
        self.assertEqual(self.program.wait_exit(), 0)
        self.program.wait_for_line("ending on SIGTERM")
        student.wait_closed()

    def test_the_control_socket_refuses_another_user(self):
        if os.getuid() != 0:
            raise unittest.SkipTest("needs root, to run the client as another user")
        student = self.client()
        runtime = os.path.join(self.home, "run")
        socket_path = os.path.join(runtime, "quorvane", f"{harness.TURTLE_PORT}.sock")
        self.assertEqual(stat.S_IMODE(os.stat(socket_path).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(socket_path)).st_mode), 0o700)
        refused = self.program.ctl("kick", "0", user=NOBODY)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("Permission denied", refused.stderr)
        # Even with the file's mode opened wide, the program asks the kernel who is at the other end.
        for path in (self.home, runtime, os.path.dirname(socket_path)):
            os.chmod(path, 0o755)
        os.chmod(socket_path, 0o666)
        refused = self.program.ctl("kick", "0", user=NOBODY)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("belongs to another user", refused.stderr)
        self.program.wait_for_line(f"control_socket(): refused uid {NOBODY}")
        self.assertEqual(student.command("Q A").text, "1")  # nothing was done
        self.assertEqual(self.program.count_lines("teacher: kick"), 0)


class ControlSocketWithTheWindow(harness.QuorvaneTest):
    """The same control socket beside the window: its frames take the capture."""
    headless = False

    def test_say_and_capture_in_the_window(self):
        self.assertEqual(self.program.ctl("say", "Look up").returncode, 0)
        picture = os.path.join(self.home, "window.bmp")
        captured = self.program.ctl("capture", picture)
        self.assertEqual(captured.returncode, 0, captured.stderr)
        with open(picture, "rb") as f:
            frame = harness.Image.from_bmp(f.read())
        top = [frame.pixel(x, y) for x in range(100) for y in range(30)]
        self.assertTrue(any(r > 200 and g > 180 and b < 120 for r, g, b in top))


class TeacherPage(harness.QuorvaneTest):
    headless = True
    start_program_in_setup = False

    def start_with_token(self):
        token_file = os.path.join(self.home, "token")
        with open(token_file, "w") as f:
            f.write(TOKEN + "\n")
        return self.start_program(args=["--teacher-token-file", token_file])

    def test_a_wrong_token_gets_403_and_then_its_address_is_refused(self):
        program = self.start_with_token()
        program.wait_for_port(web_client.WEB_PORT)
        student = self.client()
        self.assertEqual(post_teach("list")[0], 403)  # no token at all
        status, reply = post_teach("list", "not-it")
        self.assertEqual((status, reply), (403, {"ok": False, "token_configured": True, "error": "wrong token"}))
        status, reply = post_teach("list", TOKEN)
        self.assertEqual(status, 200)
        self.assertEqual(len(reply["clients"]), 1)
        # Past five wrong tokens from one address, even the right one is refused there, not elsewhere.
        for k in range(5):
            self.assertEqual(post_teach("kick 0", f"guess-{k}", "192.0.2.7")[0], 403)
        self.assertEqual(post_teach("kick 0", TOKEN, "192.0.2.7")[0], 403)
        self.assertEqual(student.command("Q A").text, "1")
        status, reply = post_teach("say hello", TOKEN, "192.0.2.8")
        self.assertEqual((status, reply["ok"]), (200, True))
        # The log is written by a thread of its own: wait for the lines, then read them all.
        program.wait_for_line("teach: wrong teacher token from 192.0.2.7")
        program.wait_for_line("teacher: say hello (asked by 192.0.2.8 on the teacher page)")
        log = "\n".join(program.lines())
        for secret in (TOKEN, "guess-", "not-it"):
            self.assertNotIn(secret, log)

    def test_without_a_token_the_page_says_how_to_set_one(self):
        self.start_program().wait_for_port(web_client.WEB_PORT)
        self.assertIn(b"the teacher's page", web_client.get("/teach"))
        status, reply = post_teach("list", "anything")
        self.assertEqual((status, reply["token_configured"]), (403, False))
        self.assertIn("--teacher-token-file", reply["error"])

    def test_the_page_in_chromium_lists_and_kicks_a_student(self):
        script = browser_tools().parent / "open_teach.js"
        program = self.start_with_token()
        program.wait_for_port(web_client.WEB_PORT)
        alice, bob = self.client(), self.client()
        alice.command("N 616c696365")
        ran = subprocess.run(["node", str(script), f"http://127.0.0.1:{web_client.WEB_PORT}/teach", TOKEN, "alice"],
                             capture_output=True, text=True, timeout=120)
        self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)
        seen = json.loads(ran.stdout)
        self.assertEqual(seen["errors"], [])
        self.assertEqual(seen["wrong"], "wrong token")
        self.assertTrue(seen["hiddenAfterWrong"])
        self.assertIn("alice", seen["listed"])
        self.assertRegex(seen["kicked"], r"^kicked client \d+ \(alice\)$")
        self.assertFalse([url for url in seen["asked"] if TOKEN in url])
        alice.wait_closed()
        self.assertEqual(bob.command("Q N").text, "1")


class ClassPreset(harness.QuorvaneTest):
    """--class alone: what it says at start-up is what the teacher hands out and uses."""
    headless = True
    program_args = ["--class"]

    def test_the_made_up_code_and_token_work_and_the_token_is_not_logged(self):
        self.program.wait_for_line("class: locked, unique names, 3 launches a client, zombies erased after 120 s")
        code = re.search(r"class code: (\S+) ", self.program.wait_for_line("class code: ")).group(1)
        student = self.connect()
        self.assertTrue(student.command("A " + code).ok)
        self.assertFalse(student.command("! -").ok)  # locked
        token = self.program.ctl("token")
        self.assertEqual(token.returncode, 0, token.stderr)
        token = token.stdout.strip()
        self.assertRegex(token, r"^[a-z2-9]{4}(-[a-z2-9]{4}){5}$")
        self.program.wait_for_port(web_client.WEB_PORT)
        status, reply = post_teach("list", token)
        self.assertEqual((status, len(reply["clients"])), (200, 1))
        self.program.wait_for_line("teacher token: made up (not logged)")
        self.assertNotIn(token, "\n".join(self.program.lines()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
