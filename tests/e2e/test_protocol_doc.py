"""Every session shown in docs/protocol.md, run against a fresh program.

A session is a fenced block whose info string is `session` (optionally
`session noise=N`). `>` lines are sent, `<` lines are the replies that must
come, `B>` and `B<` those of a second client, `! K` presses a key in the
window, `< (closed)` waits for the server to close the connection and
`< (nothing)` checks that no reply comes. A reply must match in everything
but the tick after `@`, which is different in every run, and the times that
`Q T` and `Q B` answer; with noise=N, the numbers of a reply's text may differ
by up to N.
"""

import re
import unittest

import harness

DOC = harness.REPO / "docs" / "protocol.md"
BLOCK = re.compile(r"^```session(?: noise=(\d+))?\n(.*?)^```$", re.M | re.S)
LINE = re.compile(r"^(B?)([<>])(?: (.*))?$")
NUMBER = re.compile(r"^-?\d+(?:\.\d+)?$")
# Queries whose text starts with a tick.
TIMED = ("Q T", "Q B")


def sessions():
    """(line number, noise, lines) of every session block of the document."""
    text = DOC.read_text()
    for match in BLOCK.finditer(text):
        line_number = text.count("\n", 0, match.start()) + 1
        yield line_number, float(match.group(1) or 0), match.group(2).splitlines()


class ProtocolDoc(harness.QuorvaneTest):
    def run_session(self, lines, noise):
        clients, last_sent = {}, {}
        for line in lines:
            with self.subTest(line=line):
                if line.startswith("! "):
                    self.program.key(line[2:])
                    continue
                match = LINE.match(line)
                self.assertIsNotNone(match, f"not a session line: {line!r}")
                who, direction, body = match.group(1) or "A", match.group(2), match.group(3) or ""
                if who not in clients:
                    clients[who] = self.client()
                client = clients[who]
                if direction == ">":
                    client.send(body + "\n")
                    last_sent[who] = body
                elif body == "(closed)":
                    self.assertEqual(client.wait_closed(), b"")
                    del clients[who]
                elif body == "(nothing)":
                    self.assertTrue(client.no_reply_within(0.5), "a reply came")
                else:
                    self.assert_reply(client.reply(), harness.Reply(body),
                                      last_sent.get(who, ""), noise)
        for who, client in clients.items():
            self.assertTrue(client.no_reply_within(0.2), f"{who} got a reply the session does not show")

    def assert_reply(self, got, wanted, command, noise):
        what = f"{got.line!r} for {command!r}, wanted {wanted.line!r}"
        self.assertEqual((got.ok, got.events), (wanted.ok, wanted.events), what)
        got_words, wanted_words = got.text.split(" "), wanted.text.split(" ")
        self.assertEqual(len(got_words), len(wanted_words), what)
        for i, (g, w) in enumerate(zip(got_words, wanted_words)):
            if NUMBER.match(w) and NUMBER.match(g):
                if i == 0 and command.upper().startswith(TIMED):
                    continue
                self.assertLessEqual(abs(float(g) - float(w)), noise, what)
            else:
                self.assertEqual(g, w, what)


def _session_test(lines, noise):
    def test(self):
        self.run_session(lines, noise)
    return test


for _line_number, _noise, _lines in sessions():
    setattr(ProtocolDoc, f"test_session_at_line_{_line_number}", _session_test(_lines, _noise))


if __name__ == "__main__":
    unittest.main()
