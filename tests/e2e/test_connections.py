"""Connections: the log lines, the client limit, private mode, zombies, and
the operator's keys that end turtles and connections."""

import json
import re
import socket
import subprocess
import threading
import time
import unittest

import harness
import web_client


class MoreClients(harness.QuorvaneTest):
    program_args = ("--max-clients", "13")

    def test_max_clients_takes_that_many_and_closes_the_next(self):
        clients = [self.client() for _ in range(13)]
        one_more = self.connect()
        self.assertEqual(one_more.wait_closed(), b"")
        self.program.wait_for_line("accept_connection(): reaches MAX_CLIENT")
        for client in clients:
            self.assertEqual(client.command("Q N").text, "13")


class Connections(harness.QuorvaneTest):
    def test_connecting_and_closing_are_logged(self):
        client = self.client()
        self.program.wait_for_line(f"handling client from 127.0.0.1 {client.port}")
        client.close()
        self.assertEqual(self.program.wait_for_line(f"closing connection from 127.0.0.1 {client.port}"),
                         f"closing connection from 127.0.0.1 {client.port}")

    def test_eleventh_client_is_closed_and_the_ten_stay(self):
        ten = [self.client() for _ in range(10)]
        eleventh = self.connect()
        self.assertEqual(eleventh.wait_closed(), b"")
        self.program.wait_for_line("accept_connection(): reaches MAX_CLIENT")
        self.assertEqual(self.program.count_lines("handling client"), 10)
        for client in ten:
            self.assertEqual(client.command("Q N").text, "10")

    def test_full_turtle_table_closes_a_newcomer_and_says_so(self):
        owner = self.client()

        def filled():
            # Robots take the other 29 slots; a spawn may find no free place, so try again.
            owner.command("R")
            return owner.command("Q N").text == "30"

        harness.wait_until(filled, what="a full turtle table")
        self.assertFalse(owner.command("R").ok)
        self.assertFalse(owner.command("D").ok)
        newcomer = self.connect()
        self.assertEqual(newcomer.wait_closed(), b"")
        self.program.wait_for_line(f"accept_connection(): no turtle can be born for 127.0.0.1 {newcomer.port}")
        for line in ("handling client from", "closing connection from"):
            self.assertEqual(self.program.count_lines(f"{line} 127.0.0.1 {newcomer.port}"), 0)
        self.assertTrue(owner.command("Q A").ok)

    def test_a_batch_runs_whole_when_its_client_leaves_at_once(self):
        # The replies of a client that has closed find the connection broken;
        # the commands received before it left must all run all the same,
        # also a batch longer than one pass's share of 64 commands and than
        # one receive, whose later parts are read after the reset.
        for leaving, name, place, turns in (("close", "aa", 50, 0), ("half close", "bb", -50, 0),
                                            ("close", "cc", 100, 596)):
            with self.subTest(leaving=leaving, turns=turns):
                client = self.connect()
                self.program.wait_for_line(f"handling client from 127.0.0.1 {client.port}")
                hex_name = name.encode().hex()
                client.send(f"N {hex_name};T E;J {place} {place};J {place + 10} {place + 10};"
                            f"I 2;{'T L 1;' * turns}J {place + 20} {place + 20}\n")
                if leaving == "close":
                    client.close()
                else:
                    client.sock.shutdown(socket.SHUT_WR)
                    self.assertEqual(client.wait_closed().count(b"OK @ "), 6 + turns)
                self.program.wait_for_line(f"closing connection from 127.0.0.1 {client.port}")
                turtle = next(t for t in json.loads(web_client.get("/turtle")) if t["name"] == name)
                self.assertEqual((turtle["x"], turtle["y"], turtle["team"], turtle["head"]),
                                 (place + 20, place + 20, 2, turns % 360))

    def test_the_readme_piped_nc_example(self):
        readme = (harness.REPO / "README.md").read_text()
        example = re.search(r"^printf .*\| nc .*$", readme, re.M).group(0)
        # It ends by itself, the turtle's move answered.
        done = subprocess.run(["sh", "-c", example], capture_output=True, text=True,
                              timeout=harness.WAIT)
        self.assertRegex(done.stdout, r"^OK @ \d+ 0\n$")

    def test_a_burst_of_connections_is_not_dropped_by_the_kernel(self):
        # Every port lets the kernel keep 128 connections waiting for accept.
        self.program.wait_for_port(web_client.SCRIPT_PORT)
        listeners = subprocess.run(["ss", "-Hltn"], capture_output=True, text=True, check=True).stdout
        backlogs = {int(f[3].rsplit(":", 1)[1]): int(f[2]) for f in map(str.split, listeners.splitlines())}
        self.assertEqual({port: backlogs.get(port) for port in (2222, 2280, 2281)},
                         {2222: 128, 2280: 128, 2281: 128})
        # So a burst that big gets through at once, however busy the server is
        # (a connection the kernel had no room for is retried a second later).
        burst, slowest = [], 0.0
        try:
            for _ in range(128):
                s = socket.socket()
                burst.append(s)
                started = time.monotonic()
                s.connect(("127.0.0.1", harness.TURTLE_PORT))
                slowest = max(slowest, time.monotonic() - started)
        finally:
            for s in burst:
                s.close()
        self.assertLess(slowest, 0.5)

    def test_private_mode_refuses_another_computer(self):
        stranger = self.connect(source="127.0.0.2")
        self.assertEqual(stranger.wait_closed(), b"")
        self.program.wait_for_line(f"accept_connection(): reject connection from 127.0.0.2 {stranger.port}")
        self.assertEqual(self.program.count_lines("handling client"), 0)

    def zombie_erased_by_key(self, key):
        leaver = self.client()
        self.assertTrue(leaver.command("C H").ok)  # to the origin
        leaver.close()
        self.program.wait_for_line(f"closing connection from 127.0.0.1 {leaver.port}")
        other = self.client()
        self.assertEqual(other.command("Q N").text, "2")
        self.assertTrue(other.command("J -60 0").ok)
        self.assertTrue(other.command("T E").ok)
        self.assertRegex(other.command("F 30").line, r"^OK @ \d+ 0$")
        # the zombie at the origin is in the way
        self.assertRegex(other.command("F 20").line, r"^ERR @ \d+ 2$")
        self.program.key(key)
        harness.wait_until(lambda: other.command("Q N").text == "1", what="the zombie erased")
        self.assertRegex(other.command("F 20").line, r"^OK @ \d+ 0$")

    def test_client_that_leaves_is_a_zombie_until_z(self):
        self.zombie_erased_by_key("z")

    def test_key_Z_erases_zombies_too(self):
        self.zombie_erased_by_key("Z")

    def test_key_K_ends_every_connection(self):
        clients = [self.client() for _ in range(3)]
        self.program.key("k")  # only the capital kills
        self.assertEqual(clients[0].command("Q N").text, "3")
        self.program.key("K")
        for client in clients:
            client.wait_closed()
            self.program.wait_for_line(f"closing connection from 127.0.0.1 {client.port}")
        self.assertEqual(self.client().command("Q N").text, "1")

    def test_client_that_never_reads_cannot_freeze_the_others(self):
        stalled = socket.socket()
        self.addCleanup(stalled.close)
        stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        stalled.connect(("127.0.0.1", harness.TURTLE_PORT))
        stalled_port = stalled.getsockname()[1]
        self.program.wait_for_line(f"handling client from 127.0.0.1 {stalled_port}")
        other = self.client()
        stop = threading.Event()

        def flood():
            # Queries are answered at once, so their replies pile up unread.
            burst = b"Q P\n" * 4096
            stalled.settimeout(0.5)
            while not stop.is_set():
                try:
                    stalled.sendall(burst)
                except socket.timeout:
                    continue
                except OSError:
                    return

        sender = threading.Thread(target=flood, daemon=True)
        sender.start()
        self.addCleanup(sender.join, harness.WAIT)
        self.addCleanup(stop.set)
        closed = f"closing connection from 127.0.0.1 {stalled_port}"
        deadline = time.monotonic() + 3 * harness.WAIT
        worst = 0.0
        while not self.program.count_lines(closed):
            sent = time.monotonic()
            self.assertTrue(other.command("Q A").ok)
            worst = max(worst, time.monotonic() - sent)
            self.assertLess(time.monotonic(), deadline, "the stalled client was never closed")
        stop.set()
        # A server that waits for a stalled client's sends keeps the others
        # waiting as long as it allows them (1.5 s); on a calm machine a round
        # trip takes a few milliseconds, and half a second leaves room for a
        # loaded one.
        self.assertLess(worst, 0.5)
        self.assertEqual(other.command("Q N").text, "2")  # it left a zombie
        self.assertRegex(other.command(".").line, r"^OK @ \d+ 0$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
