"""Faults from clients, against the real program: thousands of clients that
vanish mid-command, a client that stops reading its replies, lines of 10 KB,
random bytes and non-finite numbers. Each test is bounded in count and time;
all traffic stays on the loopback of the test's own network namespace."""

import math
import os
import random
import socket
import struct
import time
import unittest

import harness
from web_client import get, strict_json

VANISHING = 2000   # connections that leave mid-command
BATCH = 8          # vanishers per batch; their zombies are erased after each


def descriptors(program):
    """What the program's open descriptors are (sockets by inode), sorted:
    a failure then names the ones left over."""
    folder = f"/proc/{program.process.pid}/fd"
    found = []
    for fd in os.listdir(folder):
        try:
            found.append(os.readlink(f"{folder}/{fd}"))
        except FileNotFoundError:  # closed while we looked
            continue
    return sorted(found)


class Faults(harness.QuorvaneTest):
    def test_clients_that_vanish_mid_command(self):
        steady = self.client()
        # The web listeners open their sockets on threads of their own, later
        # than the turtle port under a slow build: count after they have.
        for port in (2280, 2281):
            self.program.wait_for_line(f"httpd: listening for connections on port {port}")
        before = descriptors(self.program)
        rng = random.Random(1)
        pieces = [b"F 1", b"Q P\nF", b"T L 9", b"J 5 5\nQ", b"\x80\x00 N 41", b"O X\nO"]
        for batch in range(VANISHING // BATCH):
            for k in range(BATCH):
                s = socket.socket()
                s.settimeout(harness.WAIT)
                s.connect(("127.0.0.1", harness.TURTLE_PORT))
                if k % 2:
                    # A reset instead of an orderly close.
                    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                if k % 3:
                    s.sendall(rng.choice(pieces))
                s.close()
            steady.command("C A")  # erase the zombies the vanished clients left

        def zombies_erased():
            # The server may see the last batch leave after the erase above.
            steady.command("C A")
            return steady.command("Q N").text == "1"

        harness.wait_until(zombies_erased, what="every zombie erased")
        self.assertEqual(steady.command("Q A").text, "1")
        try:
            harness.wait_until(lambda: len(descriptors(self.program)) == len(before),
                               what=f"descriptors back to {len(before)}")
        except AssertionError as timed_out:
            # Which descriptors stayed, and whether the frames (which release
            # paced clients) still come.
            first = steady.command("Q A").tick
            time.sleep(1)
            self.fail(f"{timed_out}: before {before}, now {descriptors(self.program)}; "
                      f"ticks a second apart {first}, {steady.command('Q A').tick}")
        handled = self.program.count_lines("handling client from")
        harness.wait_until(lambda: self.program.count_lines("closing connection from") == handled - 1,
                           what="one closing line for each vanished client")

    def test_a_client_that_stops_reading(self):
        other = self.client()
        stuck = self.client()
        # Queries answered without pacing: the replies pile up in a socket
        # nobody reads until the server gives up on it.
        flood = b"Q P\n" * 200_000
        stuck.sock.setblocking(False)
        sent, deadline = 0, time.monotonic() + harness.WAIT
        while sent < len(flood) and time.monotonic() < deadline:
            try:
                sent += stuck.sock.send(flood[sent:sent + 65536])
            except BlockingIOError:
                time.sleep(0.01)
        start = other.command("Q T").tick
        for _ in range(20):
            # Paced, so each needs a frame drawn; a turn, which nothing refuses
            # (a move from a birthplace near the edge may meet the wall).
            self.assertTrue(other.command("T L 1").ok)
        self.assertGreater(other.command("Q T").tick, start)
        self.program.wait_for_line(f"closing connection from 127.0.0.1 {stuck.port}")
        self.assertEqual(other.command("Q N").text, "2")  # the stuck one is a zombie now

    def test_long_lines_random_bytes_and_non_finite_numbers(self):
        client = self.client()
        # A 10 KB line is answered with one ERR, and the command after it is
        # read as usual.
        client.send(b"F " + b"9" * 10_000 + b"\nQ A\n")
        self.assertFalse(client.reply().ok)
        self.assertEqual(client.reply().text, "1")

        # Random bytes: whatever they frame into is answered in well-formed
        # lines (harness.Reply refuses any other), and a clean command after
        # them gets its own answer.
        rng = random.Random(2)
        noise = bytes(rng.choice(b"FBTJGPKLWQ.;\n \t\r\x00\x80\xff0123456789-e") for _ in range(65536))
        client.send(noise + b"\n\nQ A\n")
        while True:
            reply = client.reply()
            if reply.text == "1" and reply.ok and client.no_reply_within(0.5):
                break

        for line in ("F nan", "B -nan", "T L nan", "T R inf", "J nan nan", "G inf -inf", "J 1e999 0",
                     "K nan inf -inf", "W nan", "E nan", "H nan nan nan", "Z 5 nan inf", "S 4", "N ff"):
            client.command(line)
        x, y = (float(v) for v in client.command("Q P").text.split())
        self.assertTrue(math.isfinite(x) and math.isfinite(y), (x, y))
        self.assertTrue(math.isfinite(float(client.command("Q D").text)))
        for path in ("/turtle", "/wall", "/coin", "/camera"):
            strict_json(get(path))


if __name__ == "__main__":
    unittest.main(verbosity=2)
