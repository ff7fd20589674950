"""The turtle protocol's wire format: command lines out, reply lines in.

One command per line, one reply line per command:

    [text ]OK|ERR @ <tick> <events>

This module knows the bytes; client.py gives them meaning. Nothing here
blocks except Connection, which owns the socket.
"""

import enum
import math
import re
import socket
import sys
import time

REPLY_LINE = re.compile(r"^(?:(?P<text>.*) )?(?P<status>OK|ERR) @ (?P<tick>\d+) (?P<events>\d+)$")

# What the server keeps of a text: a stamped label or a name holds 127 bytes.
LABEL_BYTES = 127
NAME_BYTES = 127


class Events(enum.IntFlag):
    """The events number of a reply: what happened since the previous reply."""
    NONE = 0
    GOT_HIT = 0x1
    COLLIDE_TURTLE = 0x2
    COLLIDE_DRONE = 0x4
    COLLIDE_OBSTACLE = 0x8
    COLLIDE_WALL = 0x10
    COIN_NEAR = 0x20
    EYED = 0x40
    RADAR_FOUND = 0x80
    GOT_MSG = 0x100
    INPUT_WAITING = 0x200   # the program's viewer page sent a click or key (Q E)


# The contact events, each with the name of what stopped the move.
CONTACTS = (
    (Events.COLLIDE_TURTLE, "turtle"),
    (Events.COLLIDE_DRONE, "drone"),
    (Events.COLLIDE_OBSTACLE, "obstacle"),
    (Events.COLLIDE_WALL, "wall"),
)


class ProtocolError(Exception):
    """A line from the server that is not a reply line."""

    def __init__(self, line):
        super().__init__(f"not a reply line: {line!r}")
        self.line = line


class Reply:
    """One parsed reply line."""

    __slots__ = ("line", "text", "ok", "tick", "events")

    def __init__(self, line):
        match = REPLY_LINE.match(line)
        if not match:
            raise ProtocolError(line)
        self.line = line
        self.text = match.group("text") or ""
        self.ok = match.group("status") == "OK"
        self.tick = int(match.group("tick"))
        self.events = Events(int(match.group("events")) & 0x3FF)

    def numbers(self):
        """The query text's blank-separated numbers."""
        return [float(word) for word in self.text.split()]

    def __repr__(self):
        return f"Reply({self.line!r})"


def number(value):
    """A number as a command word: the shortest text that reads back exactly."""
    value = float(value)
    if not math.isfinite(value):
        raise ValueError(f"{value} is not a finite number")
    return repr(value)


def hex_text(data, limit):
    """Text or bytes as the hexadecimal text of commands N and S, cut to limit
    bytes (a text between its characters). Zero bytes cannot travel."""
    if isinstance(data, str):
        data = data.encode("utf-8")[:limit].decode("utf-8", "ignore").encode("utf-8")
    return data.replace(b"\0", b"")[:limit].hex()


def printable_line(text, what):
    """Text that travels as typed (a team post): one line of printable ASCII.
    A ';' or newline would end the command early, other bytes would vanish."""
    for ch in text:
        if ch in ";\n" or not " " <= ch <= "~":
            raise ValueError(f"{what} cannot carry {ch!r}: use printable ASCII without ';'")
    return text


class Closed(Exception):
    """The server closed the connection (or it broke)."""


SILENCE_NOTICE = 10.0   # seconds without a reply before the program is told


class Connection:
    """One TCP connection to the turtle server, exchanging whole lines. A
    reply that takes longer than SILENCE_NOTICE is said once on stderr; past
    `timeout` seconds (None: never) the connection is closed and the wait ends
    with TimeoutError."""

    def __init__(self, host, port, timeout=None):
        self.where = f"{host}:{port}"
        self.timeout = timeout
        self.sock = socket.create_connection((host, port), timeout=10 if timeout is None else timeout)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._pending = b""

    def local_address(self):
        """This end's address, as the server sees it."""
        return self.sock.getsockname()[0]

    def exchange(self, lines):
        """Sends the command lines in one piece and returns their replies."""
        self.send(lines)
        return self.receive(len(lines))

    def send(self, lines):
        """Sends the command lines in one piece without reading their replies."""
        try:
            self.sock.sendall("".join(line + "\n" for line in lines).encode("ascii"))
        except OSError as error:
            raise Closed(str(error)) from None

    def receive(self, count):
        """The next count replies, waiting for them."""
        return [Reply(self._read_line()) for _ in range(count)]

    def _read_line(self):
        start = time.monotonic()
        told = False
        while b"\n" not in self._pending:
            waited = time.monotonic() - start
            if self.timeout is not None and waited >= self.timeout:
                self.close()   # a reply still to come would answer the next command
                raise TimeoutError(f"no reply from Quorvane at {self.where} within {self.timeout:g} s "
                                   "(QUORVANE_TIMEOUT or timeout=)")
            waits = [] if told else [SILENCE_NOTICE - waited]
            if self.timeout is not None:
                waits.append(self.timeout - waited)
            self.sock.settimeout(max(min(waits), 0.001) if waits else None)
            try:
                chunk = self.sock.recv(4096)
            except socket.timeout:
                if not told and time.monotonic() - start >= SILENCE_NOTICE:
                    told = True
                    print(f"quorvane: no reply from Quorvane at {self.where} for {SILENCE_NOTICE:g} s: "
                          "the server has stopped or is frozen; still waiting"
                          + ("" if self.timeout is not None else
                             " (QUORVANE_TIMEOUT or timeout= sets how long)"),
                          file=sys.stderr, flush=True)
                continue
            except OSError as error:
                raise Closed(str(error)) from None
            if not chunk:
                raise Closed("closed by the server")
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        return line.decode("latin-1")

    def close(self):
        self.sock.close()
