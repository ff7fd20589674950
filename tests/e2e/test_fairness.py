"""What every other participant gets while some clients misbehave or work
hard: the round trips of a probing client and the field's clock, whose tick
the timer advances once per frame on the window's thread (so a frame kept
waiting for the world lock stops the tick). The load runs in processes of
its own (busy_clients.py) and is switched on and off in turns, each quiet
stretch the measure for the busy one after it, since other work on the
machine moves the figures too. All traffic stays on the loopback of the
test's own network namespace; every loop is bounded in time."""

import subprocess
import sys
import time
import unittest
from pathlib import Path

import harness

TURNS = 4            # busy stretches, each between two quiet ones
STRETCH = 1.0        # seconds
# The bounds below are what a loaded machine (two cores, other test suites
# running beside this one, as on CI) still meets, not what a calm one shows;
# each stays far from what a server shows that makes the others wait for one
# client, so they still catch that.
#
# Seconds that the load may add to the probe's worst round trip without it.
# On a calm machine the worst stays under 15 ms either way, well within
# 50 ms; on a busy one the server thread, hard at work for the load, now and
# then waits tens of milliseconds for a processor, and so does the probe, so
# the bound is on what the load adds to the quiet worst. A client kept
# waiting for a stalled client's sends waits 1.5 s.
ROUND_TRIP_BOUND = 0.100
# Of the tick rate without the load. On a calm machine the load leaves all
# of it (0.99 and more, past 0.9); on a busy one the server thread, hard at
# work for the load, takes a share of the processor from the frame (0.85
# seen). A frame kept from the lock leaves a quarter or less.
RATE_SHARE = 0.8
# A client that floods and never reads keeps the server thread busy all the
# time, most of it under the lock, where on a busy machine it is now and then
# preempted and the frame waits for it (0.84 seen; 1.0 on a calm machine). A
# frame kept waiting by a stalled client's sends leaves less than a tenth.
FLOOD_RATE_SHARE = 0.7
BUSY_CLIENTS = Path(__file__).with_name("busy_clients.py")


class Stretches:
    """The probe's figures over the stretches of one kind."""

    def __init__(self):
        self.worst, self.ticks, self.seconds = 0.0, 0, 0.0

    def probe(self, client, seconds):
        """Sends "." and waits for each reply, for a time."""
        first = client.command(".")
        started = time.monotonic()
        while time.monotonic() - started < seconds:
            sent = time.monotonic()
            last = client.command(".")
            self.worst = max(self.worst, time.monotonic() - sent)
            time.sleep(0.002)
        self.ticks += last.tick - first.tick
        self.seconds += time.monotonic() - started

    def rate(self):
        return self.ticks / self.seconds


class Fairness(harness.QuorvaneTest):
    def under_load(self, kind, count):
        """(quiet, busy) stretches of a probing client while busy_clients.py
        runs `count` clients of `kind`, and the connections the server dropped."""
        client = self.client()
        load = subprocess.Popen([sys.executable, str(BUSY_CLIENTS), kind, str(count)],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(harness.stop_process, load)

        def switch(state):
            load.stdin.write(state + "\n")
            load.stdin.flush()
            self.assertEqual(load.stdout.readline().strip(), state)

        self.assertEqual(load.stdout.readline().strip(), "ready")
        quiet, busy = Stretches(), Stretches()
        quiet.probe(client, STRETCH)
        for _ in range(TURNS):
            switch("on")
            busy.probe(client, STRETCH)
            switch("off")
            quiet.probe(client, STRETCH)
        out, _ = load.communicate(timeout=2 * harness.WAIT)
        self.assertEqual(load.returncode, 0, out)
        self.assertGreater(quiet.rate(), 20, "the timer runs at its active rate, not the idle 10")
        return quiet, busy, int(out.split()[-1])

    def test_clients_that_never_read_hold_up_nobody(self):
        # Each is dropped when its waiting replies pass the bound, and comes back.
        quiet, busy, dropped = self.under_load("never-read", 1)
        self.assertGreater(dropped, 0, "no client that never read was dropped")
        self.assertLess(busy.worst, quiet.worst + ROUND_TRIP_BOUND)
        self.assertGreaterEqual(busy.rate(), FLOOD_RATE_SHARE * quiet.rate())
        self.program.wait_for_line("closing connection from 127.0.0.1")

    def pipelining_leaves_the_clock_its_rate(self, count):
        quiet, busy, _ = self.under_load("pipeline", count)
        self.assertGreaterEqual(busy.rate(), RATE_SHARE * quiet.rate())

    def test_four_pipelining_clients_leave_the_clock_its_rate(self):
        self.pipelining_leaves_the_clock_its_rate(4)

    def test_nine_pipelining_clients_leave_the_clock_its_rate(self):
        self.pipelining_leaves_the_clock_its_rate(9)


if __name__ == "__main__":
    unittest.main(verbosity=2)
