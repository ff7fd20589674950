"""Limits and abuse: what an attacker cannot take away from the others. Each
test runs the attack against the real program and measures what an honest
client or browser gets meanwhile: whether it gets in, its round trips, the
status of its answers."""

import os
import resource
import select
import shutil
import signal
import socket
import subprocess
import threading
import time
import unittest

import json

import harness
import web_client


class Attackers:
    """Threads that each hold a turtle connection from `source` and never read
    it, sending a flood of queries whose replies pile up unread until the
    server closes the connection; then they connect again at once."""

    def __init__(self, test, count, source):
        self.stop = threading.Event()
        self.connections = 0
        self.threads = [threading.Thread(target=self._attack, args=(source,), daemon=True) for _ in range(count)]
        for thread in self.threads:
            thread.start()
        test.addCleanup(self.end)

    def _attack(self, source):
        burst = b"Q P\n" * 4096
        while not self.stop.is_set():
            with socket.socket() as s:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                s.bind((source, 0))
                s.settimeout(0.5)
                try:
                    s.connect(("127.0.0.1", harness.TURTLE_PORT))
                    self.connections += 1
                    while not self.stop.is_set():
                        try:
                            s.sendall(burst)
                        except socket.timeout:
                            continue
                except OSError:
                    continue  # closed or refused: again, at once

    def end(self):
        self.stop.set()
        for thread in self.threads:
            thread.join(harness.WAIT)


class TurtlePort(harness.QuorvaneTest):
    headless = True  # nothing here looks at pixels

    def round_trip(self, client):
        started = time.monotonic()
        self.assertTrue(client.command("Q A").ok)
        return time.monotonic() - started

    def probe(self):
        """nc -z: connects and closes at once; the server's last line on it."""
        with socket.create_connection(("127.0.0.1", harness.TURTLE_PORT)) as cycle:
            port = cycle.getsockname()[1]
        # Closed as it left, or refused: the server is done with it.
        return harness.wait_until(lambda: next((line for line in self.program.lines()
                                                if line.endswith(f" 127.0.0.1 {port}")
                                                and not line.startswith("handling")), None),
                                  what=f"the probe from {port} seen")

    def test_connect_and_close_cycles_never_close_the_field(self):
        honest = self.client()
        worst = 0.0
        # nc -z, forty times: each connection gets a turtle and leaves it as a
        # zombie, more of them than the table has slots.
        for probe in range(40):
            self.assertNotIn("no turtle", self.probe(), f"probe {probe + 1} of 40 was refused")
            worst = max(worst, self.round_trip(honest))
        self.assertEqual(honest.command("Q N").text, "30")  # the table is full, of zombies bar one
        newcomer = self.client()  # got its turtle: its first reply came back
        self.assertEqual(newcomer.command("Q N").text, "30")
        self.program.wait_for_line(f"is erased to make room for 127.0.0.1 {newcomer.port}")
        self.assertLess(worst, 0.5)

    def test_a_zombie_in_the_maze_birth_cell_gives_way(self):
        # In maze mode every client is born in one cell: one probe's zombie there
        # would keep every later client out, though the table has room.
        self.assertEqual(self.program.ctl("maze", "on").returncode, 0)
        for probe in range(3):
            self.assertNotIn("no turtle", self.probe(), f"probe {probe + 1} of 3 was refused")
        newcomer = self.client()
        self.assertEqual(newcomer.command("Q A").text, "1")
        self.program.wait_for_line(f"is erased to make room for 127.0.0.1 {newcomer.port}")



class ClientsPerAddress(harness.QuorvaneTest):
    headless = True
    program_args = ("--public", "--max-clients-per-address", "3")

    def test_a_machine_that_keeps_reconnecting_cannot_keep_the_others_out(self):
        honest = self.client()
        attackers = Attackers(self, 12, "127.0.0.2")
        harness.wait_until(lambda: attackers.connections > 20, what="the attack under way")
        got_in, worst = 0, 0.0
        for _ in range(80):
            started = time.monotonic()
            self.assertTrue(honest.command("Q A").ok)
            worst = max(worst, time.monotonic() - started)
            newcomer = harness.TurtleClient()
            try:
                got_in += newcomer.command(".", timeout=2).ok
            except (AssertionError, OSError):
                pass  # refused: closed without a reply
            finally:
                newcomer.close()
        self.assertEqual(got_in, 80)
        self.assertLess(worst, 0.5)
        self.program.wait_for_line("accept_connection(): 127.0.0.2 has 3 clients, the most for one address")



