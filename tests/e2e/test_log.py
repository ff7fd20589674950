"""The program's standard error is never its weak point: a log reader that
goes away (as `2>&1 | head` does) or one that stops reading leaves the field
and its clients going. What the clients and the clock show is measured while
the log lines pile up."""

import os
import subprocess
import time
import unittest

import harness

CHURN = 1000  # connections opened and closed, two log lines each: more than a pipe holds


class Log(harness.QuorvaneTest):
    start_program_in_setup = False

    def field_goes_on(self, program):
        """Clients come and go (each logged twice) and get their replies, and
        the clock runs on."""
        steady = self.client()
        for _ in range(CHURN):
            visitor = self.client()          # its first reply came back
            visitor.close()
            self.clients.remove(visitor)
            steady.command("C A")            # the zombies of the visitors before
        # The frames go on at their rate (100 ticks a second; a fifth of it
        # is plenty on a busy machine).
        start = steady.command(".").tick
        time.sleep(0.5)
        self.assertGreaterEqual(steady.command(".").tick, start + 10)
        self.assertIsNone(program.process.poll())

    def test_a_log_reader_that_goes_away(self):
        head = subprocess.Popen(["head", "-n", "1"], stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL)
        self.addCleanup(harness.stop_process, head)
        program = self.start_program(stderr=head.stdin)
        head.stdin.close()
        self.assertEqual(head.wait(harness.WAIT), 0)  # gone after the banner's first line
        self.field_goes_on(program)

    def test_a_log_nobody_reads(self):
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        program = self.start_program(stderr=write_end)
        os.close(write_end)
        self.field_goes_on(program)
        # What did not fit is counted once the reader catches up.
        os.set_blocking(read_end, False)
        log = b""
        deadline = time.monotonic() + harness.WAIT
        while b" lines dropped\n" not in log and time.monotonic() < deadline:
            try:
                log += os.read(read_end, 1 << 16)
            except BlockingIOError:
                time.sleep(0.05)
        self.assertRegex(log.decode(), r"\nlog: \d+ lines dropped\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
