"""A crowd of browsers against the real program: 1,100 connections, more than
the usual 1,024 descriptors of a process. Past the cap of 512 open
connections each new one gets 503 and the end of the stream, never a reset
(which can cost a browser the answer), and closes as a browser does; the
admitted ones are held open and served, a turtle client's round trips stay
fast meanwhile, and the program's descriptors come back when the crowd
leaves. --max-browsers sets
the cap, which both web ports share. All traffic stays on the loopback of
the test's own network namespace."""

import os
import resource
import socket
import statistics
import threading
import time
import unittest

import harness
from web_client import SCRIPT_PORT, WEB_PORT, content_length

CROWD = 1100
CAP = 512  # the program's default
REFRESH = 2.0  # seconds between requests on each held connection, well within the idle time
BUSY = (b"HTTP/1.1 503 Service Unavailable\r\nServer: Quorvane/0.1\r\nContent-Length: 0\r\n"
        b"Connection: close\r\n\r\n")


def descriptors(program):
    return len(os.listdir(f"/proc/{program.process.pid}/fd"))


def wait_for_web_ports(program):
    for port in (WEB_PORT, SCRIPT_PORT):
        program.wait_for_line(f"httpd: listening for connections on port {port}")


def raise_own_file_limit(wanted):
    """Room for the crowd's sockets in this test process (the program keeps
    the limit it started with)."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < wanted:
        if hard != resource.RLIM_INFINITY and hard < wanted:
            raise unittest.SkipTest(f"descriptors are limited to {hard}")
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))


def ask(sock):
    """The response to one GET /coin: the whole of it (head and Content-Length
    bytes), and for one with "Connection: close" the end of the stream after
    it, or what came before the connection closed. A reset fails the test."""
    sock.sendall(b"GET /coin HTTP/1.1\r\n\r\n")
    data = b""
    while True:
        if b"\r\n\r\n" in data:
            head = data[:data.index(b"\r\n\r\n") + 4]
            if len(data) >= len(head) + content_length(head) and b"Connection: close" not in head:
                return data
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk


class RoundTrips(threading.Thread):
    """A turtle client's `.` round trips, timed until stopped."""

    def __init__(self, client):
        super().__init__(daemon=True)
        self.client, self.times, self.stop = client, [], threading.Event()

    def run(self):
        while not self.stop.is_set():
            start = time.monotonic()
            self.client.command(".")
            self.times.append(time.monotonic() - start)
            time.sleep(0.005)


class Crowd(harness.QuorvaneTest):
    # The whole crowd comes from one address: room for it under that address.
    program_args = ("--max-browsers-per-address", str(CROWD))

    def test_browsers_past_the_cap_get_503_and_the_turtles_go_on(self):
        raise_own_file_limit(CROWD + 256)
        wait_for_web_ports(self.program)
        probe = RoundTrips(self.client())
        before = descriptors(self.program)
        crowd = []
        self.addCleanup(lambda: [s.close() for s in crowd])
        probe.start()
        start = time.monotonic()
        answers, refreshed = [], time.monotonic()
        for _ in range(CROWD):
            s = socket.create_connection(("127.0.0.1", WEB_PORT), timeout=harness.WAIT)
            crowd.append(s)
            answers.append(ask(s))
            if answers[-1] == BUSY:
                s.close()  # as a browser does after "Connection: close"
            # Held, not idle: on a slow machine the crowd takes a while to gather.
            if time.monotonic() - refreshed > REFRESH:
                refreshed = time.monotonic()
                for c, a in zip(crowd, answers):
                    if a != BUSY:
                        self.assertTrue(ask(c).endswith(b"[]"))
        took = time.monotonic() - start
        probe.stop.set()
        probe.join(harness.WAIT)

        # The first CAP in, each served; every later one turned away.
        kinds = ["served" if a.startswith(b"HTTP/1.1 200 OK\r\n") and a.endswith(b"[]") else a for a in answers]
        self.assertEqual(kinds, ["served"] * CAP + [BUSY] * (CROWD - CAP))
        self.assertTrue(ask(crowd[CAP - 1]).endswith(b"[]"))  # still open for the next request

        times = probe.times
        self.assertGreater(len(times), 5)
        self.assertLess(statistics.median(times), 0.05, times)
        self.assertLess(max(times), 1.0, times)
        # The cap is logged, once a second at most.
        capped = self.program.count_lines(f"httpd(): {CAP} browser connections open, the most allowed;")
        self.assertGreaterEqual(capped, 1)
        self.assertLessEqual(capped, took + 1)

        for s in crowd:
            s.close()
        harness.wait_until(lambda: descriptors(self.program) == before, what=f"descriptors back to {before}")



class SmallCap(harness.QuorvaneTest):
    program_args = ("--max-browsers", "3")

    def test_both_ports_share_the_cap_and_a_close_frees_a_place(self):
        wait_for_web_ports(self.program)
        held = [socket.create_connection(("127.0.0.1", port), timeout=harness.WAIT)
                for port in (WEB_PORT, WEB_PORT, SCRIPT_PORT)]
        self.addCleanup(lambda: [s.close() for s in held])
        for s in held[:2]:
            self.assertTrue(ask(s).endswith(b"[]"))
        # Answered, so admitted: the script server knows no /coin.
        self.assertTrue(ask(held[2]).startswith(b"HTTP/1.1 404 Not Found\r\n"))
        for port in (WEB_PORT, SCRIPT_PORT):
            with socket.create_connection(("127.0.0.1", port), timeout=harness.WAIT) as extra:
                self.assertEqual(ask(extra), BUSY, port)
        held.pop(0).close()

        def served():
            with socket.create_connection(("127.0.0.1", WEB_PORT), timeout=harness.WAIT) as s:
                return ask(s).endswith(b"[]")

        harness.wait_until(served, what="a place freed by the closed connection")


if __name__ == "__main__":
    unittest.main()