class IdleClients(harness.QuorvaneTest):
    headless = True
    program_args = ("--idle-timeout", "1")

    def test_silent_clients_are_closed_after_the_timeout_and_free_their_records(self):
        talker = self.client()
        silent = [self.connect() for _ in range(9)]
        opened = time.monotonic()
        for client in silent:
            self.program.wait_for_line(f"handling client from 127.0.0.1 {client.port}")
        self.assertEqual(self.connect().wait_closed(), b"")  # all ten records are taken
        while time.monotonic() - opened < 0.8:
            self.assertTrue(talker.command("Q A").ok)
            self.assertFalse(any(self.program.count_lines(f"127.0.0.1 {c.port} sent nothing") for c in silent))
            time.sleep(0.1)
        for client in silent:
            self.assertEqual(client.wait_closed(), b"")
            self.program.wait_for_line(f"close_idle_clients(): 127.0.0.1 {client.port} sent nothing for 1 s")
        self.assertGreaterEqual(time.monotonic() - opened, 1.0)
        newcomer = self.client()
        self.assertEqual(newcomer.command("Q N").text, "11")  # the silent ones' turtles stay, as zombies
        # Kept talking at less than the timeout apart: still served.
        for _ in range(4):
            time.sleep(0.5)
            self.assertTrue(talker.command("Q A").ok)




class Pipelining(harness.QuorvaneTest):
    """Browsers and tools that send several requests at once, or long ones."""

    headless = True

    def setUp(self):
        super().setUp()
        self.program.wait_for_port(web_client.WEB_PORT)

    def http(self):
        connection = web_client.HttpConnection()
        self.addCleanup(connection.close)
        return connection

    def test_every_request_in_one_write_is_answered_in_order(self):
        http = self.http()
        http.send(b"GET /coin HTTP/1.1\r\n\r\nHEAD /turtle HTTP/1.1\r\n\r\nGET /card HTTP/1.1\r\n\r\nGET /co")
        self.assertEqual(http.response()[1], b"[]")
        self.assertTrue(http.response(with_body=False)[0].startswith(b"HTTP/1.1 200 OK\r\n"))
        self.assertEqual(http.response()[1], b"[]")
        http.send(b"in HTTP/1.1\r\n\r\n")  # the rest of the fourth
        self.assertEqual(http.response()[1], b"[]")

    def test_long_urls_are_served_and_longer_ones_told_so(self):
        head, body = self.http().request("GET /" + "x" * 3000 + " HTTP/1.1")
        self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"), head)  # the viewer page
        self.assertIn(b"webGLStart", body)
        for request, status in (("GET /" + "x" * 9000 + " HTTP/1.1\r\n\r\n", b"414 URI Too Long"),
                                ("GET / HTTP/1.1\r\nCookie: " + "c" * 9000 + "\r\n\r\n",
                                 b"431 Request Header Fields Too Large")):
            http = self.http()
            http.send(request)
            self.assertEqual(http.wait_closed(), b"HTTP/1.1 " + status + b"\r\nServer: Quorvane/0.1\r\n"
                             b"Content-Length: 0\r\nConnection: close\r\n\r\n")

    def test_a_pipelined_flood_leaves_other_browsers_their_answers(self):
        stop = threading.Event()
        answered = [0]

        def flood():
            http = web_client.HttpConnection()
            burst = b"GET /turtle HTTP/1.1\r\n\r\n" * 200
            try:
                while not stop.is_set():
                    http.send(burst)
                    for _ in range(200):
                        http.response()
                        answered[0] += 1
            finally:
                http.close()

        flooder = threading.Thread(target=flood, daemon=True)
        flooder.start()
        self.addCleanup(flooder.join, harness.WAIT)
        self.addCleanup(stop.set)
        harness.wait_until(lambda: answered[0] >= 400, what="the flood answered")
        worst = 0.0
        for _ in range(50):
            started = time.monotonic()
            self.assertEqual(web_client.get("/coin"), b"[]")
            worst = max(worst, time.monotonic() - started)
        stop.set()
        self.assertGreater(answered[0], 400)
        self.assertLess(worst, 0.5)



