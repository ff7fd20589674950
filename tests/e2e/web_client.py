"""Helpers for the web viewer's end-to-end tests: a raw HTTP connection that
shows the exact bytes the program sends, and a PNG decoder for the images it
serves and the screenshots of the browser test. Standard library only; the
program itself is started by harness.py.
"""

import json
import struct
import time
import zlib

import harness

WEB_PORT = 2280
SCRIPT_PORT = 2281
WAIT = harness.WAIT


class HttpConnection(harness.TurtleClient):
    """One TCP connection to the web server, on the harness's client socket
    (send, wait_closed, close); source = a local address to connect from
    (127.0.0.2 is "another computer" for private mode)."""

    def __init__(self, port=WEB_PORT, source=None):
        super().__init__(source, port)

    def _fill(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError(f"no complete response within {WAIT} s (have {self._pending[:200]!r})")
        self.sock.settimeout(left)
        chunk = self.sock.recv(65536)
        if not chunk:
            raise AssertionError(f"connection closed (have {self._pending[:200]!r})")
        self._pending += chunk

    def response(self, with_body=True):
        """(head, body): the raw header bytes up to and including the empty
        line, and Content-Length bytes of body (none when with_body is off,
        and none for a 304, which has no body)."""
        deadline = time.monotonic() + WAIT
        while b"\r\n\r\n" not in self._pending:
            self._fill(deadline)
        end = self._pending.index(b"\r\n\r\n") + 4
        head, self._pending = self._pending[:end], self._pending[end:]
        if not with_body or head.startswith(b"HTTP/1.1 304 "):
            return head, b""
        length = content_length(head)
        while len(self._pending) < length:
            self._fill(deadline)
        body, self._pending = self._pending[:length], self._pending[length:]
        return head, body

    def request(self, line, headers=(), with_body=True):
        self.send(line + "\r\n" + "".join(h + "\r\n" for h in headers) + "\r\n")
        return self.response(with_body)


def content_length(head):
    for line in head.split(b"\r\n"):
        if line.startswith(b"Content-Length: "):
            return int(line[len(b"Content-Length: "):])
    raise AssertionError(f"no Content-Length in {head!r}")


def get(path, port=WEB_PORT):
    """The body of one GET on a fresh connection."""
    connection = HttpConnection(port)
    try:
        return connection.request(f"GET {path} HTTP/1.1")[1]
    finally:
        connection.close()


def post(path, port=WEB_PORT):
    """The body of one POST without a body on a fresh connection (a replay's
    controls: /replay/play ...)."""
    connection = HttpConnection(port)
    try:
        return connection.request(f"POST {path} HTTP/1.1", ["Content-Length: 0"])[1]
    finally:
        connection.close()


class Png:
    """A decoded 8-bit PNG (grey, RGB or RGBA, not interlaced): pixels as
    RGBA tuples, and its chunk types in file order."""

    def __init__(self, data):
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise AssertionError("not a PNG file")
        self.chunks = []
        idat = b""
        at = 8
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            crc = struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
            if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
                raise AssertionError(f"bad CRC in chunk {kind!r}")
            self.chunks.append((kind.decode(), body))
            if kind == b"IHDR":
                (self.width, self.height, self.depth, self.colour_type,
                 _, _, self.interlace) = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat += body
            at += 12 + length
        channels = {0: 1, 2: 3, 6: 4}[self.colour_type]
        if self.depth != 8 or self.interlace:
            raise AssertionError("only 8-bit, non-interlaced pictures are decoded here")
        self.rows = unfilter(zlib.decompress(idat), self.width, self.height, channels)
        self.channels = channels

    def chunk(self, kind):
        return next(body for k, body in self.chunks if k == kind)

    def pixel(self, x, y):
        row, c = self.rows[y], self.channels
        v = tuple(row[x * c:(x + 1) * c])
        if c == 1:
            return (v[0], v[0], v[0], 255)
        if c == 3:
            return v + (255,)
        return v


def unfilter(raw, width, height, channels):
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(line)
        previous = line
    return rows


def strict_json(body):
    """The parsed document; NaN and Infinity are no JSON, and fail the test."""
    def refuse(word):
        raise AssertionError(f"{word} in a JSON document: {body[:200]!r}")
    return json.loads(body, parse_constant=refuse)