class BrowsersPerAddress(harness.QuorvaneTest):
    """One computer's browsers hold at most 64 of the web places (here 200 in
    all, to keep the test's descriptors few); nginx on this computer is a
    trusted proxy whose requests count by the address they were made from."""

    headless = True
    program_args = ("--public", "--max-browsers", "200")
    CAP = 64

    def setUp(self):
        super().setUp()
        self.program.wait_for_port(web_client.WEB_PORT)

    def status(self, connection, line, headers=()):
        head, _ = connection.request(line, headers, with_body=False)
        return int(head.split()[1])

    def test_one_computer_holding_connections_leaves_room_for_the_others(self):
        held, busy = [], 0
        for _ in range(120):  # kept alive, a HEAD every few seconds, as the attack did
            connection = web_client.HttpConnection(source="127.0.0.2")
            self.addCleanup(connection.close)
            code = self.status(connection, "HEAD /turtle HTTP/1.1")
            if code == 200:
                held.append(connection)
            else:
                busy += 1
                self.assertEqual(code, 503)
        self.assertEqual((len(held), busy), (self.CAP, 120 - self.CAP))
        self.program.wait_for_line("httpd(): 127.0.0.2 has 64 browser connections, the most for one address")
        for source in ("127.0.0.3", None):  # another computer, and this one's
            for _ in range(20):
                connection = web_client.HttpConnection(source=source)
                self.addCleanup(connection.close)
                self.assertEqual(self.status(connection, "GET /coin HTTP/1.1"), 200, source)
        time.sleep(3.5)
        for connection in held:  # the attacker's are still served, all 64
            self.assertEqual(self.status(connection, "HEAD /turtle HTTP/1.1"), 200)

    def test_a_proxys_requests_count_by_the_address_it_forwards(self):
        def statuses(forwarded, source=None):
            codes = []
            for k in range(70):
                connection = web_client.HttpConnection(source=source)
                self.addCleanup(connection.close)
                codes.append(self.status(connection, "GET /coin HTTP/1.1",
                                         [f"X-Forwarded-For: {forwarded(k)}, 127.0.0.1"]))
            return codes

        # Seventy browsers behind nginx are not one.
        self.assertEqual(statuses(lambda k: f"198.51.100.{k + 1}"), [200] * 70)
        # One behind nginx with seventy connections is.
        self.assertEqual(statuses(lambda k: "203.0.113.9"), [200] * self.CAP + [503] * (70 - self.CAP))



class Replays(harness.QuorvaneTest):
    """A recording that changes under its replay, or whose frames are far
    apart: the replay ends, or goes on, and says so; it never sticks."""

    headless = True
    start_program_in_setup = False

    def record(self, seconds, gap=0.0):
        """A recording of robots wandering for `seconds` (every frame moves
        them all, so the file is long), with the field stopped for `gap`
        seconds after it; its path."""
        path = os.path.join(self.home, "field.qvr")
        live = self.start_program(args=["--record", path])
        owner = self.client()
        for _ in range(25):
            owner.command("R")
        time.sleep(seconds)
        if gap:
            live.process.send_signal(signal.SIGSTOP)
            time.sleep(gap)
            live.process.send_signal(signal.SIGCONT)
            time.sleep(1.0)
        live.process.send_signal(signal.SIGTERM)
        self.assertEqual(live.wait_exit(), 0)
        return path

    def replay(self, path):
        """The replay of `path`, played: one that serves browsers waits for play."""
        program = self.start_program(wait_port=False, args=["--replay", path])
        program.wait_for_port(web_client.WEB_PORT)
        web_client.post("/replay/play")
        return program

    @staticmethod
    def where():
        return json.loads(web_client.get("/replay"))

    def test_a_recording_cut_or_overwritten_while_it_plays_ends_its_replay_with_a_line(self):
        path = self.record(7.0)
        self.assertGreater(os.path.getsize(path), 256 * 1024)  # more than the replay reads at once
        for change in ("cut", "overwritten"):
            with self.subTest(change=change):
                shutil.copy(path, path + ".played")
                program = self.replay(path + ".played")
                frames = harness.wait_until(lambda: (lambda w: w if w["frame"] > 5 else None)(self.where()),
                                            what="the replay under way")["frames"]
                with open(path + ".played", "r+b") as f:
                    if change == "cut":
                        f.truncate(64 * 1024)
                    else:
                        f.seek(os.path.getsize(path) // 2)
                        f.write(os.urandom(4096))
                line = program.wait_for_line("changed while it played; the replay ends at frame", timeout=30)
                at = harness.wait_until(lambda: (lambda w: w if w["ended"] else None)(self.where()),
                                        what="the replay's end")
                self.assertLess(at["frame"], frames)
                self.assertEqual(at["frames"], at["frame"])
                self.assertIn(f"ends at frame {at['frame']} of {frames}, the last whole one", line)
                self.assertEqual(program.count_lines("changed while it played"), 1)
                # The last whole frame stays on show for the browsers.
                time.sleep(0.5)
                self.assertEqual(self.where()["frame"], at["frame"])
                self.assertIn(b'"tid":', web_client.get("/turtle"))
                program.stop()

    def test_frames_far_apart_hold_the_replay_not_at_all(self):
        path = self.record(2.0, gap=6.0)
        program = self.replay(path)
        at = harness.wait_until(lambda: (lambda w: w if w["duration"] else None)(self.where()),
                                what="the replay's length")
        # The replay's clock is its frames: the six stopped seconds are no
        # longer than any other frame.
        self.assertAlmostEqual(at["duration"], (at["frames"] - 1) / 100, places=3)
        self.assertLess(at["duration"], 6.0)
        # Where the gap was, the frame's time leaps: see how long it stays on show.
        last = self.where()
        stuck_since = time.monotonic()
        while not last["ended"]:
            time.sleep(0.05)
            now = self.where()
            if now["frame"] != last["frame"]:
                stuck_since = time.monotonic()
            last = now
            self.assertLess(time.monotonic() - stuck_since, 4.0, f"the replay stuck at frame {now['frame']}")
        program.stop()


def limited_memory():
    """For a program that might read a device until memory runs out: it runs
    out at 2 GB instead, and no test machine swaps. A sanitizer's build maps
    terabytes of shadow memory at start, so it goes without the limit."""
    if not any(name in os.environ for name in ("ASAN_OPTIONS", "TSAN_OPTIONS")):
        resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))


class Files(harness.QuorvaneTest):
    """Files that are not what they should be: FIFOs, devices, folders, huge
    files. Each is refused with a message and exit status 1, at once, and
    nothing waits for good where SIGTERM cannot reach it."""

    headless = True
    start_program_in_setup = False

    def special_files(self):
        fifo = os.path.join(self.home, "f")
        os.mkfifo(fifo)
        folder = os.path.join(self.home, "folder")
        os.mkdir(folder)
        return {"fifo": fifo, "device": "/dev/zero", "folder": folder}

    def test_a_replay_of_anything_but_a_regular_file_is_refused_at_once(self):
        for kind, path in self.special_files().items():
            with self.subTest(kind=kind):
                program = self.start_program(wait_port=False, args=["--replay", path])
                self.assertEqual(program.wait_exit(), 1)
                reason = "a folder, not a file" if kind == "folder" else "not a regular file"
                program.wait_for_line(f"quorvane: {path}: {reason}")
                self.assertFalse(harness.listening(2280))

    def test_a_recording_into_a_fifo_needs_a_reader(self):
        fifo = self.special_files()["fifo"]
        program = self.start_program(wait_port=False, args=["--record", fifo])
        started = time.monotonic()
        self.assertEqual(program.wait_exit(), 1)
        self.assertGreaterEqual(time.monotonic() - started, 2.0)
        program.wait_for_line(f"record: cannot record: {fifo}: a pipe that nobody reads")

        # Meanwhile SIGTERM ends it, as always.
        program = self.start_program(wait_port=False, args=["--record", fifo])
        time.sleep(0.5)
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)
        program.wait_for_line("quorvane: ending on SIGTERM")

        # With a reader the recording goes into the pipe, and the field runs.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        program = self.start_program(args=["--record", fifo])
        self.assertTrue(self.client().command("F 10").ok)
        head = harness.wait_until(lambda: os.read(reader, 8) if select_readable(reader) else b"",
                                  what="the recording's first bytes")
        self.assertEqual(head, b"QVRECORD")

    def test_a_match_file_that_is_not_one_is_refused_with_a_message(self):
        cases = self.special_files()
        big = os.path.join(self.home, "big.json")
        with open(big, "w") as f:
            f.write('{"bots": [{"name": "a", "team": 1, "run": ["true"]}]}' + " " * (1 << 20))
        cases["two megabytes"] = big
        messages = {"folder": "cannot be read: a folder, not a file",
                    "two megabytes": "is larger than 1 MB, which no match file needs"}
        for kind, path in cases.items():
            with self.subTest(kind=kind):
                done = subprocess.run([harness.QUORVANE_BIN, "match", path], capture_output=True, text=True,
                                      timeout=harness.WAIT, preexec_fn=limited_memory, cwd=self.home)
                self.assertEqual(done.returncode, 1, done.stderr)
                message = messages.get(kind, "cannot be read: not a regular file (a pipe, a socket or a device)")
                self.assertIn(f"quorvane match: {path}: {message}", done.stderr)


def select_readable(fd):
    return bool(select.select([fd], [], [], 0)[0])


if __name__ == "__main__":
    unittest.main(verbosity=2)
